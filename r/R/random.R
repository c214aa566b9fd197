# Random draws of the largest root theta_1, R's r function for proy's law:
# exact in law (the library's tridiagonal Jacobi matrix model), from R's
# uniform generator, so that set.seed reproduces them.  As for rbeta, nn of
# length above 1 asks for length(nn) draws, and the parameters are recycled.
rroy <- function(nn, s, m, n) {
  if (length(nn) > 1L) nn <- length(nn)
  if (!is.numeric(nn) || length(nn) != 1L || is.na(nn) || nn < 0 || !is.finite(nn) ||
      nn >= 2^52)
    stop("invalid arguments", call. = FALSE)
  arguments <- numeric_arguments(list(s = s, m = m, n = n))
  result <- .rroy(floor(nn), as.double(arguments$s), as.double(arguments$m),
                  as.double(arguments$n))
  warn_about(result, sys.call())
  result$values
}
