# The tests of one case. Each reads its inputs as Talvane's worksheet and talvane-cli read
# them: a number given as a double reaches the program as the shortest decimal text that reads
# back to it, a string as it is typed; raw scores are read as a file of raw scores is.

# The package's compiled code: the glue (src/) over Talvane's core, called through Rcpp.
#' @useDynLib talvane, .registration = TRUE
#' @importFrom Rcpp evalCpp
NULL

# Runs a call into the core, whose refusals and failures become R errors of class
# "talvane_error" carrying the program's message alone.
core_call <- function(expr) {
  tryCatch(expr, "Rcpp::exception" = function(e) {
    stop(structure(class = c("talvane_error", "error", "condition"),
                   list(message = conditionMessage(e), call = NULL)))
  })
}

# An entry: one number, one string or NA.
entry <- function(value, name) {
  if (missing(value) || is.null(value))
    stop("`", name, "` is missing", call. = FALSE)
  if (length(value) != 1L || !(is.numeric(value) || is.character(value) || is.logical(value)))
    stop("`", name, "` must be a single number", call. = FALSE)
  if (is.logical(value) && !is.na(value))
    stop("`", name, "` must be a single number", call. = FALSE)
  if (is.logical(value)) NA_real_ else value
}

# Raw scores: a numeric vector (NA allowed: the program refuses it as an empty cell).
scores <- function(value, name) {
  if (!is.numeric(value) && !(is.logical(value) && all(is.na(value))))
    stop("`", name, "` must be a numeric vector", call. = FALSE)
  as.double(value)
}

# The eight entries in worksheet order (mean_x, sd_x, mean_y, sd_y, r, n, case_x, case_y)
# and the raw scores, from the arguments of a two-test function.
two_test_inputs <- function(args, raw_ok = TRUE) {
  raw <- !is.null(args$controls_x) || !is.null(args$controls_y)
  summary_names <- c("mean_x", "sd_x", "mean_y", "sd_y", "r", "n")
  if (raw) {
    given <- summary_names[summary_names %in% names(args)]
    if (length(given) > 0L)
      stop("give either the controls' raw scores (`controls_x`, `controls_y`) or their ",
           "summary statistics, not both (", paste0("`", given, "`", collapse = ", "), ")",
           call. = FALSE)
    if (is.null(args$controls_x) || is.null(args$controls_y))
      stop("raw scores need both `controls_x` and `controls_y`", call. = FALSE)
    x <- scores(args$controls_x, "controls_x")
    y <- scores(args$controls_y, "controls_y")
    if (length(x) != length(y))
      stop("`controls_x` and `controls_y` must have the same length (",
           length(x), " and ", length(y), ")", call. = FALSE)
    entries <- c(rep(list(NA_real_), 6L),
                 list(entry(args$case_x, "case_x"), entry(args$case_y, "case_y")))
    list(entries = entries, x = x, y = y)
  } else {
    entries <- lapply(c(summary_names, "case_x", "case_y"),
                      function(name) entry(args[[name]], name))
    list(entries = entries, x = NULL, y = NULL)
  }
}

# The arguments of the calling function that were given, by name.
given_args <- function(env, names) {
  out <- list()
  for (name in names) {
    if (!eval(call("missing", as.name(name)), env))
      out[name] <- list(get(name, envir = env))
  }
  out
}

two_test_names <- c("case_x", "case_y", "mean_x", "sd_x", "mean_y", "sd_y", "r", "n",
                    "controls_x", "controls_y")

# A result object: the fields under the JSON's names, `extended` (the exact texts of the
# extended values, by their path in the fields) and `report` (the lines print() shows).
# `replot`, for the difference tests: the same analysis again with its plot's numbers, which
# plot() asks for.
talvane_result <- function(core, class, report = core$report, replot = NULL) {
  fields <- core$fields
  fields$report <- NULL
  structure(c(fields, list(extended = core$extended, report = report)),
            class = c(class, "talvane_result"), replot = replot, blocks = core$blocks)
}

