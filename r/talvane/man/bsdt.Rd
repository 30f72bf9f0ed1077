\name{bsdt}
\alias{bsdt}
\alias{budt}
\title{Bayesian difference tests of a case's two scores}
\description{
The Bayesian standardized (\code{bsdt}) and unstandardized (\code{budt}) difference
tests: the probability that a member of the control population shows a more extreme
difference between tests X and Y than the case, its percentage with 95\% credible limits,
and the effect size of the case's difference (Z-DCC) with its limits, from 100,000 draws of
the control population's parameters from their posterior, in 80-bit extended precision from
the program's fixed seeds. The same inputs give the same digits as Talvane's other programs.
}
\usage{
bsdt(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
     controls_x = NULL, controls_y = NULL,
     prior = c("standard", "calibrated"),
     limits = c("two-sided", "one-sided-lower", "one-sided-upper"))
budt(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
     controls_x = NULL, controls_y = NULL,
     prior = c("standard", "calibrated"),
     limits = c("two-sided", "one-sided-lower", "one-sided-upper"))
}
\arguments{
  \item{case_x, case_y}{The case's scores on tests X and Y.}
  \item{mean_x, sd_x, mean_y, sd_y, r, n}{The control sample's means, standard deviations,
    correlation and size. Each is read as the program reads what a user types: a number is
    passed as the shortest decimal text that reads back to it, a string as it stands; NA is
    an entry left empty.}
  \item{controls_x, controls_y}{Instead of the summary statistics: the controls' raw scores on
    X and Y (numeric vectors of the same length), whose statistics are computed as the
    program computes them from a file of raw scores. An NA is refused as an empty cell.}
  \item{prior}{The prior of the covariance matrix: \code{"standard"} or \code{"calibrated"}
    (n of at least 4). When given, the report names it.}
  \item{limits}{Which 95\% limits the report shows.}
}
\value{
An object of class \code{talvane_bsdt} or \code{talvane_budt} (and \code{talvane_result}):
a list whose elements carry the names of \code{talvane-cli --json}'s fields
(\code{z_score_x}, \code{point_estimate}, \code{p_value}, \code{lower_limit},
\code{z_dcc}, \code{draw_sum}, \ldots; \code{controls} with raw scores, \code{prior} when
chosen), \code{extended}, the exact decimal texts of the values kept in extended precision
(\code{point_estimate}, \code{p_value}, \code{draw_sum}), and \code{report}, the lines of the
program's report, which \code{print()} shows. Refused inputs and failed analyses (in every
function of the package) raise an error of class \code{talvane_error} whose message is the
program's.
}
\seealso{\code{\link{td}}, \code{\link{rsdt}}, \code{\link{dissociation}},
  \code{\link{format.talvane_result}}}
\examples{
x <- bsdt(case_x = 95, case_y = 40, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10,
          r = 0.6, n = 30)
x$p_value
x$extended[["point_estimate"]]
x
}
