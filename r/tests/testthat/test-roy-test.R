iris_fit <- manova(cbind(Sepal.Length, Sepal.Width, Petal.Length, Petal.Width) ~ Species, iris)

# summary.manova's Roy rows, without Residuals.
manova_roy <- function(fit) {
  stats <- summary(fit, test = "Roy")$stats
  stats[rownames(stats) != "Residuals", , drop = FALSE]
}

test_that("the iris test matches summary.manova and the certified exact p-value", {
  result <- roy_test(iris_fit)
  stats <- manova_roy(iris_fit)
  expect_identical(rownames(result), "Species")
  expect_equal(result$lambda, stats[, "Roy"], tolerance = 1e-12)
  expect_equal(result$p.F.bound, stats[, "Pr(>F)"], tolerance = 1e-12)
  expect_identical(unlist(result[c("Df", "s", "m", "n")]), c(Df = 2, s = 2, m = 0.5, n = 71))
  expect_equal(result$theta, result$lambda / (1 + result$lambda))
  expect_identical(result$p.value, proy(result$theta, 2, 0.5, 71, lower.tail = FALSE))
  # the integral of the ordered roots' density over the upper tail at this theta
  # (tests/reference/ordered_density.py) is 3.2140313894853841135e-107;
  # theta itself may differ in its last bits with the linear algebra
  expect_equal(result$p.value, 3.2140313894853841135e-107, tolerance = 1e-11)
  # the F approximation makes the p-value far too small
  expect_lt(result$p.F.bound, result$p.value)
})

test_that("the test does not depend on the scale of the responses", {
  result <- roy_test(iris_fit)
  # each response on its own scale, up to the ends of the double range, where
  # the sums of squares and products overflow or underflow
  for (scale in list(1e200, 1e-200, c(1e200, 1, 1e-200, 3))) {
    responses <- sweep(as.matrix(iris[1:4]), 2L, scale, "*")
    scaled <- roy_test(manova(responses ~ Species, iris))
    expect_equal(scaled$lambda, result$lambda, tolerance = 1e-12, label = toString(scale))
    expect_equal(scaled$p.value, result$p.value, tolerance = 1e-10, label = toString(scale))
  }
})

test_that("a two-way design with interaction matches summary.manova term by term", {
  fit <- manova(cbind(mpg, disp, hp) ~ factor(cyl) * factor(am), mtcars)
  result <- roy_test(fit)
  stats <- manova_roy(fit)
  expect_identical(rownames(result), c("factor(cyl)", "factor(am)", "factor(cyl):factor(am)"))
  expect_equal(result$lambda, unname(stats[, "Roy"]), tolerance = 1e-12)
  expect_equal(result$p.F.bound, unname(stats[, "Pr(>F)"]), tolerance = 1e-12)
  expect_identical(result$Df, unname(stats[, "Df"]))
  # the F bound is exact for one root and too small for more
  one_root <- result$s == 1
  expect_equal(result$p.value[one_root], result$p.F.bound[one_root], tolerance = 1e-12)
  expect_true(all(result$p.value[!one_root] > result$p.F.bound[!one_root]))
  parameters <- roy_parameters(3, result$Df, fit$df.residual)
  expect_identical(result$p.value, proy(result$theta, parameters$s, parameters$m, parameters$n,
                                        lower.tail = FALSE))
  # an lm fit with several responses is the same model
  lm_fit <- lm(cbind(mpg, disp, hp) ~ factor(cyl) * factor(am), mtcars)
  expect_identical(roy_test(lm_fit), result)
  expect_identical(rownames(roy_test(fit, intercept = TRUE))[1], "(Intercept)")
})

test_that("car's Anova of a fit gives its own hypotheses the same treatment", {
  skip_if_not_installed("car")
  expect_equal(roy_test(car::Anova(iris_fit)), roy_test(iris_fit), tolerance = 1e-12)
  fit <- lm(cbind(mpg, disp, hp) ~ factor(cyl) * factor(am), mtcars)
  # the interaction, entered last, is the same hypothesis in types I and II
  type_two <- roy_test(car::Anova(fit, type = "II"))
  expect_equal(type_two["factor(cyl):factor(am)", ], roy_test(fit)["factor(cyl):factor(am)", ],
               tolerance = 1e-12)
  expect_identical(rownames(roy_test(car::Anova(fit, type = "III")))[1], "(Intercept)")
})

