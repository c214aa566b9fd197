\name{WishartMax}
\alias{WishartMax}
\alias{dWishartMax}
\alias{pWishartMax}
\alias{qWishartMax}
\title{The Largest Eigenvalue of a Wishart Matrix, Certified}
\description{
  Density, distribution function and quantile function of the largest
  eigenvalue \eqn{l_1}{l_1} of \eqn{W = X^T X}{W = X'X} (\eqn{X^H X}{X^H X}
  for \code{beta = 2}), \eqn{X}{X} an \code{ndf} by \code{pdim} matrix of
  independent normal entries of variance \code{var}, real (\code{beta = 1})
  or complex (\code{beta = 2}): the statistic of principal components, of
  signal detection with arrays of sensors and of the largest-root test that a
  covariance is \code{var} times the identity.  The names and the order of the
  arguments are those of the package RMTstat, whose functions give the
  Tracy-Widom approximation; these give the exact law, every value certified
  (the law \code{"wishart_max"} of \code{\link{gcrcrit_laws}}, with parameters
  \code{p = pdim}, \code{n = ndf}, \code{sigma2 = var} and \code{beta}).
}
\usage{
dWishartMax(x, ndf, pdim, var = 1, beta = 1, log = FALSE)
pWishartMax(q, ndf, pdim, var = 1, beta = 1, lower.tail = TRUE, log.p = FALSE)
qWishartMax(p, ndf, pdim, var = 1, beta = 1, lower.tail = TRUE, log.p = FALSE)
}
\arguments{
  \item{x, q}{vector of quantiles.}
  \item{p}{vector of probabilities.}
  \item{ndf}{degrees of freedom n: real above \code{pdim - 1}, or a whole
    number below \code{pdim} (the nonzero eigenvalues are then those of the
    law with \code{ndf} and \code{pdim} exchanged).  For a data matrix whose
    column means are estimated, its number of rows less one.}
  \item{pdim}{the number of variables, a whole number of at least 1.}
  \item{var}{the variance of the entries, above 0.}
  \item{beta}{1 for real, 2 for complex entries.}
  \item{log, log.p}{logical; if \code{TRUE}, densities and probabilities
    \eqn{p} are given as \eqn{\log(p)}{log(p)}.}
  \item{lower.tail}{logical; if \code{TRUE} (the default), probabilities are
    \eqn{P[l_1 \le x]}{P[l_1 <= x]}, otherwise \eqn{P[l_1 > x]}{P[l_1 > x]}.}
}
\details{
  Every argument is recycled to the length of the longest, as in R's own
  distribution functions, with the same conventions as \code{\link{proy}}:
  0 and 1 outside the support, NaN with the warning "NaNs produced" for
  invalid parameters, NA for NA, and NaN with a warning for a value the
  engine declines.
}
\value{
  A numeric vector: densities, probabilities or quantiles.
}
\seealso{
  \code{\link{laws}} for every law of the library.
}
\examples{
# the 5 \% critical value of l_1 for 10 variables and 50 degrees of freedom
qWishartMax(0.05, ndf = 50, pdim = 10, lower.tail = FALSE)
# the p-value of an observed l_1 = 120
pWishartMax(120, ndf = 50, pdim = 10, lower.tail = FALSE)
}
