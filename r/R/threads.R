# The threads of each call of droy, proy and qroy, as R packages set their
# threads: the count returned, the previous one invisibly when set.  The
# default is one thread, as R's own functions and most packages run, so that
# code that already runs calls in parallel (parallel::mclapply, a cluster, a
# batch queue's slots) is not oversubscribed without asking.

roy_threads <- function(threads = NULL) {
  previous <- .batch_threads()
  if (is.null(threads)) return(previous)
  maximum <- .maximum_batch_threads()
  if (!is.numeric(threads) || length(threads) != 1L || is.na(threads) ||
      threads != round(threads) || threads < 1 || threads > maximum)
    stop("'threads' must be a whole number from 1 to ", maximum, call. = FALSE)
  .set_batch_threads(as.integer(threads))
  invisible(previous)
}
