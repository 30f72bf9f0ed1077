# How many low scores are normal in a battery of tests, as talvane-cli battery computes them:
# exact for independent or equally correlated tests, by Monte Carlo otherwise. print() shows
# talvane-cli battery's table.

# Names of tests: NULL, or a character vector without NA.
battery_names <- function(value, name) {
  if (is.null(value)) return(character(0))
  if (!is.character(value) || anyNA(value))
    stop("`", name, "` must be the tests' names, a character vector", call. = FALSE)
  value
}

#' How many low scores are normal in a battery of tests
#'
#' For a battery of correlated tests, the percentage of the healthy population with at least j
#' low scores, for j = 0 to the number of tests, and how common the case's number of low scores
#' is, as \code{talvane-cli battery} computes them. A score is low at or below the cutoff, the
#' same on every test. Independent tests (every correlation 0) are computed exactly by the
#' binomial distribution, and tests whose every pair has the same correlation (not below 0)
#' exactly by the integral over the tests' common factor. Any other correlations are computed by
#' a Monte Carlo of the tests' multivariate normal, from a seed, in blocks of draws that give the
#' same counts on any number of threads, each percentage with its standard error. The norms are
#' taken as the population: no sample size enters these base rates.
#'
#' @param summary A summary file's path (as \code{talvane-cli battery --summary}): the tests'
#'   correlations and, for \code{case}, their means and SDs. A leading \code{~} is expanded;
#'   the report and the messages name the file so.
#' @param tests With \code{summary}: the file's variables that are the battery's tests, a
#'   character vector.
#' @param tests_count,mean_correlation Instead of a summary file: the number of tests (1 to
#'   100) and their mean correlation (from 0 up to, not including, 1), taken as the correlation
#'   of every pair.
#' @param cutoff_percentile The cutoff as a percentile between 0 and 100; 5 when no cutoff is
#'   given.
#' @param cutoff_z Or the cutoff as a z score.
#' @param cutoff_score,scale_mean,scale_sd Or the cutoff as a score on a whole-number scale
#'   of that mean and SD: low at or below \code{cutoff_score}, with the half-point continuity
#'   correction (z = (S + 0.5 - M)/SD).
#' @param higher_is_worse The tests (of \code{tests}) on which high scores are the poor ones.
#' @param case The case's score on every test, named by the test:
#'   \code{c(recall = 34, naming = 36)}; its z comes from the summary file's mean and SD, in
#'   the test's poor direction.
#' @param case_low Or the case's number of low scores.
#' @param iterations,seed The Monte Carlo's draws (1000000 when not given, at most 100000000)
#'   and its seed (1 to 1000000000; 1 when not given). The exact forms refuse them.
#' @param jobs The Monte Carlo: the threads its blocks of draws run on (\code{NULL}: every CPU
#'   this process may use). The results do not depend on it.
#' @param x A \code{talvane_battery} object.
#' @param row.names,optional,... Passed on, or unused.
#' @details
#' Every number is read as \code{talvane-cli battery} reads the option's text (the shortest
#' decimal text that reads back to the R double), and a refused input is an error with the
#' program's message, which names the option it came from (\code{--tests-count} for
#' \code{tests_count}). A Monte Carlo looks for R's interrupt between blocks of draws: an
#' interrupt stops it and returns to R with nothing computed.
#' @return
#' An object of class \code{talvane_battery}, with the fields of
#' \code{talvane-cli battery --json}'s \code{battery} object: \code{tests} (\code{NULL}
#' with \code{tests_count}), \code{tests_count}, \code{mean_correlation}, \code{cutoff_z},
#' \code{cutoff_percentile}, \code{cutoff_score}, \code{scale_mean}, \code{scale_sd},
#' \code{percent_low_each_test}, \code{higher_is_worse} (a character vector, empty when none),
#' \code{method} (\code{"binomial"}, \code{"equal-correlation"} or \code{"monte-carlo"}),
#' \code{draws} and \code{seed}, \code{rates} (a data frame: for each number of
#' \code{low_scores} from 0, \code{percent_at_least} and the Monte Carlo's
#' \code{standard_error}) and \code{case} (a list: \code{low_scores}, \code{low_tests} when
#' the case's scores were given, else \code{NULL}, \code{percent_at_least} and
#' \code{standard_error}; \code{NULL} without a case); and \code{report}, the lines of
#' \code{talvane-cli battery}'s table, which \code{print()} shows. A number the JSON gives as
#' null (a cutoff not given, the exact forms' \code{draws}, \code{seed} and standard errors) is
#' \code{NA}. \code{as.data.frame()} gives the rates.
#' @examples
#' x <- battery(tests_count = 10, mean_correlation = 0.3, case_low = 2)
#' x
#' x$case$percent_at_least
#' as.data.frame(x)
#' battery(tests_count = 6, mean_correlation = 0, cutoff_score = 7, scale_mean = 10,
#'         scale_sd = 3)$rates
#' @export
battery <- function(summary = NULL, tests = NULL, tests_count = NULL, mean_correlation = NULL,
                    cutoff_percentile = NULL, cutoff_z = NULL, cutoff_score = NULL,
                    scale_mean = NULL, scale_sd = NULL, higher_is_worse = NULL, case = NULL,
                    case_low = NULL, iterations = NULL, seed = NULL, jobs = NULL) {
  if (!is.null(summary)) {
    if (!is.character(summary) || length(summary) != 1L || is.na(summary))
      stop("`summary` must be a summary file's path", call. = FALSE)
    summary <- path.expand(summary)
  }
  options <- list()
  for (name in c("tests_count", "mean_correlation", "cutoff_percentile", "cutoff_z",
                 "cutoff_score", "scale_mean", "scale_sd", "case_low", "iterations", "seed")) {
    value <- get(name)
    options[name] <- list(if (is.null(value)) NULL else entry(value, name))
  }
  scores <- list()
  if (!is.null(case)) {
    if (length(case) == 0L || is.null(names(case)) || anyNA(names(case)) ||
        any(names(case) == ""))
      stop("`case` must name each test's score, as c(recall = 34)", call. = FALSE)
    scores <- lapply(seq_along(case), function(i) entry(case[[i]], paste0("case[", i, "]")))
    names(scores) <- names(case)
  }
  if (is.null(jobs)) {
    jobs <- 0L
  } else if (!is.numeric(jobs) || length(jobs) != 1L || is.na(jobs) || jobs < 1 ||
             jobs > 4096 || jobs != round(jobs)) {
    stop("`jobs` must be a whole number from 1 to 4096", call. = FALSE)
  }
  core <- core_call(.battery(summary, battery_names(tests, "tests"), options,
                             battery_names(higher_is_worse, "higher_is_worse"), scores,
                             as.integer(jobs)))
  core$rates <- as.data.frame(core$rates)
  structure(core, class = "talvane_battery")
}

#' @rdname battery
#' @export
format.talvane_battery <- function(x, ...) {
  x$report
}

#' @rdname battery
#' @export
print.talvane_battery <- function(x, ...) {
  writeLines(format(x, ...))
  invisible(x)
}

#' @rdname battery
#' @export
as.data.frame.talvane_battery <- function(x, row.names = NULL, optional = FALSE, ...) {
  rates <- x$rates
  if (!is.null(row.names)) row.names(rates) <- row.names
  rates
}