difference_test <- function(kind, args, prior, limits, prior_named) {
  inputs <- two_test_inputs(args)
  run <- function(plot) {
    core_call(.difference_analysis(inputs$entries, inputs$x, inputs$y, kind, prior, prior_named,
                                   limits, TRUE, FALSE, FALSE, FALSE, "bayesian", "lower",
                                   "lower", plot))
  }
  talvane_result(run(FALSE), paste0("talvane_", if (kind == "standardized") "bsdt" else "budt"),
                 replot = function() run(TRUE)$plot)
}

#' Bayesian difference tests of a case's two scores
#'
#' The Bayesian standardized (\code{bsdt}) and unstandardized (\code{budt}) difference
#' tests: the probability that a member of the control population shows a more extreme
#' difference between tests X and Y than the case, its percentage with 95\% credible limits,
#' and the effect size of the case's difference (Z-DCC) with its limits, from 100,000 draws of
#' the control population's parameters from their posterior, in 80-bit extended precision from
#' the program's fixed seeds. The same inputs give the same digits as Talvane's other programs.
#'
#' @param case_x,case_y The case's scores on tests X and Y.
#' @param mean_x,sd_x,mean_y,sd_y,r,n The control sample's means, standard deviations,
#'   correlation and size. Each is read as the program reads what a user types: a number is
#'   passed as the shortest decimal text that reads back to it, a string as it stands; NA is
#'   an entry left empty.
#' @param controls_x,controls_y Instead of the summary statistics: the controls' raw scores on
#'   X and Y (numeric vectors of the same length), whose statistics are computed as the
#'   program computes them from a file of raw scores. An NA is refused as an empty cell.
#' @param prior The prior of the covariance matrix: \code{"standard"} or \code{"calibrated"}
#'   (n of at least 4). When given, the report names it.
#' @param limits Which 95\% limits the report shows.
#' @return
#' An object of class \code{talvane_bsdt} or \code{talvane_budt} (and \code{talvane_result}):
#' a list whose elements carry the names of \code{talvane-cli --json}'s fields
#' (\code{z_score_x}, \code{point_estimate}, \code{p_value}, \code{lower_limit},
#' \code{z_dcc}, \code{draw_sum}, \ldots; \code{controls} with raw scores, \code{prior} when
#' chosen), \code{extended}, the exact decimal texts of the values kept in extended precision
#' (\code{point_estimate}, \code{p_value}, \code{draw_sum}), and \code{report}, the lines of the
#' program's report, which \code{print()} shows. Refused inputs and failed analyses (in every
#' function of the package) raise an error of class \code{talvane_error} whose message is the
#' program's.
#' @seealso \code{\link{td}}, \code{\link{rsdt}}, \code{\link{dissociation}},
#'   \code{\link{format.talvane_result}}
#' @examples
#' x <- bsdt(case_x = 95, case_y = 40, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10,
#'           r = 0.6, n = 30)
#' x$p_value
#' x$extended[["point_estimate"]]
#' x
#' @export
bsdt <- function(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
                 controls_x = NULL, controls_y = NULL,
                 prior = c("standard", "calibrated"),
                 limits = c("two-sided", "one-sided-lower", "one-sided-upper")) {
  prior_named <- !missing(prior)
  prior <- match.arg(prior)
  limits <- match.arg(limits)
  difference_test("standardized", given_args(environment(), two_test_names), prior, limits,
                  prior_named)
}

#' @rdname bsdt
#' @export
budt <- function(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
                 controls_x = NULL, controls_y = NULL,
                 prior = c("standard", "calibrated"),
                 limits = c("two-sided", "one-sided-lower", "one-sided-upper")) {
  prior_named <- !missing(prior)
  prior <- match.arg(prior)
  limits <- match.arg(limits)
  difference_test("unstandardized", given_args(environment(), two_test_names), prior, limits,
                  prior_named)
}

deficit_test <- function(family, env, worse) {
  args <- given_args(env, c("case_x", "mean_x", "sd_x", "n", "controls_x"))
  if (!is.null(args$controls_x)) {
    given <- intersect(c("mean_x", "sd_x", "n"), names(args))
    if (length(given) > 0L)
      stop("give either the controls' raw scores (`controls_x`) or their summary ",
           "statistics, not both (", paste0("`", given, "`", collapse = ", "), ")",
           call. = FALSE)
    entries <- c(rep(list(NA_real_), 6L), list(entry(args$case_x, "case_x"), NA_real_))
    controls <- scores(args$controls_x, "controls_x")
  } else {
    entries <- list(entry(args$mean_x, "mean_x"), entry(args$sd_x, "sd_x"), NA_real_,
                    NA_real_, NA_real_, entry(args$n, "n"), entry(args$case_x, "case_x"),
                    NA_real_)
    controls <- NULL
  }
  core <- core_call(.deficit_test(entries, controls, family, worse))
  talvane_result(core, paste0("talvane_", if (family == "frequentist") "td" else "btd"))
}

