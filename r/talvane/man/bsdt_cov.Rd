\name{bsdt_cov}
\alias{bsdt_cov}
\alias{btd_cov}
\title{The Bayesian standardized difference test and tests for a deficit at the case's covariate values}
\description{
The Bayesian standardized difference test for the control population at the case's values of
one or more covariates (age, years of education): the controls' statistics of the two tests
are conditioned on the covariates by the regression of the tests on them, and the 100,000
draws come from the posterior of the conditioned parameters. The effect size is then Z-DCCC.
With \code{deficits = TRUE} the tests for a deficit on each test are run at the same values
(effect size Z-CCC), as \code{talvane-cli --deficits} runs them. \code{btd_cov} gives the
Bayesian tests for a deficit on X and on Y at those values alone.
}
\usage{
bsdt_cov(case_x, case_y, case_covariates, controls_x = NULL, controls_y = NULL,
         covariates = NULL, means = NULL, sds = NULL, cor_mat = NULL, n = NULL,
         deficits = FALSE, worse_x = c("lower", "higher"), worse_y = c("lower", "higher"),
         prior = c("standard", "calibrated"),
         limits = c("two-sided", "one-sided-lower", "one-sided-upper"))
btd_cov(case_x, case_y, case_covariates, controls_x = NULL, controls_y = NULL,
        covariates = NULL, means = NULL, sds = NULL, cor_mat = NULL, n = NULL,
        worse_x = c("lower", "higher"), worse_y = c("lower", "higher"))
}
\arguments{
  \item{case_x, case_y}{The case's scores on tests X and Y.}
  \item{case_covariates}{The case's value on each covariate, named: \code{c(age = 78)}.}
  \item{controls_x, controls_y, covariates}{The controls' raw scores on X and Y and a data
    frame of their covariate scores (one column a covariate, named), read as
    \code{talvane-cli --controls FILE --x --y --covariate} reads a file of named columns.}
  \item{means, sds, cor_mat, n}{Instead: the summary statistics of the variables, tests X and
    Y first and then the covariates (\code{means} named), their correlation matrix in the same
    order, and the sample's size, read as \code{talvane-cli --summary} reads a summary file.}
  \item{deficits}{Also the tests for a deficit on each test.}
  \item{worse_x, worse_y}{Which scores are the poor ones on each test.}
  \item{prior, limits}{As for \code{\link{bsdt}}.}
}
\value{
An object of class \code{talvane_bsdt_cov} (and \code{talvane_result}) with the fields of
\code{talvane-cli --json} for the same analysis, among them \code{conditioned_on} and
\code{covariate_outside_range}, and \code{deficits} when asked for; \code{print()} shows the
report. \code{btd_cov} gives an object of class \code{talvane_btd_cov} with \code{x} and
\code{y}, each \code{worse} and the fields of \code{--deficits}' \code{bayesian} object, and
\code{conditioned_on} and \code{covariate_outside_range}; \code{print()} shows the two tests'
blocks of the report.
}
\examples{
r <- matrix(c(1, 0.5, -0.4, 0.5, 1, -0.5, -0.4, -0.5, 1), 3)
x <- bsdt_cov(case_x = 35, case_y = 28, case_covariates = c(age = 80),
              means = c(memory = 50, speed = 30, age = 68), sds = c(10, 6, 9),
              cor_mat = r, n = 40)
x$conditioned_on
btd_cov(case_x = 35, case_y = 28, case_covariates = c(age = 80),
        means = c(memory = 50, speed = 30, age = 68), sds = c(10, 6, 9), cor_mat = r, n = 40)
}
