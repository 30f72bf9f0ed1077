\name{mtd}
\alias{mtd}
\title{The abnormality of a case's profile}
\description{
How unusual the case's scores on several tests are, taken together: the squared Mahalanobis
distance of the case's scores from the controls' means, and three estimates of the percentage
of controls with a more unusual profile: Hotelling's T-squared test, the maximum-likelihood
chi-square plug-in, and the median estimator with its 95\% interval from the distance's
non-central F distribution.
}
\usage{
mtd(case_scores, controls = NULL, means = NULL, sds = NULL, cor_mat = NULL, n = NULL)
}
\arguments{
  \item{case_scores}{The case's score on each test, named by the test:
    \code{c(memory = 35, speed = 28)}; its names are the tests of the profile.}
  \item{controls}{A data frame of the controls' raw scores, a column a test (other columns
    are not read), read as \code{talvane-cli profile --controls} reads a file of named
    columns.}
  \item{means, sds, cor_mat, n}{Instead: the summary statistics of the variables (\code{means}
    named), their correlation matrix and the sample's size, read as
    \code{talvane-cli profile --summary} reads a summary file.}
}
\value{
An object of class \code{talvane_mtd} (and \code{talvane_result}) with the fields of
\code{talvane-cli profile --json}'s \code{profile} object (\code{z}, \code{mahalanobis_squared},
\code{hotelling_percent}, \code{median_percent}, \ldots); \code{print()} shows the report.
}
\examples{
r <- matrix(c(1, 0.5, 0.5, 1), 2)
mtd(c(memory = 35, speed = 28), means = c(memory = 50, speed = 30), sds = c(10, 6),
    cor_mat = r, n = 40)
}
