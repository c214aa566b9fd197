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
})

test_that("a count that is not a whole number from 1 to the library's maximum is refused", {
  maximum <- gcrcrit:::.maximum_evaluation_threads()
  old <- roy_threads(maximum)
  on.exit(roy_threads(old))
  for (bad in list(0, maximum + 1, 2.5, NA, "4", c(2, 3))) {
    expect_error(roy_threads(bad), paste("'threads' must be a whole number from 1 to", maximum))
  }
  expect_identical(roy_threads(), maximum)
})
