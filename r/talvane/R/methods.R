# The methods of every result: print() shows the program's report text, format() gives its
# lines, as.data.frame() one row of the results' numbers, flags and codes.

#' The report, the table and the plot of a result
#'
#' \code{format()} gives the lines of the program's report of a result, \code{print()} shows
#' them, and \code{as.data.frame()} gives the result's numbers, flags and codes as one row:
#' nested fields under their names joined by "_" (\code{controls_mean_x}), vectors by position
#' (\code{seeds_1}); the report, the exact texts and the summary's sentences are left out.
#' For the difference tests (\code{bsdt}, \code{budt}, \code{bsdt_cov}) \code{plot()} draws the
#' program's two panels: where the case stands (the distribution of a control's difference on the
#' effect-size scale, the case's line, the tail beyond it shaded and the effect size's interval as
#' a band) and how sure the analysis is (the histogram of the draws' percentages, with the point
#' estimate and the limits marked).
#'
#' @param x A result of one of the package's tests.
#' @param row.names,optional As for \code{\link{as.data.frame}}.
#' @param ... Not used, but by \code{plot()}: passed to the left panel's \code{plot()}.
#' @return
#' The report's lines; \code{x}, invisibly (\code{print()}, \code{plot()}); a data frame
#' of one row.
#' @examples
#' x <- udt(case_x = 33, case_y = 15, mean_x = 60, sd_x = 7, mean_y = 24, sd_y = 4.8,
#'          r = 0.68, n = 20)
#' format(x)
#' as.data.frame(x)
#' plot(bsdt(case_x = 95, case_y = 40, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10,
#'           r = 0.6, n = 30))
#' @export
format.talvane_result <- function(x, ...) {
  x$report
}

#' @rdname format.talvane_result
#' @export
print.talvane_result <- function(x, ...) {
  writeLines(format(x, ...))
  invisible(x)
}

# The results as a named list of single values: nested fields under their names joined by
# "_" (deficits_x_frequentist_t), vectors and unnamed lists by position (seeds_1,
# conditioned_on_1_name); the report, the exact texts and the summary's sentences left out.
flat_fields <- function(x, prefix = "") {
  out <- list()
  keys <- if (is.null(names(x))) seq_along(x) else names(x)
  for (name in keys) {
    value <- x[[name]]
    full <- paste0(prefix, name)
    if (is.list(value)) {
      out <- c(out, flat_fields(value, paste0(full, "_")))
    } else if (length(value) == 1L) {
      out[[full]] <- value
    } else if (is.numeric(value)) {
      for (i in seq_along(value))
        out[[paste0(full, "_", i)]] <- value[[i]]
    }
  }
  out
}

#' @rdname format.talvane_result
#' @export
as.data.frame.talvane_result <- function(x, row.names = NULL, optional = FALSE, ...) {
  fields <- unclass(x)
  fields$report <- NULL
  fields$extended <- NULL
  fields$summary <- NULL
  as.data.frame(flat_fields(fields), row.names = row.names, optional = optional,
                stringsAsFactors = FALSE)
}
