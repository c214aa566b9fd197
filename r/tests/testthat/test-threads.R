test_that("evaluations shared among threads give the same bits", {
  # 48 roots, the fewest whose evaluations are shared, and an odd count.
  s <- c(48, 61)
  m <- c(0, 2.5)
  n <- c(30, 200)
  one <- list(proy(0.97, s, m, n, lower.tail = FALSE), droy(0.9, s, m, n, log = TRUE),
              qroy(0.05, s, m, n, lower.tail = FALSE))
  old <- roy_threads(4)
  on.exit(roy_threads(old))
  expect_identical(old, 1L)
  expect_identical(roy_threads(), 4L)
  four <- list(proy(0.97, s, m, n, lower.tail = FALSE), droy(0.9, s, m, n, log = TRUE),
               qroy(0.05, s, m, n, lower.tail = FALSE))
  expect_identical(four, one)
  # a vector whose points are computed side by side
  x <- seq(0.02, 0.98, length.out = 40)
  roy_threads(1)
  serial <- list(proy(x, 5, 1, 20), qroy(x, 3, 0, 10, lower.tail = FALSE))
  roy_threads(4)
  expect_identical(list(proy(x, 5, 1, 20), qroy(x, 3, 0, 10, lower.tail = FALSE)), serial)
})

test_that("an interrupt stops a long vector and leaves the package usable", {
  # Each of these points needs the engine, some 2e4 in all: a call that went
  # on to its end would return instead of being interrupted.
  # One thread looks between points, more threads also while they wait.
  x <- seq(0.01, 0.99, length.out = 20000)
  old <- roy_threads()
  on.exit(roy_threads(old))
  for (threads in c(1, 2)) {
    roy_threads(threads)
    result <- tryCatch({
      tools::pskill(Sys.getpid(), tools::SIGINT)
      proy(x, 30, 0, 30)
      "finished"
    }, interrupt = function(condition) "interrupted")
    expect_identical(result, "interrupted", label = paste(threads, "threads"))
  }
  expect_identical(proy(0.5, 3, 1, 2), proy(0.5, 3, 1, 2))
  expect_false(is.nan(proy(0.5, 3, 1, 2)))
})

test_that("a count that is not a whole number from 1 to the library's maximum is refused", {
  maximum <- gcrcrit:::.maximum_batch_threads()
  old <- roy_threads(maximum)
  on.exit(roy_threads(old))
  for (bad in list(0, maximum + 1, 2.5, NA, "4", c(2, 3))) {
    expect_error(roy_threads(bad), paste("'threads' must be a whole number from 1 to", maximum))
  }
  expect_identical(roy_threads(), maximum)
})
