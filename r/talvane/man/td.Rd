\name{td}
\alias{td}
\alias{btd}
\title{Tests for a deficit on one test}
\description{
Whether the case's score on one test is a deficit. \code{td} is the t test for a single
case: t with n - 1 degrees of freedom, one- and two-tailed p, the percentage of controls below
the case and its effect size Z-CC, with 95\% intervals from the non-central t distribution.
\code{btd} is the Bayesian test for a deficit: 100,000 draws of the control population's mean
and standard deviation from their posterior, giving the one-tailed p, the percentage and Z-CC
with 95\% credible intervals.
}
\usage{
td(case_x, mean_x, sd_x, n, controls_x = NULL, worse = c("lower", "higher"))
btd(case_x, mean_x, sd_x, n, controls_x = NULL, worse = c("lower", "higher"))
}
\arguments{
  \item{case_x}{The case's score.}
  \item{mean_x, sd_x, n}{The control sample's mean, standard deviation and size, read as
    the program reads what a user types.}
  \item{controls_x}{Instead of those: the controls' raw scores.}
  \item{worse}{Which scores are the poor ones: \code{"lower"} (most tests) or
    \code{"higher"} (times, errors).}
}
\value{
An object of class \code{talvane_td} or \code{talvane_btd} (and \code{talvane_result}) with
the fields of \code{talvane-cli --deficits --json}'s \code{deficits$x$frequentist} or
\code{deficits$x$bayesian} object and \code{worse}; an interval that could not be computed is
NA, with \code{interval_note} saying why. \code{print()} shows the test's block of the report.
}
\examples{
td(case_x = 33, mean_x = 60, sd_x = 7, n = 20)
btd(case_x = 33, mean_x = 60, sd_x = 7, n = 20)$p_one_tailed
}