#' Tests for a deficit on one test
#'
#' Whether the case's score on one test is a deficit. \code{td} is the t test for a single
#' case: t with n - 1 degrees of freedom, one- and two-tailed p, the percentage of controls below
#' the case and its effect size Z-CC, with 95\% intervals from the non-central t distribution.
#' \code{btd} is the Bayesian test for a deficit: 100,000 draws of the control population's mean
#' and standard deviation from their posterior, giving the one-tailed p, the percentage and Z-CC
#' with 95\% credible intervals.
#'
#' @param case_x The case's score.
#' @param mean_x,sd_x,n The control sample's mean, standard deviation and size, read as
#'   the program reads what a user types.
#' @param controls_x Instead of those: the controls' raw scores.
#' @param worse Which scores are the poor ones: \code{"lower"} (most tests) or
#'   \code{"higher"} (times, errors).
#' @return
#' An object of class \code{talvane_td} or \code{talvane_btd} (and \code{talvane_result}) with
#' the fields of \code{talvane-cli --deficits --json}'s \code{deficits$x$frequentist} or
#' \code{deficits$x$bayesian} object and \code{worse}; an interval that could not be computed is
#' NA, with \code{interval_note} saying why. \code{print()} shows the test's block of the report.
#' @examples
#' td(case_x = 33, mean_x = 60, sd_x = 7, n = 20)
#' btd(case_x = 33, mean_x = 60, sd_x = 7, n = 20)$p_one_tailed
#' @export
td <- function(case_x, mean_x, sd_x, n, controls_x = NULL, worse = c("lower", "higher")) {
  worse <- match.arg(worse)
  deficit_test("frequentist", environment(), worse)
}

#' @rdname td
#' @export
btd <- function(case_x, mean_x, sd_x, n, controls_x = NULL, worse = c("lower", "higher")) {
  worse <- match.arg(worse)
  deficit_test("bayesian", environment(), worse)
}

frequentist_difference <- function(which, args) {
  inputs <- two_test_inputs(args)
  core <- core_call(.frequentist_difference(inputs$entries, inputs$x, inputs$y, which))
  talvane_result(core, paste0("talvane_", if (which == "revised") "rsdt" else "udt"))
}

#' Frequentist tests of the difference between a case's two scores
#'
#' \code{rsdt} is the revised standardized difference test: its statistic with n - 1 degrees of
#' freedom, the two-tailed p and the percentage of controls with a more extreme difference.
#' \code{udt} is the unstandardized difference test: the t test for a single case on the
#' difference scores X - Y, with the percentage of controls whose difference lies below the
#' case's and Z-DCC, with 95\% intervals from the non-central t distribution.
#'
#' @param case_x,case_y,mean_x,sd_x,mean_y,sd_y,r,n,controls_x,controls_y As for
#'   \code{\link{bsdt}}.
#' @return
#' An object of class \code{talvane_rsdt} or \code{talvane_udt} (and \code{talvane_result}) with
#' the fields of \code{talvane-cli --frequentist --json}'s \code{revised_standardized} or
#' \code{unstandardized} object; \code{print()} shows the test's block of the report.
#' @examples
#' rsdt(case_x = 33, case_y = 15, mean_x = 60, sd_x = 7, mean_y = 24, sd_y = 4.8,
#'      r = 0.68, n = 20)
#' @export
rsdt <- function(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
                 controls_x = NULL, controls_y = NULL) {
  frequentist_difference("revised", given_args(environment(), two_test_names))
}

#' @rdname rsdt
#' @export
udt <- function(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
                controls_x = NULL, controls_y = NULL) {
  frequentist_difference("unstandardized", given_args(environment(), two_test_names))
}

