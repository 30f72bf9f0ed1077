\name{format.talvane_result}
\alias{format.talvane_result}
\alias{print.talvane_result}
\alias{as.data.frame.talvane_result}
\alias{plot.talvane_result}
\title{The report, the table and the plot of a result}
\description{
\code{format()} gives the lines of the program's report of a result, \code{print()} shows
them, and \code{as.data.frame()} gives the result's numbers, flags and codes as one row:
nested fields under their names joined by "_" (\code{controls_mean_x}), vectors by position
(\code{seeds_1}); the report, the exact texts and the summary's sentences are left out.
For the difference tests (\code{bsdt}, \code{budt}, \code{bsdt_cov}) \code{plot()} draws the
program's two panels: where the case stands (the distribution of a control's difference on the
effect-size scale, the case's line, the tail beyond it shaded and the effect size's interval as
a band) and how sure the analysis is (the histogram of the draws' percentages, with the point
estimate and the limits marked).
}
\usage{
\method{format}{talvane_result}(x, ...)
\method{print}{talvane_result}(x, ...)
\method{as.data.frame}{talvane_result}(x, row.names = NULL, optional = FALSE, ...)
\method{plot}{talvane_result}(x, ...)
}
\arguments{
  \item{x}{A result of one of the package's tests.}
  \item{row.names, optional}{As for \code{\link{as.data.frame}}.}
  \item{...}{Not used, but by \code{plot()}: passed to the left panel's \code{plot()}.}
}
\value{The report's lines; \code{x}, invisibly (\code{print()}, \code{plot()}); a data frame
of one row.}
\examples{
x <- udt(case_x = 33, case_y = 15, mean_x = 60, sd_x = 7, mean_y = 24, sd_y = 4.8,
         r = 0.68, n = 20)
format(x)
as.data.frame(x)
plot(bsdt(case_x = 95, case_y = 40, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10,
          r = 0.6, n = 30))
}
