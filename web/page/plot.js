// The plot of an analysis as inline SVG, laid out as the desktop program draws it
// (src/plot/plot_painter.cpp): the title and the inputs line; on the left the distribution of a
// control's difference with its tail beyond the case's line shaded, the case's line and the
// effect size's interval as a band; on the right the histogram of the draws' percentages with
// the point estimate and the limits. Every number and label text comes from the core
// (web/src/plot_json.h); only the axes' tick numbers are made here, as the desktop drawing
// makes them. The power curve (powerDrawing) is laid out as the desktop drawing of
// talvane-cli power --plot (src/plot/power_curve_painter.cpp), from the core's curve
// (plotdata/power_curve.h).
'use strict';
const TalvanePlot = (() => {
  const svgNs = 'http://www.w3.org/2000/svg';
  const fontFamily = '"Liberation Sans", Arial, Helvetica, sans-serif';
  // The colours of the desktop drawing (Okabe and Ito), with its opacities. The case's labels
  // are a darker vermillion than its lines, so that their text keeps 4.5:1 on white (6.5:1;
  // the lines' #d55e00 has 3.9:1).
  const colours = {
    curve: '#0072b2', tail: '#e69f00', case: '#d55e00', caseText: '#a04000', band: '#56b4e9',
    bars: '#999999',
  };
  const tailOpacity = 150 / 255;
  const bandOpacity = 220 / 255;

  // About `about` round steps over [from, to], none smaller than `smallest`.
  function ticks(from, to, about = 5, smallest = 0) {
    const span = to - from;
    if (!(span > 0)) return [from];
    const raw = Math.max(span / about, smallest);
    const magnitude = 10 ** Math.floor(Math.log10(raw));
    let step = magnitude;
    for (const factor of [1, 2, 5, 10]) {
      step = factor * magnitude;
      if (step >= raw) break;
    }
    const all = [];
    for (let t = Math.ceil(from / step) * step; t <= to + step * 1e-9; t += step) {
      all.push(Math.abs(t) < step * 1e-9 ? 0 : t);
    }
    return all;
  }

  // A tick's number with six significant digits and no trailing zeros, in exponent form below
  // 1e-4 and from 1e6 on.
  function tickText(value) {
    if (value === 0) return '0';
    const exponent = Math.floor(Math.log10(Math.abs(Number(value.toPrecision(6)))));
    if (exponent < -4 || exponent >= 6) {
      const [mantissa, power] = value.toExponential(5).split('e');
      const digits = mantissa.replace(/\.?0+$/, '');
      const sign = power[0] === '-' ? '-' : '+';
      return digits + 'e' + sign + power.replace(/^[-+]/, '').padStart(2, '0');
    }
    return String(Number(value.toPrecision(6)));
  }

  // Text widths and the font's ascent and descent, measured in the browser's own fonts.
  const measure = document.createElement('canvas').getContext('2d');
  function metrics(pixels, bold) {
    measure.font = (bold ? 'bold ' : '') + pixels + 'px ' + fontFamily;
    const sample = measure.measureText('Hg');
    return {
      ascent: sample.fontBoundingBoxAscent ?? pixels * 0.905,
      descent: sample.fontBoundingBoxDescent ?? pixels * 0.212,
      width: (text) => {
        measure.font = (bold ? 'bold ' : '') + pixels + 'px ' + fontFamily;
        return measure.measureText(text).width;
      },
    };
  }

  function element(name, attributes, parent) {
    const e = document.createElementNS(svgNs, name);
    for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, String(value));
    if (parent) parent.appendChild(e);
    return e;
  }

  const round = (x) => Math.round(x * 1000) / 1000;

  // Where the panels lie in a width × height area and how values map to them.
  function layoutPlot(plot, width, height) {
    const font = Math.max(10, height / 42);
    const top = 4.2 * font;
    const bottom = height - 6.5 * font;
    const half = width / 2;
    const axisRoom = 4.5 * font;
    const layout = {
      font,
      left: { left: axisRoom, top, right: half - 1.5 * font, bottom },
      right: { left: half + axisRoom, top, right: width - 1.5 * font, bottom },
      zFrom: 0, zTo: 1, densityTop: 1, countTop: 1,
    };
    if (plot.curve.length > 0) {
      layout.zFrom = plot.curve[0][0];
      layout.zTo = plot.curve[plot.curve.length - 1][0];
      const peak = Math.max(0, ...plot.curve.map(([, density]) => density));
      layout.densityTop = peak > 0 ? peak * 1.25 : 1;
    }
    const most = Math.max(0, ...plot.counts);
    layout.countTop = most > 0 ? most * 1.25 : 1;
    const { left, right } = layout;
    layout.xOfZ = (z) => left.left + (z - layout.zFrom) / (layout.zTo - layout.zFrom) * (left.right - left.left);
    layout.yOfDensity = (d) => left.bottom - d / layout.densityTop * (left.bottom - left.top);
    layout.xOfPercent = (p) => right.left + p / 100 * (right.right - right.left);
    layout.yOfCount = (c) => right.bottom - c / layout.countTop * (right.bottom - right.top);
    return layout;
  }

  // The plot as an <svg> element of width × height units (1200 × 600, as talvane-cli draws it,
  // unless told otherwise), named by its title and described by its labels.
  function drawing(plot, width = 1200, height = 600) {
    const layout = layoutPlot(plot, width, height);
    const { font, left, right } = layout;
    const textPixels = Math.round(font);
    const titlePixels = Math.round(font * 1.3);
    const textMetrics = metrics(textPixels, false);
    const titleMetrics = metrics(titlePixels, true);

    const svg = element('svg', {
      xmlns: svgNs, viewBox: `0 0 ${width} ${height}`, width, height, role: 'img',
      'aria-labelledby': 'plot-title', 'aria-describedby': 'plot-description', 'font-family': fontFamily,
      'font-size': textPixels,
    });
    element('title', { id: 'plot-title' }, svg).textContent = plot.title;
    const description = [plot.inputsLine, plot.caseLine.label, plot.tailLabel,
      plot.effectSizeName + ' ' + plot.bandLabel, plot.pointEstimate.label, ...plot.limits.map((l) => l.label)];
    element('desc', { id: 'plot-description' }, svg).textContent = description.join('; ');
    element('rect', { x: 0, y: 0, width, height, fill: '#ffffff' }, svg);

    // A text at (x, y) aligned as the desktop drawing aligns it: horizontally 'start', 'middle'
    // or 'end'; vertically 'top', 'middle' or 'baseline'.
    const text = (x, y, content, { anchor = 'start', vertical = 'baseline', part, fill = '#000000', title = false }) => {
      const m = title ? titleMetrics : textMetrics;
      const shift = vertical === 'top' ? m.ascent : vertical === 'middle' ? m.ascent / 2 - m.descent / 2 : 0;
      const e = element('text', {
        x: round(x), y: round(y + shift), 'text-anchor': anchor, fill, 'data-part': part,
        ...(title ? { 'font-size': titlePixels, 'font-weight': 'bold' } : {}),
      }, svg);
      e.textContent = content;
      return e;
    };
    const line = (x1, y1, x2, y2, stroke, strokeWidth, part, dashed = false) => element('line', {
      x1: round(x1), y1: round(y1), x2: round(x2), y2: round(y2), stroke, 'stroke-width': round(strokeWidth),
      'data-part': part, ...(dashed ? { 'stroke-dasharray': `${round(4 * strokeWidth)} ${round(2 * strokeWidth)}` } : {}),
    }, svg);

    const axes = (box, xTicks, xOf, yTicks, yOf, xLabel, part) => {
      const pen = Math.max(1, font / 12);
      line(box.left, box.bottom, box.right, box.bottom, '#000000', pen, part + '-axis');
      line(box.left, box.bottom, box.left, box.top, '#000000', pen, part + '-axis');
      for (const t of xTicks) {
        const x = xOf(t);
        line(x, box.bottom, x, box.bottom + font / 3, '#000000', pen, 'tick');
        text(x, box.bottom + font / 2, tickText(t), { anchor: 'middle', vertical: 'top', part: 'tick-label' });
      }
      for (const t of yTicks) {
        const y = yOf(t);
        line(box.left - font / 3, y, box.left, y, '#000000', pen, 'tick');
        text(box.left - font / 2, y, tickText(t), { anchor: 'end', vertical: 'middle', part: 'tick-label' });
      }
      text((box.left + box.right) / 2, box.bottom + 1.8 * font, xLabel,
        { anchor: 'middle', vertical: 'top', part: part + '-axis-label' });
    };

    text(width / 2, 0.6 * font, plot.title, { anchor: 'middle', vertical: 'top', part: 'title', title: true });
    text(width / 2, 2.2 * font, plot.inputsLine, { anchor: 'middle', vertical: 'top', part: 'inputs' });

    // Left panel: the curve, its tail beyond the case's line, the line and the band.
    if (plot.curve.length > 0) {
      const at = plot.caseLine.at;
      const caseX = layout.xOfZ(at);
      let caseDensity = 0;
      for (let k = 1; k < plot.curve.length; k++) {
        const [az, ad] = plot.curve[k - 1];
        const [bz, bd] = plot.curve[k];
        if (az <= at && at <= bz) {
          const share = bz > az ? (at - az) / (bz - az) : 0;
          caseDensity = ad + share * (bd - ad);
          break;
        }
      }
      const point = (x, y) => `${round(x)},${round(y)}`;
      const tail = [];
      if (plot.tailBelow) {
        tail.push(point(left.left, left.bottom));
        for (const [z, d] of plot.curve) if (z < at) tail.push(point(layout.xOfZ(z), layout.yOfDensity(d)));
        tail.push(point(caseX, layout.yOfDensity(caseDensity)), point(caseX, left.bottom));
      } else {
        tail.push(point(caseX, left.bottom), point(caseX, layout.yOfDensity(caseDensity)));
        for (const [z, d] of plot.curve) if (z > at) tail.push(point(layout.xOfZ(z), layout.yOfDensity(d)));
        tail.push(point(left.right, left.bottom));
      }
      element('polygon', { points: tail.join(' '), fill: colours.tail, 'fill-opacity': round(tailOpacity), 'data-part': 'tail' }, svg);
      element('polyline', {
        points: plot.curve.map(([z, d]) => point(layout.xOfZ(z), layout.yOfDensity(d))).join(' '),
        fill: 'none', stroke: colours.curve, 'stroke-width': round(Math.max(1.5, font / 6)),
        'stroke-linejoin': 'round', 'data-part': 'curve',
      }, svg);

      line(caseX, left.top, caseX, left.bottom, colours.case, Math.max(2, font / 5), 'case-line');
      text(caseX, left.top - 0.2 * font, plot.caseLine.label, { anchor: 'middle', part: 'case-label', fill: colours.caseText });
      tailLabel(caseX);

      // The effect size's interval as a band just above the axis.
      const bandFrom = plot.bandLow !== null ? layout.xOfZ(plot.bandLow) : left.left;
      const bandTo = plot.bandHigh !== null ? layout.xOfZ(plot.bandHigh) : left.right;
      const x1 = Math.max(left.left, bandFrom);
      const x2 = Math.min(left.right, bandTo);
      element('rect', {
        x: round(x1), y: round(left.bottom - font / 2), width: round(Math.max(0, x2 - x1)), height: round(font / 2),
        fill: colours.band, 'fill-opacity': round(bandOpacity), 'data-part': 'band',
      }, svg);
      text((left.left + left.right) / 2, left.bottom + 3.4 * font, plot.effectSizeName + ' ' + plot.bandLabel,
        { anchor: 'middle', vertical: 'top', part: 'band-label' });
    }
    axes(left, ticks(layout.zFrom, layout.zTo), layout.xOfZ, [], layout.yOfDensity, plot.zAxisLabel, 'z');

    // Right panel: the histogram, the point estimate and the limits.
    plot.counts.forEach((count, b) => {
      const from = layout.xOfPercent(b * plot.binWidth);
      const to = layout.xOfPercent((b + 1) * plot.binWidth);
      const y = layout.yOfCount(count);
      element('rect', {
        x: round(from), y: round(y), width: round(to - from), height: round(right.bottom - y),
        fill: colours.bars, 'shape-rendering': 'crispEdges', 'data-part': 'bar', 'data-count': count,
      }, svg);
    });
    const estimateX = layout.xOfPercent(plot.pointEstimate.at);
    line(estimateX, right.top, estimateX, right.bottom, colours.case, Math.max(2, font / 5), 'estimate-line');
    text(right.right - font / 2, right.top + 0.2 * font, plot.pointEstimate.label,
      { anchor: 'end', vertical: 'top', part: 'estimate-label', fill: colours.caseText });
    plot.limits.forEach((limit, i) => {
      const x = layout.xOfPercent(limit.at);
      line(x, right.top, x, right.bottom, '#000000', Math.max(1.5, font / 7), 'limit-line', true);
      text(right.right - font / 2, right.top + (1.4 + 1.2 * i) * font, limit.label,
        { anchor: 'end', vertical: 'top', part: 'limit-label' });
    });
    axes(right, ticks(0, 100), layout.xOfPercent, ticks(0, layout.countTop), layout.yOfCount,
      plot.percentAxisLabel, 'percent');
    return svg;

    // The tail's label beside the case's line on the tail's side, on one line or, when that is
    // too wide, broken after its first word; failing both, on the other side of the line, and
    // across the line only when it fits nowhere else.
    function tailLabel(caseX) {
      const gap = font / 2;
      const y = left.top + 1.2 * font;
      const label = plot.tailLabel;
      const lineSpacing = textMetrics.ascent + textMetrics.descent;
      const beside = (below, width) => {
        const start = below ? caseX - gap - width : caseX + gap;
        return start < left.left + gap || start + width > left.right - gap ? null : start;
      };
      const whole = textMetrics.width(label);
      let at = beside(plot.tailBelow, whole);
      if (at !== null) {
        text(at, y, label, { part: 'tail-label' });
        return;
      }
      const blank = label.indexOf(' ');
      if (blank > 0) {
        const first = label.slice(0, blank);
        const rest = label.slice(blank + 1);
        const width = Math.max(textMetrics.width(first), textMetrics.width(rest));
        at = beside(plot.tailBelow, width);
        if (at !== null) {
          const anchor = plot.tailBelow ? 'end' : 'start';
          const x = plot.tailBelow ? at + width : at;
          text(x, y, first, { anchor, part: 'tail-label' });
          text(x, y + lineSpacing, rest, { anchor, part: 'tail-label' });
          return;
        }
      }
      at = beside(!plot.tailBelow, whole);
      if (at !== null) {
        text(at, y, label, { part: 'tail-label' });
        return;
      }
      text(plot.tailBelow ? left.left + gap : left.right - gap - whole, y, label, { part: 'tail-label' });
    }
  }

  // A power curve as an <svg> element of width × height units: the power at each control
  // sample size as a line with a marker at each point over 0 to 1 with gridlines, the
  // conventional 0.80 dashed and named, the 95% Monte Carlo band behind a simulated curve, the
  // legend under the title, and the axes.
  function powerDrawing(curve, width = 1200, height = 600) {
    const font = Math.max(10, height / 42);
    const textPixels = Math.round(font);
    const titlePixels = Math.round(font * 1.3);
    const textMetrics = metrics(textPixels, false);
    const titleMetrics = metrics(titlePixels, true);
    const lineWidth = Math.max(1.5, font / 6);
    const marker = Math.max(2.5, font / 4);
    const box = { left: 4.5 * font, top: 4.5 * font, right: width - 3.2 * font, bottom: height - 3.6 * font };
    const points = curve.points;
    const first = points.length > 0 ? points[0][0] : 0;
    const last = points.length > 0 ? points[points.length - 1][0] : 10;
    const margin = first === last ? 1.5 : Math.max(0.5, 0.03 * (last - first));
    const nFrom = Math.max(0, first - margin);
    const nTo = last + margin;
    const xOfN = (n) => box.left + (n - nFrom) / (nTo - nFrom) * (box.right - box.left);
    const yOfPower = (p) => box.bottom - Math.min(1, Math.max(0, p)) * (box.bottom - box.top);
    const legend = curve.simulated ? 'simulated power, with its 95% Monte Carlo interval' : 'power (closed form)';

    const svg = element('svg', {
      xmlns: svgNs, viewBox: `0 0 ${width} ${height}`, width, height, role: 'img',
      'aria-labelledby': 'power-curve-title', 'aria-describedby': 'power-curve-description',
      'font-family': fontFamily, 'font-size': textPixels,
    });
    element('title', { id: 'power-curve-title' }, svg).textContent = curve.title;
    element('desc', { id: 'power-curve-description' }, svg).textContent = legend + ': ' +
      points.map(([n, p]) => 'n ' + n + ' power ' + p.toFixed(3)).join('; ');
    element('rect', { x: 0, y: 0, width, height, fill: '#ffffff' }, svg);
    const text = (x, y, content, { anchor = 'start', vertical = 'baseline', part, title = false }) => {
      const m = title ? titleMetrics : textMetrics;
      const shift = vertical === 'top' ? m.ascent : vertical === 'middle' ? m.ascent / 2 - m.descent / 2 : 0;
      const e = element('text', {
        x: round(x), y: round(y + shift), 'text-anchor': anchor, 'data-part': part,
        ...(title ? { 'font-size': titlePixels, 'font-weight': 'bold' } : {}),
      }, svg);
      e.textContent = content;
      return e;
    };
    const line = (x1, y1, x2, y2, stroke, strokeWidth, part, dashed = false) => element('line', {
      x1: round(x1), y1: round(y1), x2: round(x2), y2: round(y2), stroke, 'stroke-width': round(strokeWidth),
      'data-part': part, ...(dashed ? { 'stroke-dasharray': `${round(4 * strokeWidth)} ${round(2 * strokeWidth)}` } : {}),
    }, svg);
    const bandColour = { fill: colours.band, 'fill-opacity': round(110 / 255) };

    text(width / 2, 0.6 * font, curve.title, { anchor: 'middle', vertical: 'top', part: 'title', title: true });
    // The legend, centred under the title: the sample, then what it shows.
    const sampleWidth = 2.4 * font;
    const legendWidth = sampleWidth + 0.6 * font + textMetrics.width(legend);
    const legendLeft = width / 2 - legendWidth / 2;
    const legendY = 3.0 * font;
    if (curve.simulated) {
      element('rect', { x: round(legendLeft), y: round(legendY - 0.45 * font), width: round(sampleWidth),
        height: round(0.9 * font), ...bandColour, 'data-part': 'legend-band' }, svg);
    }
    line(legendLeft, legendY, legendLeft + sampleWidth, legendY, colours.curve, lineWidth, 'legend-line');
    element('circle', { cx: round(legendLeft + sampleWidth / 2), cy: round(legendY), r: round(marker),
      fill: colours.curve, 'data-part': 'legend-marker' }, svg);
    text(legendLeft + sampleWidth + 0.6 * font, legendY, legend, { vertical: 'middle', part: 'legend' });

    const powerTicks = [0, 0.2, 0.4, 0.6, 0.8, 1];
    for (const p of powerTicks) line(box.left, yOfPower(p), box.right, yOfPower(p), '#dddddd', Math.max(1, font / 14), 'grid');
    const point = (n, p) => `${round(xOfN(n))},${round(yOfPower(p))}`;
    if (curve.simulated && points.length > 0) {
      let outline;
      if (points.length === 1) {
        const [n, , lower, upper] = points[0];
        const x = xOfN(n);
        outline = [`${round(x - 2 * marker)},${round(yOfPower(upper))}`, `${round(x + 2 * marker)},${round(yOfPower(upper))}`,
          `${round(x + 2 * marker)},${round(yOfPower(lower))}`, `${round(x - 2 * marker)},${round(yOfPower(lower))}`];
      } else {
        outline = [...points.map(([n, , , upper]) => point(n, upper)),
          ...points.slice().reverse().map(([n, , lower]) => point(n, lower))];
      }
      element('polygon', { points: outline.join(' '), ...bandColour, 'data-part': 'band' }, svg);
    }
    const conventionalY = yOfPower(0.8);
    line(box.left, conventionalY, box.right, conventionalY, '#000000', Math.max(1.5, font / 7), 'conventional', true);
    text(box.right + 0.4 * font, conventionalY, '0.80', { vertical: 'middle', part: 'conventional-label' });

    const pen = Math.max(1, font / 12);
    line(box.left, box.bottom, box.right, box.bottom, '#000000', pen, 'n-axis');
    line(box.left, box.bottom, box.left, box.top, '#000000', pen, 'power-axis');
    for (const t of ticks(nFrom, nTo, 6, 1)) {
      const x = xOfN(t);
      line(x, box.bottom, x, box.bottom + font / 3, '#000000', pen, 'tick');
      text(x, box.bottom + font / 2, tickText(t), { anchor: 'middle', vertical: 'top', part: 'tick-label' });
    }
    for (const p of powerTicks) {
      line(box.left - font / 3, yOfPower(p), box.left, yOfPower(p), '#000000', pen, 'tick');
      text(box.left - font / 2, yOfPower(p), p.toFixed(1), { anchor: 'end', vertical: 'middle', part: 'tick-label' });
    }
    text((box.left + box.right) / 2, box.bottom + 1.8 * font, 'Control sample size (n)',
      { anchor: 'middle', vertical: 'top', part: 'n-axis-label' });
    const powerLabel = text(0, 0, 'Power', { anchor: 'middle', vertical: 'middle', part: 'power-axis-label' });
    powerLabel.setAttribute('transform', `translate(${round(1.4 * font)} ${round((box.top + box.bottom) / 2)}) rotate(-90)`);

    if (points.length > 0) {
      element('polyline', {
        points: points.map(([n, p]) => point(n, p)).join(' '), fill: 'none', stroke: colours.curve,
        'stroke-width': round(lineWidth), 'stroke-linejoin': 'round', 'data-part': 'curve',
      }, svg);
      // Markers no wider than a third of the points' spacing, so that a dense curve stays a line.
      let spacing = box.right - box.left;
      for (let k = 1; k < points.length; k++) spacing = Math.min(spacing, xOfN(points[k][0]) - xOfN(points[k - 1][0]));
      const radius = Math.min(marker, spacing / 3);
      for (const [n, p] of points) {
        element('circle', { cx: round(xOfN(n)), cy: round(yOfPower(p)), r: round(radius), fill: colours.curve,
          'data-part': 'marker', 'data-n': n, 'data-power': p }, svg);
      }
    }
    return svg;
  }

  return { drawing, powerDrawing };
})();
