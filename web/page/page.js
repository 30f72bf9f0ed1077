// The page: the worksheet's inputs, choices and check boxes, Compute through the worker, and the
// results with Copy, Download, Print, Clear Results and the plot of the latest analysis. The
// reading, the checks, their messages, the report and the plot's numbers and label texts all
// come from the core in the worker; the page only shows them.
'use strict';
(() => {
  const byId = (id) => document.getElementById(id);
  const inputs = [1, 2, 3, 4, 5, 6, 7, 8].map((k) => byId('input' + k));
  const inputMessages = [1, 2, 3, 4, 5, 6, 7, 8].map((k) => byId('message' + k));
  const notes = byId('notes');
  const computeButton = byId('compute');
  const computeMessage = byId('compute-message');
  const status = byId('status');
  const report = byId('report');
  const resultButtons = ['copy', 'download', 'print', 'clear-results'].map(byId);
  const options = {
    calibratedPrior: byId('calibrated-prior'),
    deficits: byId('deficits'),
    effectSize: byId('effect-size'),
  };
  const showPlotButton = byId('show-plot');
  const plotFigure = byId('plot');
  const plotDrawing = byId('plot-drawing');

  // The results viewer's text: every line ended by '\n'.
  let reportText = '';
  // The worksheet's typing rules, from the core: { allowed, refusedKey, tooLong, maxLength }.
  let rules = null;
  let computing = false;
  // The plot of the latest analysis that made a report (web/src/plot_json.h), or null.
  let latestPlot = null;

  // The worker, from the script the page holds: no file is loaded.
  const workerSource = byId('worker-source').textContent;
  const worker = new Worker(URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' })));
  let nextRequest = 1;
  const pending = new Map();
  function ask(message) {
    return new Promise((resolve, reject) => {
      const id = nextRequest++;
      pending.set(id, { resolve, reject });
      worker.postMessage({ ...message, id });
    });
  }
  worker.onmessage = (event) => {
    const waiting = pending.get(event.data.id);
    pending.delete(event.data.id);
    if (event.data.error !== undefined) waiting.reject(new Error(event.data.error));
    else waiting.resolve(event.data);
  };
  worker.onerror = (event) => {
    status.textContent = 'The analysis could not be started: ' + event.message;
  };

  // A message of the core: '\r' breaks its lines.
  const shownText = (message) => message.replace(/\r/g, '\n');

  function showMessage(element, text, control) {
    element.textContent = text;
    element.hidden = false;
    element.setAttribute('role', 'alert');
    if (control) control.setAttribute('aria-invalid', 'true');
  }

  function hideMessage(element, control) {
    element.hidden = true;
    element.textContent = '';
    element.removeAttribute('role');
    if (control) control.removeAttribute('aria-invalid');
  }

  function hideAllMessages() {
    inputs.forEach((input, i) => hideMessage(inputMessages[i], input));
    hideMessage(computeMessage);
  }

  // Typing, as the worksheet's inputs take it: the characters the core lets through, at most
  // maxLength of them; anything else is refused with the core's message, and so is pasting
  // (the worksheet refuses Control+V).
  inputs.forEach((input, i) => {
    input.addEventListener('beforeinput', (event) => {
      if (!rules || !event.inputType.startsWith('insert')) return;
      if (event.inputType === 'insertFromPaste' || event.inputType === 'insertFromDrop') {
        event.preventDefault();
        showMessage(inputMessages[i], shownText(rules.refusedKey), input);
        return;
      }
      const typed = event.data ?? '';
      if ([...typed].some((c) => !rules.allowed.includes(c))) {
        event.preventDefault();
        showMessage(inputMessages[i], shownText(rules.refusedKey), input);
        return;
      }
      const selected = (input.selectionEnd ?? 0) - (input.selectionStart ?? 0);
      if (input.value.length - selected + typed.length > rules.maxLength) {
        event.preventDefault();
        showMessage(inputMessages[i], shownText(rules.tooLong), input);
      }
    });
    input.addEventListener('input', () => hideMessage(inputMessages[i], input));
  });

  function checkedValue(name) {
    return Number(document.querySelector('input[name="' + name + '"]:checked').value);
  }

  function showReport() {
    report.textContent = reportText;
    resultButtons.forEach((button) => { button.disabled = reportText === ''; });
    showPlotButton.disabled = reportText === '' || latestPlot === null;
  }

  function setPlotShown(shown) {
    plotFigure.hidden = !shown;
    showPlotButton.textContent = shown ? 'Hide plot' : 'Show plot';
    showPlotButton.setAttribute('aria-expanded', String(shown));
    plotDrawing.replaceChildren(...(shown ? [TalvanePlot.drawing(latestPlot)] : []));
  }

  async function compute() {
    if (computing || !rules) return;
    computing = true;
    computeButton.setAttribute('aria-busy', 'true');
    hideAllMessages();
    status.textContent = 'Computing\u2026';
    const request = {
      inputs: inputs.map((input) => input.value),
      test: checkedValue('test'),
      limits: checkedValue('limits'),
      notes: notes.value,
      after: reportText !== '',
      calibratedPrior: options.calibratedPrior.checked,
      deficits: options.deficits.checked,
      effectSize: options.effectSize.checked,
    };
    try {
      const started = performance.now();
      const reply = await ask({ kind: 'compute', request });
      const seconds = ((performance.now() - started) / 1000).toFixed(2);
      const answer = reply.answer;
      if (answer[0] === 'R') {
        reportText += answer.slice(1);
        latestPlot = JSON.parse(reply.plot);
        showReport();
        // A plot on show follows the latest analysis, as the desktop plot window does.
        if (!plotFigure.hidden) setPlotShown(true);
        report.scrollTop = report.scrollHeight;
        status.textContent = 'The report was added to the results (computed in ' + seconds + ' s).';
        report.focus();
      } else {
        const lineEnd = answer.indexOf('\n');
        const field = Number(answer.slice(1, lineEnd));
        const message = shownText(answer.slice(lineEnd + 1));
        status.textContent = '';
        if (field >= 1 && field <= 8) {
          showMessage(inputMessages[field - 1], message, inputs[field - 1]);
          inputs[field - 1].focus();
        } else {
          // An error of the analysis itself: shown by Compute; the worksheet then has the focus
          // in its first input.
          showMessage(computeMessage, message);
          inputs[0].focus();
        }
      }
    } catch (e) {
      showMessage(computeMessage, 'The analysis stopped: ' + e.message);
    } finally {
      computing = false;
      computeButton.removeAttribute('aria-busy');
    }
  }

  byId('worksheet').addEventListener('submit', (event) => {
    event.preventDefault();
    compute();
  });

  byId('clear-data').addEventListener('click', () => {
    inputs.forEach((input) => { input.value = ''; });
    notes.value = '';
    hideAllMessages();
    inputs[0].focus();
  });

  byId('copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(reportText);
    } catch (e) {
      // Without the clipboard API: the report's text selected and copied.
      const range = document.createRange();
      range.selectNodeContents(report);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      document.execCommand('copy');
      selection.removeAllRanges();
    }
    status.textContent = 'The results were copied.';
  });

  // The bytes of the viewer's Save Output: the text in UTF-8, each line ended by CR LF.
  byId('download').addEventListener('click', () => {
    const blob = new Blob([reportText.replace(/\n/g, '\r\n')], { type: 'text/plain' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'results.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });

  byId('print').addEventListener('click', () => window.print());

  byId('clear-results').addEventListener('click', () => {
    reportText = '';
    latestPlot = null;
    setPlotShown(false);
    showReport();
    status.textContent = 'The results were cleared.';
    inputs[0].focus();
  });

  showPlotButton.addEventListener('click', () => {
    setPlotShown(plotFigure.hidden);
    if (!plotFigure.hidden) plotFigure.scrollIntoView({ block: 'nearest' });
  });

  // The plot as an SVG file of its own.
  byId('download-plot').addEventListener('click', () => {
    const svg = plotDrawing.querySelector('svg');
    const text = '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(svg) + '\n';
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    link.download = 'plot.svg';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });

  computeButton.disabled = true;
  ask({ kind: 'rules' }).then((reply) => {
    const [allowed, refusedKey, tooLong, maxLength] = reply.answer.split('\n');
    rules = { allowed, refusedKey, tooLong, maxLength: Number(maxLength) };
    computeButton.disabled = false;
    status.textContent = 'Ready.';
  }, (e) => {
    status.textContent = 'The analysis could not be started: ' + e.message;
  });
  inputs[0].focus();
})();
