# The threads that share one evaluation of the library, as R packages set
# their threads: the count returned, the previous one invisibly when set.

roy_threads <- function(threads = NULL) {
  previous <- .evaluation_threads()
  if (is.null(threads)) return(previous)
  maximum <- .maximum_evaluation_threads()
  if (!is.numeric(threads) || length(threads) != 1L || is.na(threads) ||
      threads != round(threads) || threads < 1 || threads > maximum)
    stop("'threads' must be a whole number from 1 to ", maximum, call. = FALSE)
  .set_evaluation_threads(as.integer(threads))
  invisible(previous)
}
