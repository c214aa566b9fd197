\name{roy_he_scale}
\alias{roy_he_scale}
\title{Exact Roy Scale of Hypothesis Ellipses in HE Plots}
\description{
  The critical value \eqn{\lambda_\alpha}{lambda_alpha} of Roy's largest
  root for a term of a multivariate linear model, from the exact distribution:
  in an HE plot that draws the error ellipse of \eqn{E / e}, the hypothesis
  ellipse of \eqn{H / (e \lambda_\alpha)}{H / (e lambda_alpha)} goes outside
  it in some direction exactly when Roy's test rejects the term at the level
  \eqn{\alpha}{alpha}.
}
\usage{
roy_he_scale(fit, term, alpha = 0.05)
}
\arguments{
  \item{fit}{a fit that \code{\link{roy_test}} takes: \code{manova},
    \code{mlm}, or car's \code{Anova} of one.}
  \item{term}{the name of a term, as in the row names of
    \code{roy_test(fit)}.}
  \item{alpha}{the level of the test.}
}
\details{
  The hypothesis ellipse leaves the error ellipse when the largest eigenvalue
  \eqn{\lambda}{lambda} of \eqn{E^{-1} H} exceeds \eqn{\lambda_\alpha}{lambda_alpha}.
  With \eqn{\theta_\alpha = }{theta_alpha = }\code{qroy(alpha, s, m, n,
  lower.tail = FALSE)} for the term's parameters,
  \eqn{\lambda_\alpha = \theta_\alpha / (1 - \theta_\alpha)}{lambda_alpha =
  theta_alpha / (1 - theta_alpha)}.

  The heplots package's \dQuote{evidence} scaling uses in its place the
  critical value of the F upper bound on Roy's statistic,
  \eqn{(d_1 / d_2) F_{1-\alpha}(d_1, d_2)}{(d1 / d2) qf(1 - alpha, d1, d2)}
  with \eqn{d_1 = \max(p, q)}{d1 = max(p, q)} and \eqn{d_2 = e - d_1 + q}{d2
  = e - d1 + q}.  It is exact when the term has one root (\eqn{s = 1}) and
  too small otherwise, so that ellipses of terms that the exact test does not
  reject can leave the error ellipse.  To draw the exact scaling, divide the
  term's \eqn{H} by \eqn{e \lambda_\alpha}{e lambda_alpha}, or give the
  plotting function the factor \eqn{1 / \lambda_\alpha}{1 / lambda_alpha}
  where it draws \eqn{H / e}{H / e} (the \dQuote{effect size} scaling).
}
\value{
  \eqn{\lambda_\alpha}{lambda_alpha}, a number; the quantile of
  \eqn{\theta}{theta} is certified, the ratio rounded once.
}
\seealso{\code{\link{roy_test}}, \code{\link{qroy}}.}
\examples{
fit <- manova(cbind(mpg, disp, hp) ~ factor(cyl) * factor(am), mtcars)
tests <- roy_test(fit)
scale <- roy_he_scale(fit, "factor(cyl):factor(am)", alpha = 0.01)
scale

## the F bound's critical value, for comparison: smaller, so the
## interaction's ellipse would leave E although the exact test does not
## reject it at 0.01 (its lambda is below the exact scale)
d1 <- max(3, 2); d2 <- fit$df.residual - d1 + 2
(d1 / d2) * qf(0.01, d1, d2, lower.tail = FALSE)
tests["factor(cyl):factor(am)", "lambda"] > scale

## the hypothesis matrix to draw against E / e
H <- summary(fit)$SS[["factor(cyl):factor(am)"]]
H_scaled <- H / (fit$df.residual * scale)
}
\keyword{multivariate}
\keyword{hplot}
