# Draws against the certified distribution function: a Kolmogorov-Smirnov test
# of 10^5 draws with a fixed seed, for one root (the beta law, R's own pbeta),
# several roots, and m and n below 0 (nearer -1, draws within 2^-53 of 1 round
# to 1 and the ties spoil the test).
test_that("draws follow the distribution of the largest root", {
  laws <- list(c(s = 1, m = 2, n = 5), c(s = 3, m = 0.5, n = 10), c(s = 6, m = -0.5, n = 16),
               c(s = 2, m = -0.7, n = -0.7))
  set.seed(20270102)
  for (law in laws) {
    draws <- rroy(1e5, law[["s"]], law[["m"]], law[["n"]])
    cdf <- function(q) proy(q, law[["s"]], law[["m"]], law[["n"]])
    expect_gt(suppressWarnings(ks.test(draws, cdf))$p.value, 1e-3, label = toString(law))
  }
  set.seed(7)
  expect_gt(ks.test(rroy(1e5, 1, 2, 5), "pbeta", 3, 6)$p.value, 1e-3)
})

test_that("set.seed reproduces the draws and recycling follows rbeta", {
  set.seed(42)
  first <- rroy(20, c(2, 5), 0, c(3, 30, 300, 3000))
  set.seed(42)
  expect_identical(rroy(20, c(2, 5), 0, c(3, 30, 300, 3000)), first)
  expect_true(all(first > 0 & first < 1))
  # the same stream element by element
  set.seed(42)
  one_by_one <- vapply(seq_len(20), function(i)
    rroy(1, c(2, 5)[(i - 1) %% 2 + 1], 0, c(3, 30, 300, 3000)[(i - 1) %% 4 + 1]), 0)
  expect_identical(one_by_one, first)
  expect_length(rroy(c(9, 9, 9), 2, 0, 1), 3)
  expect_identical(rroy(0, 2, 0, 1), numeric(0))
})

test_that("missing and invalid parameters give NA and NaN as R's r functions do", {
  set.seed(1)
  expect_warning(draws <- rroy(5, c(1, NA, 0, 2, 1.5), c(0, 0, 0, NaN, 0), 1), "NaNs produced")
  expect_identical(is.na(draws), c(FALSE, TRUE, TRUE, TRUE, TRUE))
  expect_identical(is.nan(draws), c(FALSE, FALSE, TRUE, TRUE, TRUE))
  expect_warning(expect_identical(rroy(2, numeric(0), 0, 1), c(NA_real_, NA_real_)))
  expect_error(rroy(-1, 2, 0, 1), "invalid arguments")
  expect_error(rroy(2, "a", 0, 1), "Non-numeric")
})
