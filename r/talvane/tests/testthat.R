library(testthat)
library(talvane)

test_check("talvane")