#' The dissociation summary
#'
#' The pattern the two tests for a deficit and the difference test show at alpha .05: a deficit
#' is a one-tailed p below .05; a classical dissociation a deficit on one test, the other within
#' normal limits and a significant difference (two-tailed p below .05); a strong dissociation
#' deficits on both tests and a significant difference.
#'
#' @param case_x,case_y,mean_x,sd_x,mean_y,sd_y,r,n,controls_x,controls_y As for
#'   \code{\link{bsdt}}.
#' @param tests The Bayesian tests or the frequentist ones.
#' @param difference The standardized or the unstandardized difference test.
#' @param worse_x,worse_y Which scores are the poor ones on each test.
#' @return
#' An object of class \code{talvane_dissociation} (and \code{talvane_result}) with the fields of
#' \code{talvane-cli --dissociation --json}'s \code{dissociation} object (\code{pattern},
#' \code{deficit_x}, \code{p_difference}, \code{summary}, \ldots); \code{print()} shows the
#' summary's block of the report.
#' @examples
#' dissociation(case_x = 33, case_y = 15, mean_x = 60, sd_x = 7, mean_y = 24, sd_y = 4.8,
#'              r = 0.68, n = 20)$pattern
#' @export
dissociation <- function(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
                         controls_x = NULL, controls_y = NULL,
                         tests = c("bayesian", "frequentist"),
                         difference = c("standardized", "unstandardized"),
                         worse_x = c("lower", "higher"), worse_y = c("lower", "higher")) {
  tests <- match.arg(tests)
  difference <- match.arg(difference)
  worse_x <- match.arg(worse_x)
  worse_y <- match.arg(worse_y)
  inputs <- two_test_inputs(given_args(environment(), two_test_names))
  core <- core_call(.difference_analysis(inputs$entries, inputs$x, inputs$y, difference,
                                         "standard", FALSE, "two-sided", FALSE, FALSE, FALSE,
                                         TRUE, tests, worse_x, worse_y, FALSE))
  core$fields <- core$fields$dissociation
  prefix <- "^dissociation\\."
  kept <- grepl(prefix, names(core$extended))
  extended <- core$extended[kept]
  names(extended) <- sub(prefix, "", names(extended))
  core$extended <- extended
  talvane_result(core, "talvane_dissociation", report = core$blocks$dissociation)
}

# A named set of single values (the case's covariate values).
named_values <- function(value, name) {
  if (is.null(value) || length(value) == 0L || is.null(names(value)) || any(names(value) == ""))
    stop("`", name, "` must name each covariate's value, as c(age = 78)", call. = FALSE)
  lapply(seq_along(value), function(i) entry(value[[i]], paste0(name, "[", i, "]")))
}

# The summary statistics as the text of a summary file: the variables' names, means, standard
# deviations and correlations, each number with the 17 digits that read back to it.
summary_text <- function(means, sds, cor_mat) {
  variables <- names(means)
  if (is.null(variables) || !is.numeric(means) || !is.numeric(sds) || !is.matrix(cor_mat) ||
      length(sds) != length(means) || any(dim(cor_mat) != length(means)))
    stop("`means` (named), `sds` and `cor_mat` must give the same variables, the tests X and Y ",
         "first", call. = FALSE)
  number <- function(v) ifelse(is.na(v), "", sprintf("%.17g", v))
  lines <- paste(c("variable", "mean", "sd", variables), collapse = ",")
  for (i in seq_along(variables))
    lines <- c(lines, paste(c(variables[i], number(means[[i]]), number(sds[[i]]),
                              number(cor_mat[i, ])), collapse = ","))
  paste0(paste(lines, collapse = "\n"), "\n")
}

