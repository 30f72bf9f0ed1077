\name{power_curve}
\alias{power_curve}
\alias{print.talvane_power}
\alias{format.talvane_power}
\alias{as.data.frame.talvane_power}
\alias{plot.talvane_power}
\title{The power of a test over control sample sizes}
\description{
The probability that a test finds the case's difference from the controls (p below
\code{alpha}) at each control sample size, as \code{talvane-cli power} computes it: from the
non-central t for the t test for a deficit and the unstandardized difference test, by
simulated studies for the others (each study draws the controls and the case from the
hypothesised populations and runs the test as an analysis would, from fixed seeds, so that a
curve has the same digits on every run).
}
\usage{
power_curve(test = c("deficit", "bayesian-deficit", "unstandardized",
                     "revised-standardized", "bayesian-standardized",
                     "bayesian-unstandardized"),
            mean_x, sd_x, case_x, mean_y, sd_y, case_y, r, n,
            alpha = 0.05, two_tailed = FALSE, higher_is_worse = FALSE,
            target_power = NULL, step = 0.005, studies = 1000,
            iterations = 100000, seed = 1, jobs = NULL)
\method{print}{talvane_power}(x, ...)
\method{format}{talvane_power}(x, ...)
\method{as.data.frame}{talvane_power}(x, row.names = NULL, optional = FALSE, ...)
\method{plot}{talvane_power}(x, ...)
}
\arguments{
  \item{test}{The test, by \code{talvane-cli power}'s name for it.}
  \item{mean_x, sd_x, mean_y, sd_y, r}{The control population's means, standard deviations
    and (for the difference tests) correlation, read as the program reads what a user types.}
  \item{case_x, case_y}{The case population's scores (the case varies around them with the
    controls' spread). The tests for a deficit take X alone.}
  \item{n}{The control sample sizes: increasing whole numbers, or one
    \code{"FIRST:LAST:STEP"} text as \code{talvane-cli power --n} takes it.}
  \item{alpha}{The significance level.}
  \item{two_tailed}{The t test for a deficit only: both tails, \code{alpha}/2 each.}
  \item{higher_is_worse}{The tests for a deficit: higher scores are the poor ones.}
  \item{target_power}{The closed forms: the power whose smallest n the table gives.}
  \item{step}{The closed forms: the least gain in power a control is worth.}
  \item{studies, iterations, seed}{The simulated tests: the studies a point, each test's
    draws, and the seed (a closed form refuses them when given).}
  \item{jobs}{The simulated tests: the threads the studies run on (\code{NULL}: every CPU
    this process may use). The results do not depend on it.}
  \item{x}{A \code{talvane_power} object.}
  \item{row.names, optional, ...}{Passed on, or unused.}
}
\details{
A simulated curve looks for R's interrupt between studies: an interrupt stops the studies and
returns to R with nothing computed.
}
\value{
An object of class \code{talvane_power}: \code{test}, \code{title}, \code{simulated},
\code{points} (a data frame of \code{n} and \code{power}, and for a simulated test each
point's \code{studies}, \code{significant} and \code{failed} studies, the Monte Carlo
\code{standard_error} and the 95\% interval \code{lower} to \code{upper}) and \code{report},
the lines of \code{talvane-cli power}'s table, which \code{print()} shows. \code{plot()} draws
power against n (0 to 1) with the 0.80 line dashed and, for a simulated test, the band of the
points' 95\% intervals. A refused input is an error of class \code{talvane_error} with the
program's message.
}
\examples{
curve <- power_curve("deficit", mean_x = 60, sd_x = 7, case_x = 40, n = "5:30:5",
                     target_power = 0.8)
curve
curve$points
plot(curve)
\donttest{
power_curve("bayesian-deficit", mean_x = 60, sd_x = 7, case_x = 45, n = c(5, 15),
            studies = 100, iterations = 5000)
}
}
