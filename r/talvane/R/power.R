# The power of a test over control sample sizes, as talvane-cli power computes it: a closed
# form (the non-central t) for the t test for a deficit and the unstandardized difference test,
# simulated studies for the others. print() shows talvane-cli power's table, plot() the curve.

# The sizes: one "FIRST:LAST:STEP" text, or sizes, each read as talvane-cli reads --n.
power_sizes <- function(n) {
  if (is.null(n))
    stop("`n` is missing", call. = FALSE)
  if (is.character(n) && length(n) == 1L)
    return(list(n))
  if (!is.numeric(n) || length(n) == 0L)
    stop("`n` must be sizes, or one \"FIRST:LAST:STEP\" text", call. = FALSE)
  if (length(n) > 1000L)
    stop("`n` holds at most 1000 sizes (", length(n), " given)", call. = FALSE)
  if (length(n) > 1L && (anyNA(n) || any(diff(n) <= 0)))
    stop("`n` must be increasing sizes", call. = FALSE)
  as.list(as.double(n))
}

# A choice's value: one number or text; NULL stays NULL.
power_choice <- function(value, name) {
  if (is.null(value)) return(NULL)
  entry(value, name)
}

#' The power of a test over control sample sizes
#'
#' The probability that a test finds the case's difference from the controls (p below
#' \code{alpha}) at each control sample size, as \code{talvane-cli power} computes it: from the
#' non-central t for the t test for a deficit and the unstandardized difference test, by
#' simulated studies for the others (each study draws the controls and the case from the
#' hypothesised populations and runs the test as an analysis would, from fixed seeds, so that a
#' curve has the same digits on every run).
#'
#' @param test The test, by \code{talvane-cli power}'s name for it.
#' @param mean_x,sd_x,mean_y,sd_y,r The control population's means, standard deviations
#'   and (for the difference tests) correlation, read as the program reads what a user types.
#' @param case_x,case_y The case population's scores (the case varies around them with the
#'   controls' spread). The tests for a deficit take X alone.
#' @param n The control sample sizes: increasing whole numbers, or one
#'   \code{"FIRST:LAST:STEP"} text as \code{talvane-cli power --n} takes it.
#' @param alpha The significance level.
#' @param two_tailed The t test for a deficit only: both tails, \code{alpha}/2 each.
#' @param higher_is_worse The tests for a deficit: higher scores are the poor ones.
#' @param target_power The closed forms: the power whose smallest n the table gives.
#' @param step The closed forms: the least gain in power a control is worth.
#' @param studies,iterations,seed The simulated tests: the studies a point, each test's
#'   draws, and the seed (a closed form refuses them when given).
#' @param jobs The simulated tests: the threads the studies run on (\code{NULL}: every CPU
#'   this process may use). The results do not depend on it.
#' @param x A \code{talvane_power} object.
#' @param row.names,optional,... Passed on, or unused.
#' @details
#' A simulated curve looks for R's interrupt between studies: an interrupt stops the studies and
#' returns to R with nothing computed.
#' @return
#' An object of class \code{talvane_power}: \code{test}, \code{title}, \code{simulated},
#' \code{points} (a data frame of \code{n} and \code{power}, and for a simulated test each
#' point's \code{studies}, \code{significant} and \code{failed} studies, the Monte Carlo
#' \code{standard_error} and the 95\% interval \code{lower} to \code{upper}) and \code{report},
#' the lines of \code{talvane-cli power}'s table, which \code{print()} shows. \code{plot()} draws
#' power against n (0 to 1) with the 0.80 line dashed and, for a simulated test, the band of the
#' points' 95\% intervals. A refused input is an error of class \code{talvane_error} with the
#' program's message.
#' @examples
#' curve <- power_curve("deficit", mean_x = 60, sd_x = 7, case_x = 40, n = "5:30:5",
#'                      target_power = 0.8)
#' curve
#' curve$points
#' plot(curve)
#' \donttest{
#' power_curve("bayesian-deficit", mean_x = 60, sd_x = 7, case_x = 45, n = c(5, 15),
#'             studies = 100, iterations = 5000)
#' }
#' @export
power_curve <- function(test = c("deficit", "bayesian-deficit", "unstandardized",
                                 "revised-standardized", "bayesian-standardized",
                                 "bayesian-unstandardized"), mean_x, sd_x, case_x, mean_y, sd_y, case_y, r, n,
                        alpha = 0.05, two_tailed = FALSE, higher_is_worse = FALSE,
                        target_power = NULL, step = 0.005, studies = 1000,
                        iterations = 100000, seed = 1, jobs = NULL) {
  test <- match.arg(test)
  two <- !(test %in% c("deficit", "bayesian-deficit"))
  args <- given_args(environment(), c("mean_x", "sd_x", "mean_y", "sd_y", "r", "case_x",
                                      "case_y"))
  needed <- c("mean_x", "sd_x", "case_x", if (two) c("mean_y", "sd_y", "r", "case_y"))
  for (name in needed) {
    if (is.null(args[[name]]))
      stop("`", name, "` is missing", call. = FALSE)
  }
  if (!two) {
    extra <- intersect(c("mean_y", "sd_y", "r", "case_y"), names(args))
    if (length(extra) > 0L)
      stop(paste0("`", extra, "`", collapse = ", "), " ",
           if (length(extra) == 1L) "is" else "are", " for the difference tests", call. = FALSE)
  }
  flag <- function(value, name) {
    if (!is.logical(value) || length(value) != 1L || is.na(value))
      stop("`", name, "` must be TRUE or FALSE", call. = FALSE)
    value
  }
  if (!is.null(jobs) && (!is.numeric(jobs) || length(jobs) != 1L || is.na(jobs) || jobs < 1 ||
                         jobs != round(jobs)))
    stop("`jobs` must be a whole number of threads of at least 1", call. = FALSE)
  # The eight entries in worksheet order; n's place is taken by the sizes.
  entries <- lapply(c("mean_x", "sd_x", "mean_y", "sd_y", "r", "n", "case_x", "case_y"),
                    function(name) if (is.null(args[[name]])) NULL else entry(args[[name]], name))
  choices <- list(alpha = entry(alpha, "alpha"),
                  target_power = power_choice(target_power, "target_power"),
                  step = entry(step, "step"), studies = entry(studies, "studies"),
                  iterations = entry(iterations, "iterations"), seed = entry(seed, "seed"))
  core <- core_call(.power_curve(test, entries, power_sizes(if (missing(n)) NULL else n), choices,
                                 flag(two_tailed, "two_tailed"),
                                 flag(higher_is_worse, "higher_is_worse"), !missing(studies),
                                 !missing(iterations), !missing(seed),
                                 if (is.null(jobs)) 0L else as.integer(jobs)))
  structure(list(test = core$test, title = core$title, simulated = core$simulated,
                 points = as.data.frame(core$points), report = core$report),
            class = "talvane_power")
}

#' @rdname power_curve
#' @export
format.talvane_power <- function(x, ...) {
  x$report
}

#' @rdname power_curve
#' @export
print.talvane_power <- function(x, ...) {
  writeLines(format(x, ...))
  invisible(x)
}

#' @rdname power_curve
#' @export
as.data.frame.talvane_power <- function(x, row.names = NULL, optional = FALSE, ...) {
  points <- x$points
  if (!is.null(row.names)) row.names(points) <- row.names
  points
}

# The curve: power against n over 0 to 1, the 0.80 line dashed, and for simulated points the
# band of their 95% intervals.
#' @rdname power_curve
#' @export
plot.talvane_power <- function(x, ...) {
  p <- x$points
  graphics::plot(p$n, p$power, type = "n", xlim = range(p$n), ylim = c(0, 1),
                 xlab = "n (control sample size)", ylab = "power", main = x$title, ...)
  if (x$simulated)
    graphics::polygon(c(p$n, rev(p$n)), c(p$lower, rev(p$upper)), col = "grey85",
                      border = NA)
  graphics::abline(h = 0.8, lty = 2)
  graphics::lines(p$n, p$power, type = if (nrow(p) > 1L) "o" else "p", pch = 20)
  invisible(x)
}
