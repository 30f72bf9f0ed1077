# battery()'s own checks of its arguments, how R's values reach the program, and the Monte
# Carlo's threads. Its fields, tables and the program's refusals are held to talvane-cli
# battery's in test-cli-results.R.

summary_file <- test_path("fixtures", "battery.csv")
tests <- c("recall", "recognition", "naming", "fluency", "trails")

test_that("battery() refuses arguments the program cannot take, saying what is wrong", {
  counted <- list(tests_count = 5, mean_correlation = 0.3)
  refused <- list(
    list(list(summary = c("a.csv", "b.csv")), "`summary` must be a summary file's path"),
    list(list(summary = NA_character_), "`summary` must be a summary file's path"),
    list(list(summary = summary_file, tests = 1:3), "`tests` must be the tests' names"),
    list(list(summary = summary_file, tests = c("recall", NA)), "`tests` must be the tests' names"),
    list(list(summary = summary_file, tests = tests, higher_is_worse = TRUE),
         "`higher_is_worse` must be the tests' names"),
    list(c(counted, list(cutoff_z = c(-1, -2))), "`cutoff_z` must be a single number"),
    list(c(counted, cutoff_percentile = TRUE), "`cutoff_percentile` must be a single number"),
    list(list(tests_count = list(5), mean_correlation = 0.3),
         "`tests_count` must be a single number"),
    list(list(summary = summary_file, tests = tests, case = c(34, 45, 36, 48, 88)),
         "`case` must name each test's score, as c(recall = 34)"),
    list(list(summary = summary_file, tests = tests, case = c(recall = 34, 45)),
         "`case` must name each test's score"),
    list(list(summary = summary_file, tests = tests, case = numeric(0)),
         "`case` must name each test's score"),
    list(list(summary = summary_file, tests = tests, case = list(recall = c(34, 35))),
         "`case[1]` must be a single number"),
    list(c(counted, jobs = 0), "`jobs` must be a whole number from 1 to 4096"),
    list(c(counted, jobs = 2.5), "`jobs` must be a whole number from 1 to 4096"))
  for (case in refused) {
    err <- tryCatch(do.call(battery, case[[1]]), error = identity)
    expect_s3_class(err, "error")
    expect_false(inherits(err, "talvane_error"), label = case[[2]])
    expect_match(conditionMessage(err), case[[2]], fixed = TRUE)
  }
})

test_that("numbers and names reach the program as the texts talvane-cli would be given", {
  # A number is read as its shortest decimal text, a string as it is: the same battery either
  # way, and the program's refusal quotes the text it was given.
  given <- list(
    list(list(tests_count = 10, mean_correlation = 0.3, cutoff_score = 7, scale_mean = 10,
              scale_sd = 3, case_low = 2),
         list(tests_count = "10", mean_correlation = "0.3", cutoff_score = "7",
              scale_mean = "10", scale_sd = "3", case_low = "2")),
    list(list(summary = summary_file, tests = tests, higher_is_worse = "trails",
              case = c(recall = 34, recognition = 45, naming = 36, fluency = 48, trails = 88),
              iterations = 1e4, seed = 3),
         list(summary = summary_file, tests = tests, higher_is_worse = "trails",
              case = list(trails = "88", recall = 34, naming = "36", recognition = 45,
                          fluency = 48),
              iterations = "10000", seed = "3")))
  for (pair in given) {
    expect_identical(do.call(battery, pair[[1]]), do.call(battery, pair[[2]]))
  }
  refusals <- list(
    list(list(tests_count = 1e3, mean_correlation = 0.3), "--tests-count 1000: "),
    list(list(tests_count = 4, mean_correlation = 0.3, case_low = 1 / 3),
         "--case-low 0.3333333333333333: "),
    list(list(tests_count = 4, mean_correlation = 0.3, case_low = 2.5), "--case-low 2.5: "),
    list(list(tests_count = 4, mean_correlation = "r"), "--mean-correlation r: not a number"),
    list(list(tests_count = 4, mean_correlation = NA), "--mean-correlation : not a number"),
    list(list(summary = summary_file, tests = tests, iterations = 2e8), "--iterations 200000000: "),
    list(list(summary = summary_file, tests = c("recall", "naming"),
              case = c(recall = 34, naming = "x")),
         "--case x: not a number"))
  for (case in refusals) {
    err <- tryCatch(do.call(battery, case[[1]]), error = identity)
    expect_s3_class(err, "talvane_error")
    expect_true(startsWith(conditionMessage(err), case[[2]]),
                label = paste(conditionMessage(err), "starts with", case[[2]]))
  }
})

test_that("the Monte Carlo gives the same rates on one thread and on several", {
  run <- function(jobs) {
    battery(summary = summary_file, tests = tests, higher_is_worse = "trails",
            cutoff_z = -1.5, iterations = 25000, seed = 11, jobs = jobs)
  }
  one <- run(1)
  expect_identical(one$method, "monte-carlo")
  expect_identical(run(3), one)
  expect_identical(run(NULL), one)
  # At least none low for everyone, then fewer with each count; each with a standard error.
  expect_identical(one$rates$percent_at_least[1], 100)
  expect_true(all(diff(one$rates$percent_at_least) <= 0))
  expect_true(all(one$rates$standard_error[-1] > 0))
})

test_that("a summary file's equally correlated tests are computed exactly, as K tests are", {
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  writeLines(c("variable,mean,sd,a,b,c,d",
               "a,50,10,1,0.4,0.4,0.4", "b,100,15,0.4,1,0.4,0.4",
               "c,10,3,0.4,0.4,1,0.4", "d,30,5,0.4,0.4,0.4,1"), file)
  named <- battery(summary = file, tests = c("a", "b", "c", "d"), cutoff_percentile = 10,
                   case = c(a = 36, b = 80, c = 6.1, d = 30))
  counted <- battery(tests_count = 4, mean_correlation = 0.4, cutoff_percentile = 10,
                     case_low = 2)
  expect_identical(named$method, "equal-correlation")
  expect_identical(named$rates, counted$rates)
  # a (z -1.4), b (-1.33) and c (-1.3) are at or below z = -1.28; d (0) is not.
  expect_identical(named$case$low_tests, c("a", "b", "c"))
  expect_identical(named$case$low_scores, 3L)
  expect_identical(named$case$percent_at_least, counted$rates$percent_at_least[4])
  expect_identical(named$draws, NA_integer_)
  expect_true(is.na(named$case$standard_error))
  expect_null(counted$case$low_tests)
  # The report says where the correlations came from and which tests were low.
  expect_true(any(grepl(paste0("from the summary file ", file), format(named), fixed = TRUE)))
  expect_true(" The case has 3 low scores of 4 (a, b, c)." %in% format(named))
})

test_that("as.data.frame() gives the rates, with the row names asked for", {
  x <- battery(tests_count = 3, mean_correlation = 0)
  rates <- as.data.frame(x, row.names = c("none", "one", "two", "three"))
  expect_identical(row.names(rates), c("none", "one", "two", "three"))
  expect_identical(rates$percent_at_least, x$rates$percent_at_least)
  expect_null(x$case)
  expect_identical(x$method, "binomial")
})
