# power_curve()'s own checks of its arguments, sizes given as a vector, and its plot. Its
# points, tables and the program's refusals are held to talvane-cli power's in
# test-cli-results.R.

deficit <- list(test = "deficit", mean_x = 60, sd_x = 7, case_x = 45)
difference <- list(test = "unstandardized", mean_x = 60, sd_x = 7, mean_y = 24, sd_y = 4.8,
                   r = 0.68, case_x = 33, case_y = 15)

test_that("power_curve() refuses arguments the program cannot take, saying what is wrong", {
  refused <- list(
    list(c(deficit, n = "5:10:5")[-3], "`sd_x` is missing"),
    list(c(difference[names(difference) != "r"], n = 10), "`r` is missing"),
    list(c(deficit, n = 10, mean_y = 3, r = 0.5), "`mean_y`, `r` are for the difference tests"),
    list(deficit, "`n` is missing"),
    list(c(deficit, list(n = c(10, 5, 20))), "`n` must be increasing sizes"),
    list(c(deficit, list(n = c(10, NA))), "`n` must be increasing sizes"),
    list(c(deficit, list(n = numeric(0))), "`n` must be sizes"),
    list(c(deficit, list(n = c("5", "10"))), "`n` must be sizes"),
    list(c(deficit, list(n = seq_len(1001) + 1)), "`n` holds at most 1000 sizes (1001 given)"),
    list(c(deficit, n = 10, two_tailed = NA), "`two_tailed` must be TRUE or FALSE"),
    list(c(deficit, list(n = 10, alpha = c(0.05, 0.01))), "`alpha` must be a single number"),
    list(c(deficit, n = 10, jobs = 0), "`jobs` must be a whole number"))
  for (case in refused) {
    expect_error(do.call(power_curve, case[[1]]), case[[2]], fixed = TRUE)
  }
  # A size the program refuses is refused in its words, whichever of the sizes it is.
  err <- tryCatch(do.call(power_curve, c(deficit, list(n = c(5, 10.5)))), error = identity)
  expect_s3_class(err, "talvane_error")
  expect_match(conditionMessage(err), "^--n 10\\.5: give a sample size")
})

test_that("sizes in no steady step are each the point of that size alone", {
  for (args in list(deficit, difference)) {
    curve <- do.call(power_curve, c(args, list(n = c(4, 7, 31))))
    expect_identical(curve$points$n, c(4L, 7L, 31L))
    alone <- vapply(c(4, 7, 31), function(n) do.call(power_curve, c(args, n = n))$points$power, 0)
    expect_identical(curve$points$power, alone)
    # The power grows with n, and the table lists each size.
    expect_true(all(diff(curve$points$power) > 0))
    expect_true(all(c("       4", "       7", "      31") %in% substr(format(curve), 1, 8)))
  }
})

test_that("plot() draws the curve, with the band of a simulated test's intervals", {
  closed <- do.call(power_curve, c(deficit, n = "5:30:5"))
  simulated <- power_curve("bayesian-deficit", mean_x = 60, sd_x = 7, case_x = 45, n = c(4, 8),
                           studies = 20, iterations = 1000)
  expect_identical(names(simulated$points),
                   c("n", "power", "studies", "significant", "failed", "standard_error",
                     "lower", "upper"))
  expect_identical(simulated$points$studies, c(20L, 20L))
  for (curve in list(closed, simulated)) {
    file <- tempfile(fileext = ".pdf")
    grDevices::pdf(file)
    expect_invisible(plot(curve))
    grDevices::dev.off()
    expect_gt(file.size(file), 0)
  }
})
