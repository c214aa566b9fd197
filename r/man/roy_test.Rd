\name{roy_test}
\alias{roy_test}
\alias{roy_test.mlm}
\alias{roy_test.Anova.mlm}
\alias{roy_test.default}
\alias{roy_test.matrix}
\alias{print.roy_test}
\title{Roy's Largest-Root Test with Exact p-Values}
\description{
  Roy's largest-root test of every term of a multivariate linear model, with
  the exact p-value from the certified distribution of the largest root beside
  the F-approximation p-value that \code{\link{summary.manova}} prints; or
  the test of one hypothesis matrix against an error matrix, as an
  \code{htest}.
}
\usage{
roy_test(fit, ...)

\method{roy_test}{mlm}(fit, intercept = FALSE, ...)

\method{roy_test}{Anova.mlm}(fit, ...)

\method{roy_test}{matrix}(fit, E, df, error_df, alpha = 0.05, ...)

\method{print}{roy_test}(x, digits = max(3L, getOption("digits") - 3L), ...)
}
\arguments{
  \item{fit}{a \code{manova} fit, an \code{mlm} fit (\code{lm} with a matrix
    response), or the result of the car package's \code{Anova} or
    \code{Manova} of one; or the hypothesis matrix \eqn{H} of sums of
    squares and products.}
  \item{E}{the error matrix of sums of squares and products, of the size of
    \eqn{H}.}
  \item{df, error_df}{the hypothesis and error degrees of freedom, \eqn{q}
    and \eqn{e}.}
  \item{alpha}{the level of the critical value, in [0, 1].}
  \item{intercept}{logical: also test the intercept, as in
    \code{summary.manova}.}
  \item{x}{a \code{roy_test} result.}
  \item{digits}{significant digits to print.}
  \item{\dots}{not used.}
}
\details{
  For a \code{manova} or \code{mlm} fit the terms are tested sequentially
  (type I sums of squares and products), as \code{summary.manova} does; for
  car's \code{Anova} result the hypotheses are those of its type (II or III),
  with the error matrix of each term in a repeated-measures design.

  For a term with \eqn{q} degrees of freedom, \eqn{p} responses and \eqn{e}
  error degrees of freedom, \eqn{\lambda}{lambda} is the largest eigenvalue of
  \eqn{E^{-1} H}, and \eqn{\theta = \lambda / (1 + \lambda)}{theta = lambda /
  (1 + lambda)} has the distribution of \code{\link{proy}} with the parameters
  of \code{\link{roy_parameters}(p, q, e)}.  The exact p-value is
  \eqn{P(\theta_1 > \theta)}{P(theta_1 > theta)}.  The F statistic of
  \code{summary.manova} and car is only an upper bound on Roy's statistic, so
  its p-value is a lower bound on the exact one, often far too small.

  The test itself is the gcrcrit library's: \eqn{\lambda}{lambda} from the
  Cholesky factor of \eqn{E} brought to a unit diagonal and Jacobi's method,
  so that the result does not depend on the scale of the responses, and the
  p-value certified at that \eqn{\theta}{theta}.  Matrices that do not form
  a test (not finite, not symmetric, \eqn{E} singular, as for a response
  that is a combination of the others) are an error that says which.
}
\value{
  A data frame of class \code{roy_test}, one row per term, with columns
  \code{Df} (\eqn{q}), \code{lambda}, \code{theta}, \code{s}, \code{m},
  \code{n}, \code{p.value} (the exact p-value) and \code{p.F.bound} (the
  F-approximation p-value); the attribute \code{error.df} holds \eqn{e}.
  An exact p-value that cannot be certified is \code{NaN}, with a warning.

  For one hypothesis matrix, an object of class \code{htest} with
  \code{statistic} (\eqn{\theta}{theta}), \code{parameter} (\eqn{s},
  \eqn{m}, \eqn{n}), \code{p.value} (the exact p-value), \code{method},
  \code{data.name}, and beside them \code{lambda}, \code{critical.value}
  (the \eqn{\theta}{theta} above which the test rejects at the level
  \code{alpha}, \code{qroy(alpha, s, m, n, lower.tail = FALSE)}) and
  \code{alpha}.  A value that cannot be certified is \code{NaN}, with a
  warning.
}
\seealso{\code{\link{summary.manova}}, \code{\link{proy}},
  \code{\link{roy_he_scale}} for the scale of HE plots.}
\examples{
fit <- manova(cbind(Sepal.Length, Sepal.Width, Petal.Length, Petal.Width) ~
              Species, iris)
roy_test(fit)

## a two-way design
roy_test(manova(cbind(mpg, disp, hp) ~ factor(cyl) * factor(am), mtcars))

## one hypothesis, from the matrices of summary.manova
squares <- summary(fit)$SS
roy_test(squares$Species, squares$Residuals, df = 2, error_df = 147)

if (requireNamespace("car", quietly = TRUE))
  roy_test(car::Anova(fit))
}
\keyword{htest}
\keyword{multivariate}
