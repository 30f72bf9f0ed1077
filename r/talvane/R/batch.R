# Many cases at once, as talvane-cli batch runs the rows of a batch file.

batch_columns <- c("id", "case_x", "case_y", "mean_x", "sd_x", "mean_y", "sd_y", "correlation",
                   "n", "test", "limits")

#' Many cases at once: a data frame of cases in, a data frame of results out
#'
#' Runs the Bayesian difference test (with the further tests asked for) for every row of
#' \code{cases}, as \code{talvane-cli batch} runs the rows of a batch file, on several threads.
#' Each row gives the numbers that \code{talvane-cli batch}'s columns give, and the result has
#' the columns of its CSV output, one row a case, in the cases' order. A row that is refused or
#' fails does not stop the others: its results are \code{NA} and its \code{error} says why.
#' Every row's numbers are those of the single analysis with the same inputs, whatever the
#' number of threads. R's interrupt stops the batch between rows.
#'
#' @param cases A data frame, a row a case, with the columns of a batch file: \code{case_x}
#'   and \code{case_y}; optionally \code{id}, the row's own control statistics (all six of
#'   \code{mean_x}, \code{sd_x}, \code{mean_y}, \code{sd_y}, \code{correlation}, \code{n}),
#'   \code{test} (\code{"standardized"} or \code{"unstandardized"}) and \code{limits}; and
#'   \code{"covariate:NAME"} columns with the case's value on covariate NAME (make such a
#'   data frame with \code{check.names = FALSE}, which keeps the colon; a column R renamed
#'   \code{"covariate.NAME"} is refused). An \code{NA} is
#'   an empty cell: a row's empty test or limits take the arguments' defaults, a row without
#'   control statistics takes the shared ones. Any other column (ids, groups) is carried
#'   through to the result unread.
#' @param mean_x,sd_x,mean_y,sd_y,r,n The shared control sample's summary statistics, for
#'   the rows that give none of their own.
#' @param controls_x,controls_y Instead: the shared controls' raw scores on X and Y.
#' @param covariates,means,sds,cor_mat For covariate columns: the controls' raw scores with
#'   \code{covariates} (a data frame, a column a covariate), or the summary statistics of the
#'   variables, tests X and Y first (\code{means} named, \code{sds}, \code{cor_mat} and
#'   \code{n}), as for \code{\link{bsdt_cov}}.
#' @param test,limits,prior The test and the limits of rows that do not name theirs, and the
#'   prior, as for \code{\link{bsdt}}.
#' @param deficits,frequentist,dissociation,dissociation_tests,worse_x,worse_y The
#'   further tests of every row, as \code{talvane-cli batch --deficits}, \code{--frequentist}
#'   and \code{--dissociation} add their columns.
#' @param jobs How many rows run at once; by default one for each CPU this process may use.
#' @return
#' A data frame with the columns of \code{talvane-cli batch}'s CSV output: \code{id}, the
#' carried columns, the cases' own columns as given, the results (\code{z_score_x} to
#' \code{z_dcc_upper}), \code{covariate_outside_range} with covariates, the further tests'
#' columns and \code{error} (\code{NA} for a row that succeeded). A one-sided kind's other limit
#' is \code{NA}. The attribute \code{"extended"} holds, for each column of extended values
#' (\code{p_value}, \code{point_estimate}, the Bayesian tests' p values and percentages), their
#' exact decimal texts as the CSV output prints them.
#' @examples
#' cases <- data.frame(id = c("P1", "P2"), case_x = c(70, 95), case_y = c(52, 40))
#' batch(cases, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10, r = 0.6, n = 30, jobs = 2)
#' @export
batch <- function(cases, mean_x, sd_x, mean_y, sd_y, r, n,
                  controls_x = NULL, controls_y = NULL, covariates = NULL,
                  means = NULL, sds = NULL, cor_mat = NULL,
                  test = c("standardized", "unstandardized"),
                  limits = c("two-sided", "one-sided-lower", "one-sided-upper"),
                  prior = c("standard", "calibrated"),
                  deficits = FALSE, frequentist = FALSE, dissociation = FALSE,
                  dissociation_tests = c("bayesian", "frequentist"),
                  worse_x = c("lower", "higher"), worse_y = c("lower", "higher"),
                  jobs = NULL) {
  test <- match.arg(test)
  limits <- match.arg(limits)
  prior <- match.arg(prior)
  dissociation_tests <- match.arg(dissociation_tests)
  worse_x <- match.arg(worse_x)
  worse_y <- match.arg(worse_y)
  for (flag in c("deficits", "frequentist", "dissociation")) {
    value <- get(flag)
    if (!is.logical(value) || length(value) != 1L || is.na(value))
      stop("`", flag, "` must be TRUE or FALSE", call. = FALSE)
  }
  if (is.null(jobs)) {
    jobs <- 0L
  } else if (!is.numeric(jobs) || length(jobs) != 1L || is.na(jobs) || jobs < 1 ||
             jobs > 4096 || jobs != round(jobs)) {
    stop("`jobs` must be a whole number from 1 to 4096", call. = FALSE)
  }
  if (!is.data.frame(cases))
    stop("`cases` must be a data frame, a row a case", call. = FALSE)
  columns <- lapply(cases, function(column) {
    if (is.factor(column) || is.logical(column)) as.character(column) else column
  })
  for (name in names(columns)) {
    if (!is.numeric(columns[[name]]) && !is.character(columns[[name]]))
      stop("`cases$", name, "` must hold numbers or strings", call. = FALSE)
  }
  # R's data.frame() renames "covariate:age" to "covariate.age" unless check.names = FALSE: such
  # a column would otherwise be carried through unread, and the rows not conditioned on it.
  renamed <- grep("^covariate\\.", names(columns), value = TRUE)
  if (length(renamed) > 0L)
    stop("`cases$", renamed[1], "`: a covariate's column is named \"covariate:NAME\"; make ",
         "the data frame with check.names = FALSE so that R keeps the colon", call. = FALSE)
  covariate_columns <- grep("^covariate:", names(columns), value = TRUE)
  keep <- setdiff(names(columns), c(batch_columns, covariate_columns))

  summary_names <- c("mean_x", "sd_x", "mean_y", "sd_y", "r", "n")
  given <- given_args(environment(), summary_names)
  raw <- !is.null(controls_x) || !is.null(controls_y)
  named_summary <- !is.null(means) || !is.null(sds) || !is.null(cor_mat)
  summary <- NULL
  x <- NULL
  y <- NULL
  named <- NULL
  text <- NULL
  if (length(covariate_columns) > 0L) {
    if (test == "unstandardized")
      stop("the unstandardized test has no form conditioned on covariates: use ",
           "test = \"standardized\" or leave out the covariate columns", call. = FALSE)
    if (frequentist)
      stop("the frequentist difference tests have no form conditioned on covariates: leave ",
           "out `frequentist` or the covariate columns", call. = FALSE)
    if (dissociation && dissociation_tests == "frequentist")
      stop("the dissociation summary by frequentist tests needs a frequentist difference ",
           "test, which has no form conditioned on covariates: use the Bayesian tests",
           call. = FALSE)
    if (raw || !is.null(covariates)) {
      if (named_summary || length(given) > 0L)
        stop("give either the controls' raw scores (`controls_x`, `controls_y`, ",
             "`covariates`) or their summary statistics (`means`, `sds`, `cor_mat`, `n`), ",
             "not both", call. = FALSE)
      if (!is.data.frame(covariates))
        stop("`covariates` must be a data frame of the controls' covariate scores",
             call. = FALSE)
      named <- c(list(x = scores(controls_x, "controls_x"), y = scores(controls_y, "controls_y")),
                 lapply(covariates, function(column) scores(column, "covariates")))
      if (length(unique(lengths(named))) != 1L)
        stop("`controls_x`, `controls_y` and `covariates` must hold the same controls",
             call. = FALSE)
    } else if (named_summary) {
      if (any(c("mean_x", "sd_x", "mean_y", "sd_y", "r") %in% names(given)))
        stop("with covariate columns, give the controls' summary statistics as `means`, ",
             "`sds`, `cor_mat` and `n` (the tests X and Y first)", call. = FALSE)
      text <- summary_text(means, sds, cor_mat)
    } else {
      stop("the covariate columns need the controls' values on the covariates: give ",
           "`controls_x`, `controls_y` and `covariates`, or `means`, `sds`, `cor_mat` and `n`",
           call. = FALSE)
    }
  } else {
    if (named_summary || !is.null(covariates))
      stop("`means`, `sds`, `cor_mat` and `covariates` are for cases with covariate columns ",
           "(\"covariate:NAME\")", call. = FALSE)
    if (raw) {
      if (length(given) > 0L)
        stop("give either the controls' raw scores (`controls_x`, `controls_y`) or their ",
             "summary statistics, not both (", paste0("`", names(given), "`", collapse = ", "),
             ")", call. = FALSE)
      if (is.null(controls_x) || is.null(controls_y))
        stop("raw scores need both `controls_x` and `controls_y`", call. = FALSE)
      x <- scores(controls_x, "controls_x")
      y <- scores(controls_y, "controls_y")
      if (length(x) != length(y))
        stop("`controls_x` and `controls_y` must have the same length (",
             length(x), " and ", length(y), ")", call. = FALSE)
    } else if (length(given) > 0L) {
      missing_ones <- setdiff(summary_names, names(given))
      if (length(missing_ones) > 0L)
        stop("the controls' summary statistics need all of `mean_x`, `sd_x`, `mean_y`, ",
             "`sd_y`, `r` and `n` (missing: ",
             paste0("`", missing_ones, "`", collapse = ", "), ")", call. = FALSE)
      summary <- lapply(summary_names, function(name) entry(given[[name]], name))
    }
  }
  n_entry <- if ("n" %in% names(given)) entry(given$n, "n") else NULL
  core <- core_call(.batch(columns, keep, summary, x, y, named, text, n_entry, test, limits,
                           prior, deficits, frequentist, dissociation, dissociation_tests,
                           worse_x, worse_y, as.integer(jobs)))
  out <- as.data.frame(core$columns, check.names = FALSE, stringsAsFactors = FALSE)
  # The cases' own columns as they were given, rather than as their cells' texts.
  for (name in intersect(names(out), names(columns)))
    out[[name]] <- columns[[name]]
  attr(out, "extended") <- core$extended
  out
}
