\name{laws}
\alias{laws}
\alias{gcrcrit_laws}
\alias{dlaw}
\alias{plaw}
\alias{qlaw}
\title{Every Distribution of the gcrcrit Library}
\description{
  Density, distribution function and quantile function of any law of the
  gcrcrit library, named as the library describes it, with its parameters
  by the names of that description; \code{gcrcrit_laws} lists the laws.
}
\usage{
gcrcrit_laws()
dlaw(x, law, ..., log = FALSE)
plaw(q, law, ..., lower.tail = TRUE, log.p = FALSE)
qlaw(p, law, ..., lower.tail = TRUE, log.p = FALSE)
}
\arguments{
  \item{x, q}{vector of quantiles.}
  \item{p}{vector of probabilities.}
  \item{law}{the name of a law, from the column \code{law} of
    \code{gcrcrit_laws()}.}
  \item{\dots}{the law's parameters, each named as in the column
    \code{parameters} of \code{gcrcrit_laws()}, in any order; a parameter
    that has a default in the law's description (\code{sigma2} and
    \code{beta} of \code{"wishart_max"}, both 1) may be left out.}
  \item{log, log.p}{logical; if \code{TRUE}, densities and probabilities
    \eqn{p} are given as \eqn{\log(p)}{log(p)}.}
  \item{lower.tail}{logical; if \code{TRUE} (the default), probabilities are
    \eqn{P[X \le x]}{P[X <= x]}, otherwise \eqn{P[X > x]}{P[X > x]}.}
}
\details{
  Every law of the library answers here from its description alone: its
  name, its parameters with their domains, its support and its engine.
  \code{"largest_root"} (parameters \code{s}, \code{m}, \code{n}) is the law
  of \code{\link{proy}}, and \code{plaw(q, "largest_root", s = s, m = m,
  n = n)} is \code{proy(q, s, m, n)}; \code{"beta"} (parameters \code{a},
  \code{b}) is the beta distribution of \code{\link{pbeta}} with shapes
  \code{a} and \code{b}, certified.  Values, recycling, attributes, the
  edges, the warnings and the threads (\code{\link{roy_threads}}) are as
  for \code{\link{proy}}.  A parameter named \code{p} (the
  \code{"wishart_max"} law's) is taken by \code{qlaw}'s level \code{p}:
  its quantiles are \code{\link{qWishartMax}}'s.
}
\value{
  \code{gcrcrit_laws} gives a data frame with columns \code{law},
  \code{parameters} (their names, separated by commas) and \code{meaning}.
  \code{dlaw} gives the density, \code{plaw} the distribution function and
  \code{qlaw} the quantile function, as \code{\link{proy}} does.  A law that
  the library does not have, or parameters not named as the law names
  them, is an error.
}
\seealso{\code{\link{proy}}, \code{\link{pWishartMax}}.}
\examples{
gcrcrit_laws()[c("law", "parameters")]

## the largest root by name, and the beta distribution, certified
plaw(0.3, "largest_root", s = 3, m = 1, n = 2)
plaw(0.3, "beta", a = 2, b = 5)
all.equal(plaw(0.3, "beta", a = 2, b = 5), pbeta(0.3, 2, 5))
qlaw(1e-300, "beta", a = 2, b = 5)
}
\keyword{distribution}
