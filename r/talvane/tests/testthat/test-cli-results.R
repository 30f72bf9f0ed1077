# Every number, text and refusal of the package's functions against talvane-cli's for the
# same inputs: the README's examples, the golden table's analyses of summary statistics, raw
# scores, the tests for a deficit, the frequentist difference tests, the dissociation summary,
# power curves, batches and the base rates of low scores in a battery. fixtures/cli_results.tsv holds talvane-cli --json's output for each case, written
# by scripts/r-fixtures.py (see there for its form). Doubles are compared by their texts with
# 17 significant digits, extended values by their exact texts, as talvane-cli prints them.

read_fixture <- function() {
  lines <- readLines(test_path("fixtures", "cli_results.tsv"), encoding = "UTF-8")
  cases <- list()
  for (line in lines) {
    cells <- strsplit(line, "\t", fixed = TRUE)[[1]]
    name <- cells[2]
    switch(cells[1],
      case = cases[[name]] <- list(fun = cells[3], args = cells[4], fields = list(),
                                   report = character(0), error = NULL),
      field = cases[[name]]$fields[[cells[3]]] <- list(kind = cells[4],
                                                       text = paste(cells[-(1:4)], collapse = "\t")),
      report = cases[[name]]$report <- c(cases[[name]]$report,
                                         paste(cells[-(1:2)], collapse = "\t")),
      error = cases[[name]]$error <- gsub("\\n", "\n", cells[3], fixed = TRUE),
      csv = cases[[name]]$csv <- c(cases[[name]]$csv, paste(cells[-(1:2)], collapse = "\t")))
  }
  cases
}

cases <- read_fixture()

call_case <- function(case) {
  eval(parse(text = paste0(case$fun, "(", case$args, ")")), envir = asNamespace("talvane"))
}

# The result's fields by their JSON paths ("controls.mean_x", "seeds.1"), as single values.
result_paths <- function(x, prefix = "") {
  out <- list()
  keys <- if (is.null(names(x))) seq_along(x) else names(x)
  for (name in keys) {
    value <- x[[name]]
    path <- paste0(prefix, name)
    if (is.list(value)) {
      out <- c(out, result_paths(value, paste0(path, ".")))
    } else if (length(value) == 1L) {
      out[[path]] <- value
    } else {
      for (i in seq_along(value)) out[[paste0(path, ".", i)]] <- value[[i]]
    }
  }
  out
}

# A value's text as talvane-cli writes it: the exact text of an extended value, 17 significant
# digits for a double, the whole number of an integer.
value_text <- function(value, path, extended) {
  if (path %in% names(extended)) return(extended[[path]])
  if (is.logical(value)) return(if (is.na(value)) "null" else tolower(as.character(value)))
  if (is.integer(value)) return(as.character(value))
  if (is.double(value)) return(sprintf("%.17g", value))
  value
}

test_that("every case's fields, names and texts are talvane-cli's", {
  analyses <- Filter(function(case) {
    is.null(case$error) && !case$fun %in% c("power_curve", "batch", "battery")
  }, cases)
  expect_gte(length(analyses), 30)
  for (name in names(analyses)) {
    case <- analyses[[name]]
    result <- call_case(case)
    fields <- unclass(result)
    extended <- fields$extended
    fields$extended <- NULL
    fields$report <- NULL
    got <- result_paths(fields)
    expect_setequal(names(got), names(case$fields))
    for (path in intersect(names(got), names(case$fields))) {
      expected <- case$fields[[path]]
      expect_identical(value_text(got[[path]], path, extended), expected$text,
                       label = paste(name, path))
    }
    # Only the fields talvane-cli writes as extended values carry an exact text.
    extended_paths <- names(extended)
    expect_true(all(extended_paths %in% names(case$fields)), label = name)
  }
})

test_that("print() shows talvane-cli's report, or the test's block of it", {
  for (name in names(cases)) {
    case <- cases[[name]]
    if (!is.null(case$error) || case$fun == "batch") next
    result <- call_case(case)
    expect_identical(format(result), case$report, label = name)
    expect_identical(capture.output(print(result)), case$report, label = name)
  }
})

test_that("refused inputs raise the program's messages", {
  refusals <- Filter(function(case) !is.null(case$error), cases)
  expect_gt(length(refusals), 5)
  for (name in names(refusals)) {
    case <- refusals[[name]]
    err <- tryCatch(call_case(case), error = function(e) e)
    expect_s3_class(err, "talvane_error")
    expect_null(conditionCall(err))
    expect_identical(conditionMessage(err), case$error, label = name)
  }
})

test_that("a power curve's points are talvane-cli power's, a column each", {
  curves <- Filter(function(case) is.null(case$error) && case$fun == "power_curve", cases)
  expect_gte(length(curves), 4)
  simulated <- 0
  for (name in names(curves)) {
    case <- curves[[name]]
    result <- call_case(case)
    expect_s3_class(result, "talvane_power")
    points <- as.data.frame(result)
    expected <- case$fields
    expect_identical(nrow(points) * ncol(points), length(expected), label = name)
    for (i in seq_len(nrow(points))) {
      for (column in names(points)) {
        path <- paste0("points.", i, ".", column)
        expect_identical(value_text(points[[column]][[i]], path, character(0)),
                         expected[[path]]$text, label = paste(name, path))
      }
    }
    if (result$simulated) {
      simulated <- simulated + 1
      expect_true(all(points$lower <= points$power & points$power <= points$upper), label = name)
    }
  }
  expect_gte(simulated, 1)
})