#' The Bayesian standardized difference test and tests for a deficit at the case's covariate values
#'
#' The Bayesian standardized difference test for the control population at the case's values of
#' one or more covariates (age, years of education): the controls' statistics of the two tests
#' are conditioned on the covariates by the regression of the tests on them, and the 100,000
#' draws come from the posterior of the conditioned parameters. The effect size is then Z-DCCC.
#' With \code{deficits = TRUE} the tests for a deficit on each test are run at the same values
#' (effect size Z-CCC), as \code{talvane-cli --deficits} runs them. \code{btd_cov} gives the
#' Bayesian tests for a deficit on X and on Y at those values alone.
#'
#' @param case_x,case_y The case's scores on tests X and Y.
#' @param case_covariates The case's value on each covariate, named: \code{c(age = 78)}.
#' @param controls_x,controls_y,covariates The controls' raw scores on X and Y and a data
#'   frame of their covariate scores (one column a covariate, named), read as
#'   \code{talvane-cli --controls FILE --x --y --covariate} reads a file of named columns.
#' @param means,sds,cor_mat,n Instead: the summary statistics of the variables, tests X and
#'   Y first and then the covariates (\code{means} named), their correlation matrix in the same
#'   order, and the sample's size, read as \code{talvane-cli --summary} reads a summary file.
#' @param deficits Also the tests for a deficit on each test.
#' @param worse_x,worse_y Which scores are the poor ones on each test.
#' @param prior,limits As for \code{\link{bsdt}}.
#' @return
#' An object of class \code{talvane_bsdt_cov} (and \code{talvane_result}) with the fields of
#' \code{talvane-cli --json} for the same analysis, among them \code{conditioned_on} and
#' \code{covariate_outside_range}, and \code{deficits} when asked for; \code{print()} shows the
#' report. \code{btd_cov} gives an object of class \code{talvane_btd_cov} with \code{x} and
#' \code{y}, each \code{worse} and the fields of \code{--deficits}' \code{bayesian} object, and
#' \code{conditioned_on} and \code{covariate_outside_range}; \code{print()} shows the two tests'
#' blocks of the report.
#' @examples
#' r <- matrix(c(1, 0.5, -0.4, 0.5, 1, -0.5, -0.4, -0.5, 1), 3)
#' x <- bsdt_cov(case_x = 35, case_y = 28, case_covariates = c(age = 80),
#'               means = c(memory = 50, speed = 30, age = 68), sds = c(10, 6, 9),
#'               cor_mat = r, n = 40)
#' x$conditioned_on
#' btd_cov(case_x = 35, case_y = 28, case_covariates = c(age = 80),
#'         means = c(memory = 50, speed = 30, age = 68), sds = c(10, 6, 9), cor_mat = r, n = 40)
#' @export
bsdt_cov <- function(case_x, case_y, case_covariates, controls_x = NULL, controls_y = NULL,
                     covariates = NULL, means = NULL, sds = NULL, cor_mat = NULL, n = NULL,
                     deficits = FALSE, worse_x = c("lower", "higher"),
                     worse_y = c("lower", "higher"), prior = c("standard", "calibrated"),
                     limits = c("two-sided", "one-sided-lower", "one-sided-upper")) {
  prior_named <- !missing(prior)
  prior <- match.arg(prior)
  limits <- match.arg(limits)
  worse_x <- match.arg(worse_x)
  worse_y <- match.arg(worse_y)
  values <- named_values(case_covariates, "case_covariates")
  raw <- !is.null(controls_x) || !is.null(controls_y) || !is.null(covariates)
  if (raw) {
    if (!is.null(means) || !is.null(sds) || !is.null(cor_mat) || !is.null(n))
      stop("give either the controls' raw scores (`controls_x`, `controls_y`, `covariates`) or ",
           "their summary statistics (`means`, `sds`, `cor_mat`, `n`), not both", call. = FALSE)
    if (!is.data.frame(covariates))
      stop("`covariates` must be a data frame of the controls' covariate scores", call. = FALSE)
    columns <- c(list(x = scores(controls_x, "controls_x"), y = scores(controls_y, "controls_y")),
                 lapply(covariates, function(column) scores(column, "covariates")))
    if (length(unique(lengths(columns))) != 1L)
      stop("`controls_x`, `controls_y` and `covariates` must hold the same controls",
           call. = FALSE)
    run <- function(plot) {
      core_call(.covariate_analysis(entry(case_x, "case_x"), entry(case_y, "case_y"),
                                    names(case_covariates), values, columns, NULL, NULL, "x",
                                    "y", prior, prior_named, limits, deficits, worse_x, worse_y,
                                    plot))
    }
  } else {
    text <- summary_text(means, sds, cor_mat)
    run <- function(plot) {
      core_call(.covariate_analysis(entry(case_x, "case_x"), entry(case_y, "case_y"),
                                    names(case_covariates), values, NULL, text, entry(n, "n"),
                                    names(means)[1], names(means)[2], prior, prior_named, limits,
                                    deficits, worse_x, worse_y, plot))
    }
  }
  talvane_result(run(FALSE), "talvane_bsdt_cov", replot = function() run(TRUE)$plot)
}

