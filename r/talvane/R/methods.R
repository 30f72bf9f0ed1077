# The methods of every result: print() shows the program's report text, format() gives its
# lines, as.data.frame() one row of the results' numbers, flags and codes.

format.talvane_result <- function(x, ...) {
  x$report
}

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

as.data.frame.talvane_result <- function(x, row.names = NULL, optional = FALSE, ...) {
  fields <- unclass(x)
  fields$report <- NULL
  fields$extended <- NULL
  fields$summary <- NULL
  as.data.frame(flat_fields(fields), row.names = row.names, optional = optional,
                stringsAsFactors = FALSE)
}
