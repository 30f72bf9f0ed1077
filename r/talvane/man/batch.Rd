\name{batch}
\alias{batch}
\title{Many cases at once: a data frame of cases in, a data frame of results out}
\description{
Runs the Bayesian difference test (with the further tests asked for) for every row of
\code{cases}, as \code{talvane-cli batch} runs the rows of a batch file, on several threads.
Each row gives the numbers that \code{talvane-cli batch}'s columns give, and the result has
the columns of its CSV output, one row a case, in the cases' order. A row that is refused or
fails does not stop the others: its results are \code{NA} and its \code{error} says why.
Every row's numbers are those of the single analysis with the same inputs, whatever the
number of threads. R's interrupt stops the batch between rows.
}
\usage{
batch(cases, mean_x, sd_x, mean_y, sd_y, r, n,
      controls_x = NULL, controls_y = NULL, covariates = NULL,
      means = NULL, sds = NULL, cor_mat = NULL,
      test = c("standardized", "unstandardized"),
      limits = c("two-sided", "one-sided-lower", "one-sided-upper"),
      prior = c("standard", "calibrated"),
      deficits = FALSE, frequentist = FALSE, dissociation = FALSE,
      dissociation_tests = c("bayesian", "frequentist"),
      worse_x = c("lower", "higher"), worse_y = c("lower", "higher"),
      jobs = NULL)
}
\arguments{
  \item{cases}{A data frame, a row a case, with the columns of a batch file: \code{case_x}
    and \code{case_y}; optionally \code{id}, the row's own control statistics (all six of
    \code{mean_x}, \code{sd_x}, \code{mean_y}, \code{sd_y}, \code{correlation}, \code{n}),
    \code{test} (\code{"standardized"} or \code{"unstandardized"}) and \code{limits}; and
    \code{"covariate:NAME"} columns with the case's value on covariate NAME (make such a
    data frame with \code{check.names = FALSE}, which keeps the colon; a column R renamed
    \code{"covariate.NAME"} is refused). An \code{NA} is
    an empty cell: a row's empty test or limits take the arguments' defaults, a row without
    control statistics takes the shared ones. Any other column (ids, groups) is carried
    through to the result unread.}
  \item{mean_x, sd_x, mean_y, sd_y, r, n}{The shared control sample's summary statistics, for
    the rows that give none of their own.}
  \item{controls_x, controls_y}{Instead: the shared controls' raw scores on X and Y.}
  \item{covariates, means, sds, cor_mat}{For covariate columns: the controls' raw scores with
    \code{covariates} (a data frame, a column a covariate), or the summary statistics of the
    variables, tests X and Y first (\code{means} named, \code{sds}, \code{cor_mat} and
    \code{n}), as for \code{\link{bsdt_cov}}.}
  \item{test, limits, prior}{The test and the limits of rows that do not name theirs, and the
    prior, as for \code{\link{bsdt}}.}
  \item{deficits, frequentist, dissociation, dissociation_tests, worse_x, worse_y}{The
    further tests of every row, as \code{talvane-cli batch --deficits}, \code{--frequentist}
    and \code{--dissociation} add their columns.}
  \item{jobs}{How many rows run at once; by default one for each CPU this process may use.}
}
\value{
A data frame with the columns of \code{talvane-cli batch}'s CSV output: \code{id}, the
carried columns, the cases' own columns as given, the results (\code{z_score_x} to
\code{z_dcc_upper}), \code{covariate_outside_range} with covariates, the further tests'
columns and \code{error} (\code{NA} for a row that succeeded). A one-sided kind's other limit
is \code{NA}. The attribute \code{"extended"} holds, for each column of extended values
(\code{p_value}, \code{point_estimate}, the Bayesian tests' p values and percentages), their
exact decimal texts as the CSV output prints them.
}
\examples{
cases <- data.frame(id = c("P1", "P2"), case_x = c(70, 95), case_y = c(52, 40))
batch(cases, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10, r = 0.6, n = 30, jobs = 2)
}
