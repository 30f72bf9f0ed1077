# R's interrupt (Ctrl+C, SIGINT) stops a long batch, power study or battery's Monte Carlo
# between its rows, studies or blocks of draws, as an R interrupt the caller can catch, and R
# goes on. A child R process runs the long call and is sent SIGINT once it has started.

interrupted_run <- function(call) {
  skip_on_os("windows")
  if (!nzchar(Sys.which("sh")))
    skip("needs a POSIX shell")
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "library(talvane)",
    "cases <- data.frame(case_x = rep(95, 100000), case_y = 40)",
    "cat('started\\n')",
    paste0("outcome <- tryCatch({", call, "; 'finished'}, interrupt = function(e) 'interrupted')"),
    "cat(outcome, '\\n')",
    "cat('R goes on:', 1 + 1, '\\n')"), script)
  # The child is interrupted 3 s after it printed "started"; the whole call would take minutes.
  shell <- paste0(
    "R_LIBS=", shQuote(paste(.libPaths(), collapse = ":")), " ",
    shQuote(file.path(R.home("bin"), "Rscript")), " ", shQuote(script), " > ",
    shQuote(paste0(script, ".out")), " 2>&1 & child=$!; ",
    "for i in $(seq 1 300); do grep -q started ", shQuote(paste0(script, ".out")),
    " && break; sleep 0.1; done; sleep 3; kill -INT $child; wait $child")
  status <- system2("sh", c("-c", shQuote(shell)))
  list(status = status, output = readLines(paste0(script, ".out")))
}

test_that("R's interrupt stops a long batch, power study and Monte Carlo cleanly", {
  calls <- c(
    batch = paste("batch(cases, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10, r = 0.6,",
                  "n = 30, jobs = 2)"),
    power = paste("power_curve('bayesian-standardized', mean_x = 100, sd_x = 15, mean_y = 50,",
                  "sd_y = 10, r = 0.6, case_x = 95, case_y = 40, n = 30, studies = 100000,",
                  "iterations = 100000, jobs = 2)"),
    # 60 tests whose correlations are not all equal, written to a summary file: a Monte Carlo
    # of 100,000,000 draws.
    battery = paste("v <- paste0('t', 1:60); r <- matrix(0.3, 60, 60); diag(r) <- 1;",
                    "r[1, 2] <- r[2, 1] <- 0.2; f <- tempfile();",
                    "writeLines(c(paste(c('variable', 'mean', 'sd', v), collapse = ','),",
                    "paste(v, 0, 1, apply(r, 1, paste, collapse = ','), sep = ',')), f);",
                    "battery(summary = f, tests = v, iterations = 1e8, jobs = 2)"))
  for (name in names(calls)) {
    run <- interrupted_run(calls[[name]])
    expect_identical(run$status, 0L, label = name)
    line <- grep("^(interrupted|finished)", run$output, value = TRUE)
    expect_length(line, 1L)
    # Stopped between rows, studies or blocks: each whole run would take minutes at least.
    expect_identical(line, "interrupted ", label = paste(name, paste(run$output, collapse = "\n")))
    expect_true("R goes on: 2 " %in% run$output, label = name)
  }
})
