\name{rsdt}
\alias{rsdt}
\alias{udt}
\title{Frequentist tests of the difference between a case's two scores}
\description{
\code{rsdt} is the revised standardized difference test: its statistic with n - 1 degrees of
freedom, the two-tailed p and the percentage of controls with a more extreme difference.
\code{udt} is the unstandardized difference test: the t test for a single case on the
difference scores X - Y, with the percentage of controls whose difference lies below the
case's and Z-DCC, with 95\% intervals from the non-central t distribution.
}
\usage{
rsdt(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
     controls_x = NULL, controls_y = NULL)
udt(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
    controls_x = NULL, controls_y = NULL)
}
\arguments{
  \item{case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n, controls_x, controls_y}{As for
    \code{\link{bsdt}}.}
}
\value{
An object of class \code{talvane_rsdt} or \code{talvane_udt} (and \code{talvane_result}) with
the fields of \code{talvane-cli --frequentist --json}'s \code{revised_standardized} or
\code{unstandardized} object; \code{print()} shows the test's block of the report.
}
\examples{
rsdt(case_x = 33, case_y = 15, mean_x = 60, sd_x = 7, mean_y = 24, sd_y = 4.8,
     r = 0.68, n = 20)
}
