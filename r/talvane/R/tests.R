# The tests of one case. Each reads its inputs as Talvane's worksheet and talvane-cli read
# them: a number given as a double reaches the program as the shortest decimal text that reads
# back to it, a string as it is typed; raw scores are read as a file of raw scores is.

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

td <- function(case_x, mean_x, sd_x, n, controls_x = NULL, worse = c("lower", "higher")) {
  worse <- match.arg(worse)
  deficit_test("frequentist", environment(), worse)
}

btd <- function(case_x, mean_x, sd_x, n, controls_x = NULL, worse = c("lower", "higher")) {
  worse <- match.arg(worse)
  deficit_test("bayesian", environment(), worse)
}

frequentist_difference <- function(which, args) {
  inputs <- two_test_inputs(args)
  core <- core_call(.frequentist_difference(inputs$entries, inputs$x, inputs$y, which))
  talvane_result(core, paste0("talvane_", if (which == "revised") "rsdt" else "udt"))
}

rsdt <- function(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
                 controls_x = NULL, controls_y = NULL) {
  frequentist_difference("revised", given_args(environment(), two_test_names))
}

udt <- function(case_x, case_y, mean_x, sd_x, mean_y, sd_y, r, n,
                controls_x = NULL, controls_y = NULL) {
  frequentist_difference("unstandardized", given_args(environment(), two_test_names))
}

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
