#include "workers.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace gcrcrit::python {
namespace {

// The idle workers.  Never destroyed: its threads wait for jobs until the
// process ends.
struct Pool {
  std::mutex lock;
  std::vector<Worker*> idle;
};

Pool* pool = nullptr;
std::once_flag pool_made;

// In a child made by fork() only the forking thread exists: a new pool, and
// the parent's (its lock perhaps held by a thread that is gone) left alone.
void forget_pool_after_fork() {
  pool = new Pool;
}

Pool& the_pool() {
  std::call_once(pool_made, [] {
    pool = new Pool;
    pthread_atfork(nullptr, nullptr, forget_pool_after_fork);
  });
  return *pool;
}

}  // namespace

class Worker {
 public:
  // Throws std::system_error when the system refuses the thread.
  Worker() : thread_([this] { serve(); }) { thread_.detach(); }

  void start(const std::function<void()>& job) {
    const std::lock_guard<std::mutex> guard(lock_);
    job_ = &job;
    wake_.notify_one();
  }

 private:
  // Named so that debuggers and `top -H` show whose thread it is.
  void serve() {
    pthread_setname_np(pthread_self(), "gcrcrit-worker");
    for (;;) {
      const std::function<void()>* job = nullptr;
      {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [this] { return job_ != nullptr; });
        job = std::exchange(job_, nullptr);
      }
      (*job)();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  std::thread thread_;  // last: it starts once the members it uses exist
};

Worker* take_worker() {
  Pool& idle = the_pool();
  {
    const std::lock_guard<std::mutex> guard(idle.lock);
    if (!idle.idle.empty()) {
      Worker* worker = idle.idle.back();
      idle.idle.pop_back();
      return worker;
    }
  }
  try {
    return new Worker;
  } catch (const std::system_error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void start_job(Worker* worker, const std::function<void()>& job) {
  worker->start(job);
}

void give_back(Worker* worker) {
  Pool& idle = the_pool();
  const std::lock_guard<std::mutex> guard(idle.lock);
  idle.idle.push_back(worker);
}

}  // namespace gcrcrit::python
