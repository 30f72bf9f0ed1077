# The package's own checks of the arguments, before anything reaches the program, and the
# entries given as text.

readme <- list(case_x = 95, case_y = 40, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10,
               r = 0.6, n = 30)
raw <- list(controls_x = c(40, 58, 39, 54), controls_y = c(19.5, 21.5, 17.5, 27),
            case_x = 30, case_y = 24)

test_that("arguments the program cannot take are refused with what is wrong", {
  refused <- list(
    list(bsdt, modifyList(readme, list(sd_x = c(15, 16))), "`sd_x` must be a single number"),
    list(budt, modifyList(readme, list(r = list(0.6))), "`r` must be a single number"),
    list(rsdt, modifyList(readme, list(n = TRUE)), "`n` must be a single number"),
    list(bsdt, readme[names(readme) != "mean_y"], "`mean_y` is missing"),
    list(bsdt, c(raw, list(n = 4)),
         "give either the controls' raw scores (`controls_x`, `controls_y`) or their summary statistics, not both (`n`)"),
    list(udt, raw[names(raw) != "controls_y"], "raw scores need both `controls_x` and `controls_y`"),
    list(bsdt, modifyList(raw, list(controls_y = c(1, 2, 3))),
         "`controls_x` and `controls_y` must have the same length (4 and 3)"),
    list(bsdt, modifyList(raw, list(controls_x = c("40", "58", "39", "54"))),
         "`controls_x` must be a numeric vector"),
    list(td, list(case_x = 30, controls_x = c(1, 2, 3), n = 3),
         "give either the controls' raw scores (`controls_x`) or their summary statistics, not both (`n`)"))
  for (case in refused) {
    expect_error(do.call(case[[1]], case[[2]]), case[[3]], fixed = TRUE)
  }
  expect_error(do.call(bsdt, c(readme, list(prior = "flat"))), "'arg' should be one of")
})

test_that("an entry given as text is read as the program reads what a user types", {
  numbers <- do.call(bsdt, readme)
  texts <- do.call(bsdt, lapply(readme, format))
  expect_identical(texts$extended, numbers$extended)
  expect_identical(texts$report, numbers$report)
  # The worksheet's reader takes nine decimals: digits after them add nothing.
  short <- do.call(td, list(case_x = "1.5", mean_x = "1.0000000001", sd_x = 1, n = 10))
  long <- do.call(td, list(case_x = "1.5", mean_x = "1.000000000", sd_x = 1, n = 10))
  expect_identical(short$t, long$t)
  expect_error(do.call(td, list(case_x = "1e3", mean_x = 1, sd_x = 1, n = 10)),
               "Enter numeric data only", fixed = TRUE)
})

test_that("as.data.frame() gives one row of the results under their flat names", {
  x <- do.call(udt, readme)
  frame <- as.data.frame(x)
  expect_identical(nrow(frame), 1L)
  expect_identical(frame$t, x$t)
  expect_identical(frame$percent_below_upper, x$percent_below_upper)
  y <- do.call(bsdt, raw[c("controls_x", "controls_y", "case_x", "case_y")])
  row <- as.data.frame(y)
  expect_identical(row$controls_mean_x, y$controls$mean_x)
  expect_identical(c(row$seeds_1, row$seeds_2), y$seeds)
  expect_false("report" %in% names(row))
})

test_that("plot() draws the difference test's panels from the core's numbers", {
  x <- do.call(bsdt, readme)
  p <- attr(x, "replot")()
  # Every draw lies in one bin, and the case's line is at its effect size.
  expect_identical(sum(p$counts), 100000)
  expect_identical(p$case_line$at, x$z_dcc)
  expect_identical(p$point_estimate$at, x$point_estimate)
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_invisible(plot(x))
  grDevices::dev.off()
  expect_gt(file.size(file), 0)
  expect_error(plot(do.call(udt, readme)), "only the difference tests")
})

test_that("a batch's arguments the program cannot take are refused with what is wrong", {
  cases <- data.frame(case_x = c(95, 70), case_y = c(40, 52))
  summary <- readme[c("mean_x", "sd_x", "mean_y", "sd_y", "r", "n")]
  with_age <- data.frame(case_x = 35, case_y = 28, "covariate:age" = 80, check.names = FALSE)
  refused <- list(
    list(list(cases = as.list(cases)), "`cases` must be a data frame, a row a case"),
    list(c(list(cases = cases, jobs = 0), summary), "`jobs` must be a whole number from 1 to 4096"),
    list(c(list(cases = cases, jobs = 1.5), summary),
         "`jobs` must be a whole number from 1 to 4096"),
    list(c(list(cases = cases, deficits = NA), summary), "`deficits` must be TRUE or FALSE"),
    list(list(cases = cases, mean_x = 100, n = 30),
         "the controls' summary statistics need all of `mean_x`, `sd_x`, `mean_y`, `sd_y`, `r` and `n` (missing: `sd_x`, `mean_y`, `sd_y`, `r`)"),
    list(c(list(cases = cases), raw[c("controls_x", "controls_y")], list(n = 4)),
         "give either the controls' raw scores (`controls_x`, `controls_y`) or their summary statistics, not both (`n`)"),
    list(list(cases = cases, means = c(a = 1)),
         "`means`, `sds`, `cor_mat` and `covariates` are for cases with covariate columns (\"covariate:NAME\")"),
    list(list(cases = with_age),
         "the covariate columns need the controls' values on the covariates: give `controls_x`, `controls_y` and `covariates`, or `means`, `sds`, `cor_mat` and `n`"),
    list(list(cases = with_age, test = "unstandardized"),
         "the unstandardized test has no form conditioned on covariates"),
    list(list(cases = with_age, frequentist = TRUE),
         "the frequentist difference tests have no form conditioned on covariates"),
    list(list(cases = data.frame(case_x = 1, case_y = 2, when = Sys.Date()), mean_x = 1),
         "`cases$when` must hold numbers or strings"),
    list(list(cases = data.frame(case_x = 35, case_y = 28, "covariate:age" = 80)),
         "`cases$covariate.age`: a covariate's column is named \"covariate:NAME\"; make the data frame with check.names = FALSE so that R keeps the colon"))
  for (case in refused) {
    expect_error(do.call(batch, case[[1]]), case[[2]], fixed = TRUE)
  }
  # Refused by the program itself, with its message: the shared statistics once, for all rows.
  expect_error(do.call(batch, c(list(cases = cases), modifyList(summary, list(sd_x = -1)))),
               "Standard deviations must have a positive value.", fixed = TRUE,
               class = "talvane_error")
})

test_that("a batch's rows keep the cases' own columns and carry the others through", {
  cases <- data.frame(who = factor(c("P1", "P2")), case_x = c(95, 70), case_y = c(40, 52),
                      limits = c(NA, "one-sided-lower"))
  out <- do.call(batch, c(list(cases = cases),
                          readme[c("mean_x", "sd_x", "mean_y", "sd_y", "r", "n")]))
  expect_identical(names(out)[1:5], c("id", "who", "case_x", "case_y", "limits"))
  expect_identical(out$who, c("P1", "P2"))
  expect_identical(out$id, c("", ""))
  expect_true(is.na(out$upper_limit[2]) && !is.na(out$lower_limit[2]))
  expect_true(all(is.na(out$error)))
  expect_type(out$p_value, "double")
})
