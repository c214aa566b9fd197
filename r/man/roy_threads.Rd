\name{roy_threads}
\alias{roy_threads}
\title{Threads That Share One Evaluation}
\description{
  Gets or sets the number of threads that share each evaluation of
  \code{\link{droy}}, \code{\link{proy}} and \code{\link{qroy}} for many
  roots.
}
\usage{
roy_threads(threads = NULL)
}
\arguments{
  \item{threads}{the number of threads, a whole number from 1 to 64, or
    \code{NULL} to leave the setting as it is.}
}
\details{
  For many roots (\code{s} from about 64, the more threads the larger),
  each step of an evaluation (the elimination of the Pfaffian behind every
  value) is split among \code{threads} threads, so that a single expensive
  value, such as one critical value of many roots, takes less time; with
  fewer roots, where waking the threads would cost more than they save, an
  evaluation stays on one thread.  The values are the same, bit for bit, for every count, and so is
  whether a value is declined.  The setting holds for the whole R session
  (and for other users of the gcrcrit library in the same process); the
  default is 1.
}
\value{
  Without \code{threads}, the current count.  With \code{threads}, the
  previous count, invisibly, so that \code{old <- roy_threads(4)} and later
  \code{roy_threads(old)} restore it.  A count that is not a whole number
  from 1 to 64 is an error, and the setting is then unchanged.
}
\seealso{\code{\link{qroy}}.}
\examples{
old <- roy_threads(2)
qroy(0.05, 48, 0, 30, lower.tail = FALSE)
roy_threads(old)
roy_threads()
}
\keyword{distribution}