test_that("a repeated-measures Anova tests each term against its own error matrix", {
  skip_if_not_installed("car")
  phase <- factor(rep(c("pretest", "posttest", "followup"), each = 5),
                  levels = c("pretest", "posttest", "followup"))
  within <- data.frame(phase, hour = ordered(rep(1:5, 3)))
  fit <- lm(cbind(pre.1, pre.2, pre.3, pre.4, pre.5, post.1, post.2, post.3, post.4, post.5,
                  fup.1, fup.2, fup.3, fup.4, fup.5) ~ treatment * gender, carData::OBrienKaiser)
  result <- roy_test(car::Anova(fit, idata = within, idesign = ~ phase * hour))
  # responses: 1 for between-subject terms, 2 contrasts of phase, 4 of hour, 8 of both
  expect_identical(unlist(result["treatment:phase:hour", c("Df", "s", "m", "n")]),
                   c(Df = 2, s = 2, m = 2.5, n = 0.5))
  expect_identical(unlist(result["hour", c("s", "m", "n")]), c(s = 1, m = 1, n = 2.5))
  one_root <- result$s == 1
  expect_equal(result$p.value[one_root], result$p.F.bound[one_root], tolerance = 1e-12)
})

test_that("the print method shows both p-values", {
  output <- capture.output(print(roy_test(iris_fit)))
  expect_match(output[1], "Roy's largest root test")
  expect_true(any(grepl("^Species +2 +32\\.19 .* 3\\.214e-107", output)))
  expect_error(roy_test(lm(Sepal.Length ~ Species, iris)), "manova or mlm")
})

test_that("responses that do not form a test are refused with the library's reason", {
  collinear <- cbind(iris$Sepal.Length, 2 * iris$Sepal.Length, iris$Petal.Width)
  expect_error(roy_test(manova(collinear ~ Species, iris)), "E must be positive definite")
})

test_that("one hypothesis gives an htest with the certified p-value and critical value", {
  result <- roy_test(diag(c(3, 1)), diag(c(4, 8)), df = 3, error_df = 20)
  expect_s3_class(result, "htest")
  parameters <- roy_parameters(2, 3, 20)
  expect_identical(result$statistic, c(theta = 0.75 / 1.75))
  expect_identical(result$lambda, 0.75)
  expect_identical(result$parameter, c(s = parameters$s, m = parameters$m, n = parameters$n))
  expect_identical(result$p.value, proy(result$statistic[[1]], parameters$s, parameters$m,
                                        parameters$n, lower.tail = FALSE))
  expect_identical(result$critical.value,
                   c(theta = qroy(0.05, parameters$s, parameters$m, parameters$n,
                                  lower.tail = FALSE)))
  expect_identical(result$alpha, 0.05)
  expect_identical(result$data.name, "diag(c(3, 1)) and diag(c(4, 8))")
  expect_match(result$method, "Roy's largest root test")
  expect_match(capture.output(print(result)), "p-value = 0.0421", all = FALSE)
  # the same test as the fit's row, from summary.manova's matrices
  squares <- summary(iris_fit)$SS
  iris_test <- roy_test(squares$Species, squares$Residuals, 2, 147, alpha = 0.01)
  fit_test <- roy_test(iris_fit)
  expect_equal(iris_test$lambda, fit_test$lambda, tolerance = 1e-12)
  expect_equal(iris_test$p.value, fit_test$p.value, tolerance = 1e-10)
  expect_gt(iris_test$statistic, iris_test$critical.value)
})

test_that("one hypothesis is refused with the library's reason", {
  h <- diag(c(3, 1))
  expect_error(roy_test(h, diag(c(4, 0)), 3, 20), "E must be positive definite")
  expect_error(roy_test(h, diag(3), 3, 20), "2 x 2|entries")
  expect_error(roy_test(h, diag(2), 3, 20, alpha = 1.5), "level|alpha")
  expect_error(roy_test(h, diag(2), 3, 20, alpha = NA), "'alpha'")
})

test_that("the HE plot scale puts H outside E exactly when Roy's test rejects", {
  fit <- manova(cbind(mpg, disp, hp) ~ factor(cyl) * factor(am), mtcars)
  tests <- roy_test(fit)
  error_df <- fit$df.residual
  for (alpha in c(0.001, 0.02)) {
    scales <- vapply(row.names(tests), function(term) roy_he_scale(fit, term, alpha), 0,
                     USE.NAMES = FALSE)
    expect_identical(tests$lambda > scales, tests$p.value < alpha, label = toString(alpha))
    # the F bound's scale, which heplots uses, is exact for one root and too small for more
    numerator <- pmax(3, tests$Df)
    denominator <- error_df - numerator + tests$Df
    f_scales <- numerator / denominator * qf(alpha, numerator, denominator, lower.tail = FALSE)
    one_root <- tests$s == 1
    expect_equal(scales[one_root], f_scales[one_root], tolerance = 1e-9)
    expect_true(all(scales[!one_root] > f_scales[!one_root]))
  }
  # the scale of one hypothesis is its critical lambda
  squares <- summary(iris_fit)$SS
  critical <- roy_test(squares$Species, squares$Residuals, 2, 147)$critical.value[[1]]
  expect_equal(roy_he_scale(iris_fit, "Species"), critical / (1 - critical), tolerance = 1e-15)
  expect_error(roy_he_scale(iris_fit, "Petal"), "one term of Species")
})
