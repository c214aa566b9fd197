\name{roy_threads}
\alias{roy_threads}
\title{Threads of the Distribution Functions}
\description{
  Gets or sets the number of threads on which each call of
  \code{\link{droy}}, \code{\link{proy}} and \code{\link{qroy}} (and
  the p-values of \code{\link{roy_test}}) computes its values.
}
\usage{
roy_threads(threads = NULL)
}
\arguments{
  \item{threads}{the number of threads, a whole number from 1 to 1024, or
    \code{NULL} to leave the setting as it is.}
}
\details{
  The elements of a vector are computed side by side on \code{threads}
  threads.  Threads left without an element of their own (a vector shorter
  than \code{threads}, or its last few elements) share the evaluations of
  the others for many roots (\code{s} from about 64, the more threads the
  larger), where each step of an evaluation (the elimination of the
  Pfaffian behind every value) is split among them, so that a single
  expensive value, such as one critical value of many roots, takes less
  time too; with fewer roots, where waking the threads would cost more than
  they save, an evaluation stays on one thread.  The values are the same, bit for bit, for
  every count, and so is whether a value is declined.  The setting holds for
  the whole R session.  The default is 1, as R's own functions run: code
  that already runs its calls in parallel (\code{parallel::mclapply}, a
  cluster, the slots of a batch queue) is not given more threads than it
  asked for.

  An interrupt (Ctrl-C) stops a call: the elements in progress finish, no
  other is started, and the interrupt is signalled as usual.
}
\value{
  Without \code{threads}, the current count.  With \code{threads}, the
  previous count, invisibly, so that \code{old <- roy_threads(4)} and later
  \code{roy_threads(old)} restore it.  A count that is not a whole number
  from 1 to 1024 is an error, and the setting is then unchanged.
}
\seealso{\code{\link{qroy}}.}
\examples{
old <- roy_threads(2)
qroy(0.05, 48, 0, 30, lower.tail = FALSE)
roy_threads(old)
roy_threads()
}
\keyword{distribution}