#' The abnormality of a case's profile
#'
#' How unusual the case's scores on several tests are, taken together: the squared Mahalanobis
#' distance of the case's scores from the controls' means, and three estimates of the percentage
#' of controls with a more unusual profile: Hotelling's T-squared test, the maximum-likelihood
#' chi-square plug-in, and the median estimator with its 95\% interval from the distance's
#' non-central F distribution.
#'
#' @param case_scores The case's score on each test, named by the test:
#'   \code{c(memory = 35, speed = 28)}; its names are the tests of the profile.
#' @param controls A data frame of the controls' raw scores, a column a test (other columns
#'   are not read), read as \code{talvane-cli profile --controls} reads a file of named
#'   columns.
#' @param means,sds,cor_mat,n Instead: the summary statistics of the variables (\code{means}
#'   named), their correlation matrix and the sample's size, read as
#'   \code{talvane-cli profile --summary} reads a summary file.
#' @return
#' An object of class \code{talvane_mtd} (and \code{talvane_result}) with the fields of
#' \code{talvane-cli profile --json}'s \code{profile} object (\code{z}, \code{mahalanobis_squared},
#' \code{hotelling_percent}, \code{median_percent}, \ldots); \code{print()} shows the report.
#' @examples
#' r <- matrix(c(1, 0.5, 0.5, 1), 2)
#' mtd(c(memory = 35, speed = 28), means = c(memory = 50, speed = 30), sds = c(10, 6),
#'     cor_mat = r, n = 40)
#' @export
mtd <- function(case_scores, controls = NULL, means = NULL, sds = NULL, cor_mat = NULL,
                n = NULL) {
  values <- named_values(case_scores, "case_scores")
  tests <- names(case_scores)
  if (!is.null(controls)) {
    if (!is.null(means) || !is.null(sds) || !is.null(cor_mat) || !is.null(n))
      stop("give either the controls' raw scores (`controls`) or their summary statistics ",
           "(`means`, `sds`, `cor_mat`, `n`), not both", call. = FALSE)
    if (!is.data.frame(controls))
      stop("`controls` must be a data frame of the controls' scores, a column a test",
           call. = FALSE)
    columns <- lapply(controls, function(column) scores(column, "controls"))
    core <- core_call(.profile_test(tests, values, columns, NULL, NULL))
  } else {
    core <- core_call(.profile_test(tests, values, NULL, summary_text(means, sds, cor_mat),
                                    entry(n, "n")))
  }
  talvane_result(core, "talvane_mtd")
}

#' @rdname bsdt_cov
#' @export
btd_cov <- function(case_x, case_y, case_covariates, controls_x = NULL, controls_y = NULL,
                    covariates = NULL, means = NULL, sds = NULL, cor_mat = NULL, n = NULL,
                    worse_x = c("lower", "higher"), worse_y = c("lower", "higher")) {
  worse_x <- match.arg(worse_x)
  worse_y <- match.arg(worse_y)
  full <- bsdt_cov(case_x, case_y, case_covariates, controls_x = controls_x,
                   controls_y = controls_y, covariates = covariates, means = means, sds = sds,
                   cor_mat = cor_mat, n = n, deficits = TRUE, worse_x = worse_x,
                   worse_y = worse_y)
  test <- function(name) c(list(worse = full$deficits[[name]]$worse),
                           full$deficits[[name]]$bayesian)
  fields <- list(x = test("x"), y = test("y"), conditioned_on = full$conditioned_on,
                 covariate_outside_range = full$covariate_outside_range,
                 version = full$version)
  prefix <- "^deficits\\.([xy])\\.bayesian\\."
  kept <- grepl(prefix, names(full$extended))
  extended <- full$extended[kept]
  names(extended) <- sub(prefix, "\\1.", names(extended))
  blocks <- attr(full, "blocks")
  structure(c(fields, list(extended = extended, report = c(blocks$bayesian_x, blocks$bayesian_y))),
            class = c("talvane_btd_cov", "talvane_result"))
}
