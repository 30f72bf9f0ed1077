\name{dissociation}
\alias{dissociation}
\title{The dissociation summary}
\description{
The pattern the two tests for a deficit and the difference test show at alpha .05: a deficit
is a one-tailed p below .05; a classical dissociation a deficit on one test, the other within
normal limits and a significant difference (two-tailed p below .05); a strong dissociation
deficits on both tests and a significant difference.
}
\usage{
dissociation(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
             controls_x = NULL, controls_y = NULL,
             tests = c("bayesian", "frequentist"),
             difference = c("standardized", "unstandardized"),
             worse_x = c("lower", "higher"), worse_y = c("lower", "higher"))
}
\arguments{
  \item{case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n, controls_x, controls_y}{As for
    \code{\link{bsdt}}.}
  \item{tests}{The Bayesian tests or the frequentist ones.}
  \item{difference}{The standardized or the unstandardized difference test.}
  \item{worse_x, worse_y}{Which scores are the poor ones on each test.}
}
\value{
An object of class \code{talvane_dissociation} (and \code{talvane_result}) with the fields of
\code{talvane-cli --dissociation --json}'s \code{dissociation} object (\code{pattern},
\code{deficit_x}, \code{p_difference}, \code{summary}, \ldots); \code{print()} shows the
summary's block of the report.
}
\examples{
dissociation(case_x = 33, case_y = 15, mean_x = 60, sd_x = 7, mean_y = 24, sd_y = 4.8,
             r = 0.68, n = 20)$pattern
}
