# The plot of a difference test, as the program draws it: on the left where the case stands
# (the distribution of a control's difference on the effect-size scale, the case's line, the
# tail beyond it shaded and the effect size's interval as a band on the axis), on the right how
# sure the analysis is (the histogram of the draws' percentages, with the point estimate and the
# limits marked). Every number and label is the core's (plotdata/plot_data.h), from the same
# analysis run again with its draws kept.

#' @rdname format.talvane_result
#' @importFrom graphics plot
#' @export
plot.talvane_result <- function(x, ...) {
  replot <- attr(x, "replot")
  if (is.null(replot))
    stop("only the difference tests (bsdt, budt, bsdt_cov) have a plot", call. = FALSE)
  p <- replot()
  old <- graphics::par(mfrow = c(1, 2), oma = c(0, 0, 3, 0), mar = c(4.5, 4, 3, 1))
  on.exit(graphics::par(old))

  # Left: where the case stands.
  graphics::plot(p$z, p$density, type = "l", xlab = p$z_axis_label, ylab = "density",
                 main = "Where the case stands", ...)
  tail <- if (p$tail_below) p$z <= p$case_line$at else p$z >= p$case_line$at
  graphics::polygon(c(p$z[tail], rev(p$z[tail])), c(p$density[tail], rep(0, sum(tail))),
                    col = "grey80", border = NA)
  graphics::lines(p$z, p$density)
  graphics::abline(v = p$case_line$at, lwd = 2)
  usr <- graphics::par("usr")
  low <- if (is.na(p$band_low)) usr[1] else p$band_low
  high <- if (is.na(p$band_high)) usr[2] else p$band_high
  graphics::rect(low, usr[3], high, usr[3] + 0.03 * (usr[4] - usr[3]), col = "grey40",
                 border = NA)
  graphics::legend("topright", bty = "n", cex = 0.8,
                   legend = c(p$case_line$label, p$tail_label, p$band_label))

  # Right: how sure the analysis is.
  breaks <- seq(0, by = p$bin_width, length.out = length(p$counts) + 1L)
  graphics::plot(NA, xlim = c(0, 100), ylim = c(0, max(p$counts)), xlab = p$percent_axis_label,
                 ylab = "draws", main = "How sure we are")
  graphics::rect(utils::head(breaks, -1L), 0, breaks[-1L], p$counts, col = "grey80")
  graphics::abline(v = p$point_estimate$at, lwd = 2)
  for (limit in p$limits) graphics::abline(v = limit$at, lty = 2)
  graphics::legend("topright", bty = "n", cex = 0.8,
                   legend = c(p$point_estimate$label, vapply(p$limits, `[[`, "", "label")))
  graphics::mtext(p$title, outer = TRUE, line = 1.5, font = 2)
  graphics::mtext(p$inputs_line, outer = TRUE, line = 0.3, cex = 0.8)
  invisible(x)
}
