// The page: the worksheet's inputs, choices and check boxes, the controls' raw scores (a file
// opened or text pasted) for an analysis of two of their columns or a case's profile, Compute
// through the worker, and the results with Copy, Download, Print, Clear Results and the plot of
// the latest analysis; and the power panel, with its table and curve, a simulated study's
// progress and Cancel. The reading, the checks, their messages, the report and the plot's
// numbers and label texts all come from the core in the worker; the page only shows them.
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
  // `progress`, when given, is called with each progress message before the answer.
  function ask(message, progress = null) {
    return new Promise((resolve, reject) => {
      const id = nextRequest++;
      pending.set(id, { resolve, reject, progress });
      worker.postMessage({ ...message, id });
    });
  }
  worker.onmessage = (event) => {
    const waiting = pending.get(event.data.id);
    if (event.data.progress !== undefined) {
      if (waiting.progress) waiting.progress(event.data.progress);
      return;
    }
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
    dataCases.forEach((input, i) => hideMessage(dataCaseMessages[i], input));
    hideMessage(dataComputeMessage);
    hideMessage(profileMessage);
    powerInputs.forEach((input, i) => hideMessage(powerMessages[i], input));
    hideMessage(powerComputeMessage);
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

  // The report of an answer added to the results, with its plot (none for a profile).
  function addReport(answer, plot, seconds) {
    reportText += answer.slice(1);
    latestPlot = plot ? JSON.parse(plot) : null;
    showReport();
    // A plot on show follows the latest analysis, as the desktop plot window does.
    if (!plotFigure.hidden) setPlotShown(latestPlot !== null);
    report.scrollTop = report.scrollHeight;
    status.textContent = 'The report was added to the results (computed in ' + seconds + ' s).';
    report.focus();
  }

  // Asks the worker for a report; `refused(field, message)` shows a refusal.
  async function computeWith(button, message, refused) {
    if (computing || !rules) return;
    computing = true;
    button.setAttribute('aria-busy', 'true');
    hideAllMessages();
    status.textContent = 'Computing\u2026';
    try {
      const started = performance.now();
      const reply = await ask(message);
      const seconds = ((performance.now() - started) / 1000).toFixed(2);
      const answer = reply.answer;
      if (answer[0] === 'R') {
        addReport(answer, reply.plot, seconds);
      } else {
        const lineEnd = answer.indexOf('\n');
        status.textContent = '';
        refused(Number(answer.slice(1, lineEnd)), shownText(answer.slice(lineEnd + 1)));
      }
    } catch (e) {
      refused(0, 'The analysis stopped: ' + e.message);
    } finally {
      computing = false;
      button.removeAttribute('aria-busy');
    }
  }

  function compute() {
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
    return computeWith(computeButton, { kind: 'compute', request }, (field, message) => {
      if (field >= 1 && field <= 8) {
        showMessage(inputMessages[field - 1], message, inputs[field - 1]);
        inputs[field - 1].focus();
      } else {
        // An error of the analysis itself: shown by Compute; the worksheet then has the focus
        // in its first input.
        showMessage(computeMessage, message);
        inputs[0].focus();
      }
    });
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

  // The licence and the notices, in a modal dialog: Escape or Close shuts it, and the focus
  // returns to the button that opened it.
  const about = byId('about');
  byId('about-open').addEventListener('click', () => about.showModal());
  byId('about-close').addEventListener('click', () => about.close());
  about.addEventListener('close', () => byId('about-open').focus());

  // What Compute works from: the worksheet, or the data with the analysis of two columns or
  // the profile.
  function showMode() {
    const mode = document.querySelector('input[name="mode"]:checked').value;
    byId('worksheet').hidden = mode !== 'worksheet';
    byId('data-panel').hidden = mode !== 'data' && mode !== 'profile';
    powerForm.hidden = mode !== 'power';
    // The power panel shows its own table and curve: the analyses' results are set aside.
    byId('results').hidden = mode === 'power';
    dataForm.hidden = mode !== 'data';
    profileForm.hidden = mode !== 'profile';
  }
  document.querySelectorAll('input[name="mode"]').forEach((radio) => radio.addEventListener('change', showMode));

  // The data: the bytes of the file opened or of the text pasted, with their name, and their
  // columns once the worker has read the first line.
  const pastedName = 'pasted data';
  const dataFile = byId('data-file');
  const dataText = byId('data-text');
  const dataColumns = byId('data-columns');
  const dataMessage = byId('data-message');
  const dataForm = byId('data-form');
  const profileForm = byId('profile-form');
  const dataX = byId('data-x');
  const dataY = byId('data-y');
  const covariateRows = byId('covariate-rows');
  const profileRows = byId('profile-rows');
  const dataCases = [byId('data-case-x'), byId('data-case-y')];
  const dataCaseMessages = [byId('data-case-x-message'), byId('data-case-y-message')];
  const dataComputeButton = byId('data-compute');
  const dataComputeMessage = byId('data-compute-message');
  const profileButton = byId('profile-compute');
  const profileMessage = byId('profile-message');
  let data = null;  // { name, bytes, columns }
  let dataReading = 0;

  // A row for a column: its check box, named by the column, and an input for the case's value.
  function columnRow(kind, name, index, checked, value) {
    const row = document.createElement('div');
    row.className = 'column-row';
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.id = kind + '-use-' + index;
    box.dataset.name = name;
    box.checked = checked;
    label.append(box, ' ' + name);
    const input = document.createElement('input');
    input.type = 'text';
    input.id = kind + '-value-' + index;
    input.dataset.name = name;
    input.value = value;
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('inputmode', 'decimal');
    input.setAttribute('aria-label', "The case's " + (kind === 'covariate' ? 'value' : 'score') + ' on ' + name);
    // A value typed ticks its column.
    input.addEventListener('input', () => { if (input.value !== '') box.checked = true; });
    row.append(label, input);
    return row;
  }

  // The rows' choices by column name, kept when the data changes.
  function rowChoices(rows) {
    const choices = new Map();
    for (const box of rows.querySelectorAll('input[type="checkbox"]')) {
      const input = box.closest('.column-row').querySelector('input[type="text"]');
      choices.set(box.dataset.name, { checked: box.checked, value: input.value });
    }
    return choices;
  }

  function checkedRows(rows) {
    return [...rows.querySelectorAll('input[type="checkbox"]:checked')].filter((box) => !box.disabled)
      .map((box) => [box.dataset.name, box.closest('.column-row').querySelector('input[type="text"]').value]);
  }

  // The tests are no covariates: their rows are set aside.
  function setAsideTests() {
    for (const box of covariateRows.querySelectorAll('input[type="checkbox"]')) {
      const test = box.dataset.name === dataX.value || box.dataset.name === dataY.value;
      box.disabled = test;
      box.closest('.column-row').querySelector('input[type="text"]').disabled = test;
    }
  }
  dataX.addEventListener('change', setAsideTests);
  dataY.addEventListener('change', setAsideTests);

  function showColumns(columns) {
    const choose = (select, fallback) => {
      const kept = select.value;
      select.replaceChildren(...columns.map((name) => new Option(name, name)));
      select.value = columns.includes(kept) ? kept : (columns[fallback] ?? '');
    };
    choose(dataX, 0);
    choose(dataY, 1);
    const covariates = rowChoices(covariateRows);
    const profile = rowChoices(profileRows);
    covariateRows.replaceChildren(...columns.map((name, i) => {
      const kept = covariates.get(name) ?? { checked: false, value: '' };
      return columnRow('covariate', name, i, kept.checked, kept.value);
    }));
    profileRows.replaceChildren(...columns.map((name, i) => {
      const kept = profile.get(name) ?? { checked: false, value: '' };
      return columnRow('profile', name, i, kept.checked, kept.value);
    }));
    setAsideTests();
  }

  // Reads the data's columns; the latest data wins over a reading still under way.
  async function setData(name, bytes) {
    const reading = ++dataReading;
    hideMessage(dataMessage, dataText);
    if (bytes === null) {
      data = null;
      dataColumns.textContent = 'No data yet.';
      showColumns([]);
      return;
    }
    dataColumns.textContent = 'Reading ' + name + '\u2026';
    try {
      const reply = await ask({ kind: 'columns', name, bytes });
      if (reading !== dataReading) return;
      const answer = reply.answer;
      if (answer[0] === 'C') {
        const columns = answer.slice(1).split('\n').slice(0, -1);
        data = { name, bytes, columns };
        dataColumns.textContent = 'Columns of ' + name + ': ' + columns.join(', ');
        showColumns(columns);
      } else {
        data = null;
        dataColumns.textContent = 'No columns read.';
        showMessage(dataMessage, shownText(answer.slice(answer.indexOf('\n') + 1)));
        showColumns([]);
      }
    } catch (e) {
      if (reading === dataReading) showMessage(dataMessage, 'The data could not be read: ' + e.message);
    }
  }

  dataFile.addEventListener('change', async () => {
    const file = dataFile.files[0];
    if (!file) return;
    dataText.value = '';
    setData(file.name, new Uint8Array(await file.arrayBuffer()));
  });
  dataText.addEventListener('input', () => {
    dataFile.value = '';
    setData(pastedName, dataText.value === '' ? null : new TextEncoder().encode(dataText.value));
  });

  function noData(message) {
    if (data) return false;
    showMessage(message, 'Open or paste the controls\' scores first.');
    dataFile.focus();
    return true;
  }

  dataForm.addEventListener('submit', (event) => {
    event.preventDefault();
    hideAllMessages();
    if (noData(dataComputeMessage)) return;
    const request = {
      x: dataX.value,
      y: dataY.value,
      covariates: checkedRows(covariateRows).map(([name, value]) => name + '=' + value).join('\n'),
      caseX: dataCases[0].value,
      caseY: dataCases[1].value,
      test: checkedValue('data-test'),
      limits: checkedValue('data-limits'),
      notes: byId('data-notes').value,
      after: reportText !== '',
      calibratedPrior: byId('data-calibrated-prior').checked,
      deficits: byId('data-deficits').checked,
      effectSize: byId('data-effect-size').checked,
    };
    computeWith(dataComputeButton, { kind: 'computeData', name: data.name, bytes: data.bytes, request },
      (field, message) => {
        if (field === 7 || field === 8) {
          showMessage(dataCaseMessages[field - 7], message, dataCases[field - 7]);
          dataCases[field - 7].focus();
        } else {
          showMessage(dataComputeMessage, message);
        }
      });
  });

  profileForm.addEventListener('submit', (event) => {
    event.preventDefault();
    hideAllMessages();
    if (noData(profileMessage)) return;
    const tests = checkedRows(profileRows);
    if (tests.length < 2 || tests.length > 20) {
      showMessage(profileMessage, 'Tick 2 to 20 tests (' + tests.length + ' ticked).');
      return;
    }
    const request = {
      tests: tests.map(([name]) => name).join('\n'),
      cases: tests.map(([name, value]) => name + '=' + value).join('\n'),
      after: reportText !== '',
    };
    computeWith(profileButton, { kind: 'profile', name: data.name, bytes: data.bytes, request },
      (field, message) => showMessage(profileMessage, message));
  });

  // The power panel: talvane-cli power's choices; the table and the curve come from the core.
  const powerForm = byId('power-form');
  const powerTest = byId('power-test');
  const powerInputs = [1, 2, 3, 4, 5, 6, 7, 8].map((k) => byId('power-input' + k));
  const powerMessages = [1, 2, 3, 4, 5, 6, 7, 8].map((k) => byId('power-message' + k));
  const powerComputeButton = byId('power-compute');
  const powerCancelButton = byId('power-cancel');
  const powerComputeMessage = byId('power-compute-message');
  const powerProgress = byId('power-progress');
  const powerTable = byId('power-table');
  const powerCurve = byId('power-curve');
  const powerCurveDrawing = byId('power-curve-drawing');
  const differenceTests = ['unstandardized', 'revised-standardized', 'bayesian-standardized',
    'bayesian-unstandardized'];
  const closedForms = ['deficit', 'unstandardized'];

  // The choices that go with the test: Test Y's inputs and the correlation for the difference
  // tests, the tails for the tests for a deficit (two tails for the t test only), the target and
  // the step for the closed forms, the studies, iterations and seed for the simulated tests and
  // the prior for the Bayesian difference tests.
  function showPowerChoices() {
    const test = powerTest.value;
    const difference = differenceTests.includes(test);
    for (const row of powerForm.querySelectorAll('.power-y')) {
      row.hidden = !difference;
    }
    byId('power-tails').disabled = difference;
    byId('power-tails-both').disabled = test !== 'deficit';
    if (test !== 'deficit' && byId('power-tails-both').checked) byId('power-tails-lower').checked = true;
    byId('power-closed').disabled = !closedForms.includes(test);
    byId('power-simulated').disabled = closedForms.includes(test);
    byId('power-calibrated-prior').disabled = !test.startsWith('bayesian-') || !difference;
  }
  powerTest.addEventListener('change', showPowerChoices);
  powerInputs.forEach((input, i) => input.addEventListener('input', () => hideMessage(powerMessages[i], input)));

  // The request as talvane-cli power's options: an input hidden is not given, the target power
  // not given when empty; the tails, the target and the prior only where they go with the test
  // (the studies, iterations and seed are read for the simulated tests alone).
  function powerRequest() {
    const test = powerTest.value;
    const difference = differenceTests.includes(test);
    const bayesianDifference = difference && test.startsWith('bayesian-');
    return {
      test,
      inputs: powerInputs.map((input, i) => (!difference && [2, 3, 4, 7].includes(i) ? null : input.value)),
      alpha: byId('power-alpha').value,
      tails: difference ? 0 : checkedValue('power-tails'),
      targetPower: !closedForms.includes(test) || byId('power-target').value === '' ? null : byId('power-target').value,
      step: byId('power-step').value,
      studies: byId('power-studies').value,
      iterations: byId('power-iterations').value,
      seed: byId('power-seed').value,
      calibratedPrior: bayesianDifference && byId('power-calibrated-prior').checked,
    };
  }

  let powerCurveData = null;
  function showPowerCurve() {
    powerCurve.hidden = powerCurveData === null;
    powerCurveDrawing.replaceChildren(...(powerCurveData ? [TalvanePlot.powerDrawing(powerCurveData)] : []));
  }

  powerForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (computing || !rules) return;
    hideAllMessages();
    computing = true;
    powerComputeButton.setAttribute('aria-busy', 'true');
    powerComputeButton.disabled = true;
    powerCancelButton.disabled = false;
    powerProgress.textContent = 'Computing\u2026';
    try {
      const started = performance.now();
      const reply = await ask({ kind: 'power', request: powerRequest() }, (p) => {
        powerProgress.textContent = 'n = ' + p.n + ' (' + p.point + ' of ' + p.points + '): ' +
          p.done + ' of ' + p.studies + ' studies done';
      });
      const seconds = ((performance.now() - started) / 1000).toFixed(2);
      if (reply.stopped) {
        powerProgress.textContent = 'Cancelled: nothing was computed.';
      } else if (reply.answer[0] === 'R') {
        powerTable.textContent = reply.answer.slice(1);
        powerTable.hidden = false;
        powerCurveData = JSON.parse(reply.curve);
        showPowerCurve();
        powerProgress.textContent = 'Computed in ' + seconds + ' s.';
      } else {
        powerProgress.textContent = '';
        const lineEnd = reply.answer.indexOf('\n');
        const field = Number(reply.answer.slice(1, lineEnd));
        const message = shownText(reply.answer.slice(lineEnd + 1));
        if (field >= 1 && field <= 8) {
          showMessage(powerMessages[field - 1], message, powerInputs[field - 1]);
          powerInputs[field - 1].focus();
        } else {
          showMessage(powerComputeMessage, message);
        }
      }
    } catch (e) {
      powerProgress.textContent = '';
      showMessage(powerComputeMessage, 'The power study stopped: ' + e.message);
    } finally {
      computing = false;
      powerComputeButton.removeAttribute('aria-busy');
      powerComputeButton.disabled = false;
      powerCancelButton.disabled = true;
    }
  });

  // Cancel: the worker stops after the piece of studies under way.
  powerCancelButton.addEventListener('click', () => {
    powerCancelButton.disabled = true;
    powerProgress.textContent = 'Cancelling\u2026';
    ask({ kind: 'powerStop' });
  });

  // The curve as an SVG file of its own.
  byId('download-power-curve').addEventListener('click', () => {
    const svg = powerCurveDrawing.querySelector('svg');
    const text = '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(svg) + '\n';
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    link.download = 'power.svg';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });
  showPowerChoices();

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