# A column's cells as talvane-cli batch writes them: the exact texts of extended values, 17
# significant digits for doubles, true and false, and NA as an empty cell.
batch_texts <- function(values, texts) {
  out <- if (!is.null(texts)) texts
         else if (is.logical(values)) tolower(as.character(values))
         else if (is.double(values)) sprintf("%.17g", values)
         else values
  out[is.na(values)] <- ""
  out
}

test_that("a batch's columns and cells are talvane-cli batch's", {
  batches <- Filter(function(case) is.null(case$error) && case$fun == "batch", cases)
  expect_gte(length(batches), 5)
  failed_rows <- 0
  for (name in names(batches)) {
    case <- batches[[name]]
    result <- call_case(case)
    expected <- utils::read.csv(text = case$csv, colClasses = "character", check.names = FALSE,
                                na.strings = character(0))
    expect_identical(names(result), names(expected), label = name)
    expect_identical(nrow(result), nrow(expected), label = name)
    given <- eval(parse(text = paste0("list(", case$args, ")")))$cases
    extended <- attr(result, "extended")
    for (column in names(expected)) {
      if (column %in% names(given) && column != "id") {
        # The cases' own columns come back as they were given.
        expect_identical(result[[column]], given[[column]], label = paste(name, column))
      } else {
        expect_identical(batch_texts(result[[column]], extended[[column]]), expected[[column]],
                         label = paste(name, column))
      }
    }
    expect_setequal(names(extended), intersect(c("p_value", "point_estimate",
                                                 grep("bayes_(p_one_tailed|percent_below)$", names(result),
                                                      value = TRUE)), names(result)))
    failed_rows <- failed_rows + sum(!is.na(result$error))
  }
  # The fixture's refused rows (a score, a test, some controls, a covariate) are among them.
  expect_gte(failed_rows, 4)
})

test_that("a batch gives the same rows on one thread and on several, and its single analyses'", {
  cases <- data.frame(id = c("a", "b", "c"), case_x = c(95, 70, 110), case_y = c(40, 52, 30))
  one <- batch(cases, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10, r = 0.6, n = 30,
               jobs = 1)
  three <- batch(cases, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10, r = 0.6, n = 30,
                 jobs = 3)
  expect_identical(one, three)
  for (i in seq_len(nrow(cases))) {
    single <- bsdt(case_x = cases$case_x[i], case_y = cases$case_y[i], mean_x = 100, sd_x = 15,
                   mean_y = 50, sd_y = 10, r = 0.6, n = 30)
    expect_identical(one$p_value[i], single$p_value)
    expect_identical(attr(one, "extended")$point_estimate[i], single$extended[["point_estimate"]])
  }
})

# A battery's fields by their JSON paths, as talvane-cli battery --json writes them: the
# rates' rows (rates.1.low_scores), the names' lists by position (tests.1), an empty list as
# [], NULL and NA as null, with each value's kind.
battery_fields <- function(x) {
  lists <- c("tests", "higher_is_worse", "case.low_tests")
  out <- list()
  add <- function(path, value) {
    if (is.null(value)) {
      out[[path]] <<- list(kind = "null", text = "null")
    } else if (is.data.frame(value)) {
      for (i in seq_len(nrow(value)))
        for (column in names(value)) add(paste0(path, ".", i, ".", column), value[[column]][[i]])
    } else if (is.list(value)) {
      for (name in names(value)) add(paste0(path, ".", name), value[[name]])
    } else if (path %in% lists) {
      if (length(value) == 0L) out[[path]] <<- list(kind = "list", text = "[]")
      for (i in seq_along(value)) add(paste0(path, ".", i), value[[i]])
    } else {
      stopifnot(length(value) == 1L)
      out[[path]] <<- if (is.na(value)) list(kind = "null", text = "null")
                      else if (is.character(value)) list(kind = "string", text = value)
                      else list(kind = "number", text = value_text(value, path, character(0)))
    }
  }
  for (name in setdiff(names(x), "report")) add(name, x[[name]])
  out
}

test_that("a battery's fields, in the JSON's order, are talvane-cli battery's", {
  batteries <- Filter(function(case) is.null(case$error) && case$fun == "battery", cases)
  expect_gte(length(batteries), 5)
  methods <- character(0)
  for (name in names(batteries)) {
    case <- batteries[[name]]
    result <- call_case(case)
    expect_s3_class(result, "talvane_battery")
    got <- battery_fields(unclass(result))
    expect_identical(names(got), names(case$fields), label = name)
    for (path in intersect(names(got), names(case$fields))) {
      expect_identical(got[[path]], case$fields[[path]], label = paste(name, path))
    }
    # The counts are R's whole numbers, the rates a data frame of one row for each count.
    expect_type(result$tests_count, "integer")
    expect_type(result$rates$low_scores, "integer")
    expect_identical(as.data.frame(result), result$rates)
    expect_identical(result$rates$low_scores, 0:result$tests_count)
    methods <- c(methods, result$method)
  }
  expect_setequal(methods, c("binomial", "equal-correlation", "monte-carlo"))
})
