// The offline page (build-wasm/web/talvane.html) in Debian's Chromium, headless, driven by
// puppeteer-core and checked against talvane-cli, which prints the same report and the same
// refusals as the worksheet:
//   cd tests/web && npm cit     (npm ci, then npm test)
// Environment: TALVANE_WEB_PAGE (the page; default build-wasm/web/talvane.html),
// TALVANE_CLI (the talvane-cli to compare with, a program or a .js file for node; default
// build/bin/talvane-cli, else build-wasm/bin/talvane-cli.js), CHROMIUM (default
// /usr/bin/chromium), TALVANE_WEB_SCREENSHOT (a PNG file to write the example's page into),
// TALVANE_WEB_PLOT_SCREENSHOT (a PNG file to write the example's results and plot into).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageFile = path.resolve(process.env.TALVANE_WEB_PAGE ?? path.join(root, 'build-wasm/web/talvane.html'));
const pageUrl = pathToFileURL(pageFile).href;
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';

function cliCommand() {
  const candidates = [process.env.TALVANE_CLI, path.join(root, 'build/bin/talvane-cli'),
    path.join(root, 'build-wasm/bin/talvane-cli.js')].filter(Boolean);
  const found = candidates.find((file) => fs.existsSync(file));
  if (!found) throw new Error('no talvane-cli to compare with: set TALVANE_CLI');
  return found.endsWith('.js') ? [process.execPath, found] : [found];
}
const cli = cliCommand();

function runCli(args, cwd = undefined) {
  const result = spawnSync(cli[0], [...cli.slice(1), ...args], { encoding: 'utf8', cwd });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// The worksheet's inputs in order, with talvane-cli's option for each and the example's value.
const inputs = [
  ['--mean-x', '100'], ['--sd-x', '15'], ['--mean-y', '50'], ['--sd-y', '10'],
  ['--correlation', '0.6'], ['--n', '30'], ['--case-x', '95'], ['--case-y', '40'],
];
const example = inputs.map(([, value]) => value);

// The worksheet's check boxes: the page's control and talvane-cli's options for each.
const checkBoxes = [
  { id: 'calibrated-prior', option: 'calibratedPrior', args: ['--prior', 'calibrated'], caption: 'Calibrated prior' },
  { id: 'deficits', option: 'deficits', args: ['--deficits', '--dissociation'], caption: 'Report deficits and dissociation' },
  { id: 'effect-size', option: 'effectSize', args: ['--effect-size'], caption: 'Report effect size (Z-DCC)' },
];

// talvane-cli's arguments for eight input texts and the page's choices.
function cliArgs(texts, { test = 'standardized', limits = 'two-sided', notes = [], ...boxes } = {}) {
  const args = [];
  texts.forEach((text, i) => args.push(inputs[i][0], text));
  if (test === 'unstandardized') args.push('--unstandardized');
  args.push('--limits', limits);
  for (const note of notes) args.push('--note', note);
  for (const box of checkBoxes) if (boxes[box.option]) args.push(...box.args);
  return args;
}

// The plot as talvane-cli draws it into an SVG file (--plot), or null when this talvane-cli draws
// no plot (the WebAssembly one).
const cliDrawsPlots = /--plot FILE/.test(runCli(['--help']).stdout + runCli(['--help']).stderr);
function cliPlotSvg(texts, options) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-plot-'));
  try {
    const file = path.join(folder, 'plot.svg');
    const result = runCli([...cliArgs(texts, options), '--plot', file]);
    assert.equal(result.status, 0, result.stderr);
    return fs.readFileSync(file, 'utf8');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const xmlText = (text) => text.replace(/&(lt|gt|quot|apos|amp|#\d+|#x[\da-f]+);/gi, (all, name) => ({
  lt: '<', gt: '>', quot: '"', apos: "'", amp: '&',
})[name] ?? String.fromCodePoint(Number(name.startsWith('#x') ? '0x' + name.slice(2) : name.slice(1))));

// The texts of an SVG file's <text> elements, in order.
const svgFileTexts = (svg) => [...svg.matchAll(/<text\b[^>]*>([^<]*)<\/text>/g)].map((m) => xmlText(m[1]));

const numbers = (text) => text.match(/-?[\d.]+(?:e[-+]?\d+)?/g).map(Number);
const pairs = (values) => values.flatMap((v, i) => (i % 2 ? [] : [[v, values[i + 1]]]));

// What talvane-cli's SVG (drawn by Qt from the same numbers, 1200 × 600) shows: its title, texts,
// the full-height marker lines' places, the histogram's bars, the band and the two paths (the
// tail, then the curve).
function cliPlotShapes(svg) {
  const top = 60;  // the panels' top and bottom at a height of 600
  const bottom = 600 - 6.5 * Math.max(10, 600 / 42);
  const rects = [...svg.matchAll(/<rect x="([^"]*)" y="([^"]*)" width="([^"]*)" height="([^"]*)"/g)]
    .map((m) => m.slice(1).map(Number))
    .filter(([x, y, w, h]) => !(x === 0 && y === 0 && w === 1200 && h === 600));
  const markers = [...svg.matchAll(/<polyline[^>]*points="([^"]*)"/g)].map((m) => numbers(m[1]))
    .filter((p) => p.length === 4 && p[0] === p[2] && Math.abs(p[1] - top) < 0.01 && Math.abs(p[3] - bottom) < 0.01)
    .map((p) => p[0]);
  const paths = [...svg.matchAll(/<path[^>]*\sd="([^"]*)"/g)].map((m) => pairs(numbers(m[1])));
  return {
    title: xmlText(svg.match(/<title>([^<]*)<\/title>/)[1]),
    texts: svgFileTexts(svg),
    markers: markers.sort((a, b) => a - b),
    bars: rects.filter(([x]) => x >= 600),
    band: rects.filter(([x]) => x < 600),
    // Qt closes the tail's path with a line back to its first point; the page's polygon closes
    // by itself.
    tail: paths[0].filter((p, i, all) => i < all.length - 1 || p[0] !== all[0][0] || p[1] !== all[0][1]),
    curve: paths[1],
  };
}

// The same of the page's plot.
const pagePlotShapes = (page) => page.$eval('#plot svg', (svg) => {
  const attributes = (e, names) => names.map((name) => Number(e.getAttribute(name)));
  const points = (e) => e.getAttribute('points').trim().split(/\s+/).map((p) => p.split(',').map(Number));
  const all = (part) => [...svg.querySelectorAll(`[data-part="${part}"]`)];
  return {
    title: svg.querySelector('title').textContent,
    texts: [...svg.querySelectorAll('text')].map((t) => t.textContent),
    markers: [...all('case-line'), ...all('estimate-line'), ...all('limit-line')]
      .map((line) => Number(line.getAttribute('x1'))).sort((a, b) => a - b),
    bars: all('bar').map((bar) => attributes(bar, ['x', 'y', 'width', 'height'])),
    band: all('band').map((band) => attributes(band, ['x', 'y', 'width', 'height'])),
    tail: points(all('tail')[0]),
    curve: points(all('curve')[0]),
    caseLine: Number(all('case-line')[0].getAttribute('x1')),
    panelLeft: Number(all('z-axis')[0].getAttribute('x1')),
  };
});

// The tail's label may be broken after its first word, by the width of its text in the fonts
// at hand: its pieces, between the case's label and the band's, are joined again.
function joinedTailLabel(texts) {
  const band = texts.findIndex((text, i) => i > 2 && /^Z-DCCC? /.test(text));
  return [...texts.slice(0, 3), texts.slice(3, band).join(' '), ...texts.slice(band)];
}

// Asserts that two lists of numbers (or of lists of them) agree within `tolerance` (Qt writes
// six significant digits).
function assertClose(actual, expected, what, tolerance = 0.01) {
  const flat = (v) => (Array.isArray(v) ? v.flat(Infinity) : [v]);
  const [a, e] = [flat(actual), flat(expected)];
  assert.equal(a.length, e.length, `${what}: ${a.length} numbers, ${e.length} expected`);
  a.forEach((value, i) => assert.ok(Math.abs(value - e[i]) <= tolerance, `${what}[${i}]: ${value}, ${e[i]} expected`));
}

// The CPU time (user and system, in seconds) of the browser and every process under it, from
// /proc (Linux).
function browserCpuSeconds() {
  const ticks = 100;  // USER_HZ
  const processes = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      processes.set(Number(entry), { parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / ticks });
    } catch { /* gone meanwhile */ }
  }
  const rootPid = browser.process().pid;
  const under = (pid) => {
    for (let p = pid; p > 1; p = processes.get(p)?.parent ?? 1) if (p === rootPid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, { cpu }] of processes) if (under(pid)) total += cpu;
  return total;
}

let browser;
let profile;
const diagnostics = [];

before(async () => {
  assert.ok(fs.existsSync(pageFile), `${pageFile} is not built (scripts/cross.sh wasm)`);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-chromium-'));
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await browser?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
  for (const line of diagnostics) console.log('# ' + line);
});

// A new tab with the page, ready to compute. Every request it makes is recorded and refused,
// but the page's own file.
async function openPage() {
  const page = await browser.newPage();
  const requests = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    requests.push(request.url());
    if (request.url() === pageUrl) request.continue();
    else request.abort();
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Ready.',
    { timeout: 60000 });
  return { page, requests, errors };
}

async function closePage({ page, requests, errors }) {
  assert.deepEqual(errors, [], 'the page raised no error');
  assert.deepEqual(requests, [pageUrl], 'the page asked for nothing but itself');
  await page.close();
}

async function typeInputs(page, texts) {
  for (let k = 1; k <= 8; k++) {
    await page.$eval('#input' + k, (input) => { input.value = ''; });
    if (texts[k - 1] !== '') await page.type('#input' + k, texts[k - 1]);
  }
}

const reportText = (page) => page.$eval('#report', (element) => element.textContent);

// Checks exactly the check boxes that `options` names ({ calibratedPrior, deficits, effectSize }),
// by clicking them as a user does.
async function setCheckBoxes(page, options) {
  for (const box of checkBoxes) {
    const checked = await page.$eval('#' + box.id, (input) => input.checked);
    if (checked !== Boolean(options[box.option])) await page.click('#' + box.id);
  }
}

// Compute, and the report's text once it has grown; the time from the click to the report.
async function compute(page, button = '#compute') {
  const before = await reportText(page);
  const started = Date.now();
  await page.click(button);
  await page.waitForFunction(
    (length) => document.getElementById('report').textContent.length > length,
    { timeout: 120000 }, before.length);
  return { text: await reportText(page), milliseconds: Date.now() - started };
}

// Compute with refused inputs: waits for a message to show.
async function computeRefused(page, button = '#compute') {
  await page.click(button);
  await page.waitForFunction(() => [...document.querySelectorAll('.message')].some((m) => !m.hidden),
    { timeout: 120000 });
}

const shownMessages = (page) => page.$$eval('.message', (messages) =>
  messages.filter((m) => !m.hidden).map((m) => ({ id: m.id, text: m.textContent })));

const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

describe('the offline page', () => {
  it('computes the example as talvane-cli reports it, from the keyboard', async () => {
    const view = await openPage();
    const { page } = view;
    await typeInputs(page, example);
    const { text, milliseconds } = await compute(page);
    const expected = runCli(cliArgs(example));
    assert.equal(expected.status, 0);
    assert.equal(text, expected.stdout);
    diagnostics.push(`the example, from Compute to the report: ${milliseconds} ms`);
    if (process.env.TALVANE_WEB_SCREENSHOT) {
      await page.setViewport({ width: 900, height: 1200 });
      await page.screenshot({ path: process.env.TALVANE_WEB_SCREENSHOT, fullPage: true });
    }
    await closePage(view);
  });

  const timings = [
    { name: 'no check box', options: {} },
    { name: 'the three check boxes', options: { calibratedPrior: true, deficits: true, effectSize: true } },
  ];
  for (const { name, options } of timings) {
    it(`times the example analysis with ${name}, a report each time`, async () => {
      const view = await openPage();
      const { page } = view;
      await typeInputs(page, example);
      await setCheckBoxes(page, options);
      const expected = runCli(cliArgs(example, options)).stdout;
      const times = [];
      const cpu = [];
      let previous = '';
      for (let run = 0; run < 5; run++) {
        const cpuBefore = browserCpuSeconds();
        const { text, milliseconds } = await compute(page);
        cpu.push(browserCpuSeconds() - cpuBefore);
        times.push(milliseconds);
        assert.ok(text.startsWith(previous) && text.endsWith(expected), `run ${run + 1}`);
        previous = text;
      }
      const sorted = [...times].sort((a, b) => a - b);
      diagnostics.push(`the example with ${name}, Compute to report, 5 runs (ms): ${times.join(', ')}; ` +
        `median ${sorted[2]}; the browser's CPU time per run (s): ${cpu.map((c) => c.toFixed(2)).join(', ')}; ` +
        `load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} CPUs`);
      await closePage(view);
    });
  }

  it('adds each further report after a rule line, with its test, limits and notes', async () => {
    const view = await openPage();
    const { page } = view;
    const runs = [
      { test: 'standardized', limits: 'two-sided', notes: '' },
      { test: 'unstandardized', limits: 'one-sided-lower', notes: 'first line\nsecond line' },
      // A last line break starts no line of its own, as in the worksheet's notes box.
      { test: 'standardized', limits: 'one-sided-upper', notes: 'one note\n' },
    ];
    await typeInputs(page, example);
    let previous = '';
    for (const run of runs) {
      await page.click('#test-' + run.test);
      await page.click('#limits-' + run.limits);
      await page.$eval('#notes', (notes) => { notes.value = ''; });
      if (run.notes) await page.type('#notes', run.notes);
      const { text } = await compute(page);
      const noteLines = run.notes.split('\n').filter((line, i, all) => i < all.length - 1 || line !== '');
      const expected = runCli(cliArgs(example, { ...run, notes: noteLines }));
      assert.equal(expected.status, 0);
      assert.ok(text.startsWith(previous), 'the earlier reports stay');
      const added = text.slice(previous.length);
      if (previous === '') {
        assert.equal(added, expected.stdout);
      } else {
        // The rule line, then the report.
        assert.ok(added.endsWith(expected.stdout), `report for ${JSON.stringify(run)}`);
        assert.match(added.slice(0, added.length - expected.stdout.length), /^_{20,}\n$/);
      }
      previous = text;
    }
    await closePage(view);
  });

  // The check boxes alone and together, with each test and kind of limits: each report is
  // talvane-cli's with the same options (after a rule line from the second on), and with every
  // box unchecked again the report is the plain one.
  it('reports what the worksheet\'s check boxes ask for, as talvane-cli does', async () => {
    const view = await openPage();
    const { page } = view;
    const runs = [
      { calibratedPrior: true },
      { deficits: true, test: 'unstandardized', limits: 'one-sided-lower' },
      { effectSize: true, limits: 'one-sided-upper' },
      { calibratedPrior: true, deficits: true, effectSize: true },
      { calibratedPrior: true, effectSize: true, test: 'unstandardized', limits: 'one-sided-upper' },
      {},
    ];
    await typeInputs(page, example);
    let previous = '';
    for (const run of runs) {
      await page.click('#test-' + (run.test ?? 'standardized'));
      await page.click('#limits-' + (run.limits ?? 'two-sided'));
      await setCheckBoxes(page, run);
      const { text } = await compute(page);
      const expected = runCli(cliArgs(example, run));
      assert.equal(expected.status, 0);
      assert.ok(text.startsWith(previous), 'the earlier reports stay');
      const added = text.slice(previous.length);
      const rule = previous === '' ? '' : added.slice(0, added.length - expected.stdout.length);
      assert.equal(added, rule + expected.stdout, `report for ${JSON.stringify(run)}`);
      if (previous !== '') assert.match(rule, /^_{20,}\n$/);
      previous = text;
    }
    await closePage(view);
  });

  // The calibrated prior at its smallest sample, four controls, whose drawn covariance matrices
  // are sometimes nearly singular: the page computes talvane-cli's report.
  it('computes the calibrated prior at its smallest sample, as talvane-cli does', async () => {
    const view = await openPage();
    const { page } = view;
    const texts = example.map((text, i) => (i === 5 ? '4' : text));
    await typeInputs(page, texts);
    await setCheckBoxes(page, { calibratedPrior: true });
    const { text } = await compute(page);
    const expected = runCli(cliArgs(texts, { calibratedPrior: true }));
    assert.equal(expected.status, 0, expected.stderr);
    assert.equal(text, expected.stdout);
    await closePage(view);
  });

  // The plot of the latest analysis, as talvane-cli draws it from the same numbers: the same
  // texts (the core's labels, the axes' ticks), the case's line, the point estimate and the
  // limits at the same places, the same bars, band, curve and shaded tail. The tail lies above
  // the case's line in the example and below it when the case's difference goes the other way.
  it('draws the latest analysis\'s plot as talvane-cli draws it, and downloads it', async (t) => {
    if (!cliDrawsPlots) {
      t.skip('this talvane-cli draws no plot');
      return;
    }
    const view = await openPage();
    const { page } = view;
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-download-'));
    try {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      assert.equal(await page.$eval('#show-plot', (b) => b.disabled), true, 'no plot before a report');
      const runs = [
        { texts: example, options: {} },
        { texts: example.map((text, i) => ({ 6: '85', 7: '55' })[i] ?? text), options: { test: 'unstandardized', limits: 'one-sided-lower' } },
        { texts: example, options: { calibratedPrior: true, limits: 'one-sided-upper' } },
      ];
      for (const [k, { texts, options }] of runs.entries()) {
        await typeInputs(page, texts);
        await page.click('#test-' + (options.test ?? 'standardized'));
        await page.click('#limits-' + (options.limits ?? 'two-sided'));
        await setCheckBoxes(page, options);
        await compute(page);
        // Shown once; then it follows each analysis.
        if (k === 0) {
          assert.equal(await page.$eval('#plot', (figure) => figure.hidden), true);
          await page.click('#show-plot');
          if (process.env.TALVANE_WEB_PLOT_SCREENSHOT) {
            await page.setViewport({ width: 900, height: 1200 });
            await (await page.$('#results')).screenshot({ path: process.env.TALVANE_WEB_PLOT_SCREENSHOT });
          }
        }
        const shown = await pagePlotShapes(page);
        const expected = cliPlotShapes(cliPlotSvg(texts, options));
        const what = JSON.stringify(options);
        assert.equal(shown.title, expected.title, what);
        assert.deepEqual(joinedTailLabel(shown.texts), joinedTailLabel(expected.texts), what);
        assert.equal(shown.markers.length, options.limits?.startsWith('one-sided') ? 3 : 4, what);
        assertClose(shown.markers, expected.markers, what + ' markers');
        assertClose(shown.bars, expected.bars, what + ' bars');
        assertClose(shown.band, expected.band, what + ' band');
        assertClose(shown.curve, expected.curve, what + ' curve');
        assertClose(shown.tail, expected.tail, what + ' tail');
        // The tail starts at the case's line when it lies above it, at the panel's left end when
        // below.
        assert.equal(shown.tail[0][0], texts[6] === '95' ? shown.caseLine : shown.panelLeft, what);
      }

      // Named by its title for assistive technology.
      const image = await page.$('#plot svg');
      const node = await page.accessibility.snapshot({ root: image });
      assert.equal(node.role, 'image');
      assert.equal(node.name, 'Bayesian standardized difference test');
      assert.match(node.description, /^Controls: mean X 100, .*; point estimate \d+\.\d{3}%; 95% upper limit \(one-sided\) /);

      // Download plot: a standalone SVG file with the texts shown.
      await page.click('#download-plot');
      const file = path.join(folder, 'plot.svg');
      for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
      const saved = fs.readFileSync(file, 'utf8');
      assert.match(saved, /^<\?xml version="1\.0" encoding="UTF-8"\?>\n<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
      assert.deepEqual(svgFileTexts(saved), (await pagePlotShapes(page)).texts);

      // Clear Results takes the plot with the reports.
      await page.click('#clear-results');
      assert.deepEqual(await page.$eval('#show-plot', (b) => [b.disabled, b.getAttribute('aria-expanded')]), [true, 'false']);
      assert.equal(await page.$eval('#plot', (figure) => figure.hidden), true);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
    await closePage(view);
  });

  it('downloads the results as the viewer saves them, copies and prints them', async () => {
    const view = await openPage();
    const { page } = view;
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-download-'));
    try {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      await page.evaluate(() => {
        window.copied = [];
        navigator.clipboard.writeText = async (text) => { window.copied.push(text); };
        window.printed = 0;
        window.print = () => { window.printed++; };
      });
      await typeInputs(page, example);
      const { text } = await compute(page);

      await page.click('#download');
      const file = path.join(folder, 'results.txt');
      for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
      const expected = runCli(cliArgs(example)).stdout;
      assert.deepEqual(fs.readFileSync(file), Buffer.from(expected.replace(/\n/g, '\r\n'), 'utf8'));

      await page.click('#copy');
      assert.deepEqual(await page.evaluate(() => window.copied), [text]);

      await page.click('#print');
      assert.equal(await page.evaluate(() => window.printed), 1);
      // On paper the report stands alone.
      await page.emulateMediaType('print');
      const shown = await page.evaluate(() => ['worksheet', 'report', 'copy'].map(
        (id) => document.getElementById(id).checkVisibility()));
      assert.deepEqual(shown, [false, true, false]);
      await page.emulateMediaType('screen');

      await page.click('#clear-results');
      assert.equal(await reportText(page), '');
      assert.equal(await page.$eval('#download', (b) => b.disabled), true);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
    await closePage(view);
  });

  // Inputs that the worksheet refuses (or an analysis that fails): the message is talvane-cli's,
  // shown next to the input it concerns, which gets the focus; nothing is added to the results.
  const refusals = [
    { name: 'an empty input', change: { 1: '' }, field: 1 },
    { name: 'a zero standard deviation', change: { 2: '0' }, field: 2 },
    { name: 'a negative standard deviation', change: { 4: '-3' }, field: 4 },
    { name: 'a correlation of 1', change: { 5: '1' }, field: 5 },
    { name: 'a sample size that is not whole', change: { 6: '2.5' }, field: 6 },
    { name: 'a sample size of 2', change: { 6: '2' }, field: 6 },
    { name: 'a score that is no number', change: { 8: '1-2' }, field: 8 },
    { name: 'two refused inputs: the first in order', change: { 5: '5', 2: '-1' }, field: 2 },
    {
      name: 'a covariance too close to singular (the analysis fails)',
      change: { 1: '0', 2: '.00001', 3: '0', 4: '999999', 5: '.99999', 6: '3', 7: '999999', 8: '-99999' },
      field: 0,
    },
    // The check box brings the refusal: the sample of 3 is taken under the standard prior.
    {
      name: 'a sample of 3 under the calibrated prior',
      change: { 6: '3' }, options: { calibratedPrior: true }, field: 0, status: 2,
    },
  ];
  for (const refusal of refusals) {
    it(`refuses ${refusal.name}`, async () => {
      const view = await openPage();
      const { page } = view;
      const texts = example.map((text, i) => refusal.change[i + 1] ?? text);
      const options = refusal.options ?? {};
      await typeInputs(page, texts);
      await setCheckBoxes(page, options);
      await computeRefused(page);
      const expected = runCli(cliArgs(texts, options));
      assert.equal(expected.status, refusal.status ?? (refusal.field === 0 ? 1 : 2));
      const message = expected.stderr.replace(/^talvane-cli: /, '').replace(/\n$/, '');
      const where = refusal.field === 0 ? 'compute-message' : 'message' + refusal.field;
      assert.deepEqual(await shownMessages(page), [{ id: where, text: message }]);
      assert.equal(await focusedId(page), 'input' + Math.max(refusal.field, 1));
      if (refusal.field > 0) {
        assert.equal(await page.$eval('#input' + refusal.field, (i) => i.getAttribute('aria-invalid')), 'true');
      }
      assert.equal(await reportText(page), '');
      // Corrected, the input computes and its message goes; so do the same inputs without the
      // check box that brought the refusal.
      if (refusal.field > 0 || refusal.options) {
        const corrected = refusal.field > 0 ? example : texts;
        if (refusal.field > 0) await typeInputs(page, example);
        await setCheckBoxes(page, {});
        const { text } = await compute(page);
        assert.equal(text, runCli(cliArgs(corrected)).stdout);
        assert.deepEqual(await shownMessages(page), []);
      }
      await closePage(view);
    });
  }

  // While typing, as the worksheet's inputs: digits, "-" and "." only, at most six characters.
  const typing = [
    { typed: '12a', kept: '12', message: 'INPUT ERROR\n\nEnter numeric data only.' },
    { typed: '1,', kept: '1', message: 'INPUT ERROR\n\nEnter numeric data only.' },
    { typed: '2 ', kept: '2', message: 'INPUT ERROR\n\nEnter numeric data only.' },
    { typed: '1234567', kept: '123456', message: 'Maximum length of input is 6 characters.' },
    { typed: '-.25e', kept: '-.25', message: 'INPUT ERROR\n\nEnter numeric data only.' },
    { typed: '-0.125', kept: '-0.125', message: null },
  ];
  it('takes only what the worksheet\'s inputs take while typing', async () => {
    const view = await openPage();
    const { page } = view;
    for (const { typed, kept, message } of typing) {
      await page.$eval('#input3', (input) => { input.value = ''; });
      await page.type('#input3', typed);
      assert.equal(await page.$eval('#input3', (input) => input.value), kept, typed);
      const shown = await shownMessages(page);
      if (message === null) {
        // A character taken clears an earlier message.
        assert.deepEqual(shown, [], typed);
      } else {
        assert.deepEqual(shown, [{ id: 'message3', text: message }], typed);
        // The next character taken clears it.
        await page.$eval('#input3', (input) => { input.value = ''; });
        await page.type('#input3', '7');
        assert.deepEqual(await shownMessages(page), [], typed);
      }
    }
    await closePage(view);
  });

  it('keeps the worksheet\'s keyboard order and labels', async () => {
    const view = await openPage();
    const { page } = view;
    await page.focus('#input1');
    const order = ['input1'];
    for (let i = 0; i < 18; i++) {
      await page.keyboard.press('Tab');
      order.push(await focusedId(page));
    }
    assert.deepEqual(order, [
      'input1', 'input2', 'input3', 'input4', 'input5', 'input6', 'input7', 'input8',
      'test-standardized', 'notes', 'calibrated-prior', 'deficits', 'effect-size', 'compute',
      'clear-data', 'limits-two-sided',
      // Then the results (whose buttons are disabled while there are none), the foot's licence
      // and notices, and out of the page.
      'report', 'about-open', '']);

    // Each input is named by its label, the worksheet's caption, which the report repeats.
    const report = runCli(cliArgs(example)).stdout.split('\n');
    const first = report.findIndex((line) => line.startsWith(' Option selected:')) + 1;
    const captions = report.slice(first, first + 8).map((line, i) => {
      const suffix = '= ' + example[i];
      assert.ok(line.endsWith(suffix), line);
      return line.slice(1, line.length - suffix.length) + ':';
    });
    const labels = await page.$$eval('#worksheet input[type="text"]', (all) =>
      all.map((input) => [...input.labels].map((label) => label.textContent)));
    assert.deepEqual(labels, captions.map((caption) => [caption]));

    // The check boxes: the worksheet's captions, unchecked at the start.
    const boxes = await page.$$eval('#worksheet input[type="checkbox"]', (all) =>
      all.map((input) => ({ id: input.id, labels: [...input.labels].map((l) => l.textContent.trim()), checked: input.checked })));
    assert.deepEqual(boxes, checkBoxes.map(({ id, caption }) => ({ id, labels: [caption], checked: false })));
    await closePage(view);
  });

  it('keeps a contrast of 4.5:1 for its text and 3:1 for the focus outline', async () => {
    const view = await openPage();
    const { page } = view;
    // A message, a report and the plot, so that they are measured too.
    await typeInputs(page, example);
    await compute(page);
    await page.click('#show-plot');
    await page.$eval('#input2', (input) => { input.value = ''; });
    await page.type('#input2', 'x');
    const measured = await page.evaluate(() => {
      const rgb = (text) => text.match(/[\d.]+/g).map(Number);
      const luminance = ([r, g, b]) => {
        const channel = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
        return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
      };
      const ratio = (a, b) => {
        const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (l1 + 0.05) / (l2 + 0.05);
      };
      const background = (element) => {
        for (let e = element; e; e = e.parentElement) {
          const colour = rgb(getComputedStyle(e).backgroundColor);
          if (colour.length === 3 || colour[3] > 0) return colour.slice(0, 3);
        }
        return [255, 255, 255];
      };
      const results = [];
      const selector = 'h1, h2, p, label, legend, input[type="text"], textarea, button:not(:disabled), pre';
      for (const element of document.querySelectorAll(selector)) {
        if (element.hidden || element.offsetParent === null) continue;
        const style = getComputedStyle(element);
        results.push({
          what: element.id || element.tagName.toLowerCase() + ':' + element.textContent.slice(0, 20),
          text: ratio(rgb(style.color).slice(0, 3), background(element)),
        });
      }
      // The plot's texts, on its white ground: their colour is their fill.
      const plotTexts = document.querySelectorAll('#plot text');
      if (plotTexts.length === 0) throw new Error('no plot shown');
      for (const element of plotTexts) {
        results.push({
          what: 'plot:' + element.textContent.slice(0, 20),
          text: ratio(rgb(getComputedStyle(element).fill).slice(0, 3), [255, 255, 255]),
        });
      }
      return results;
    });
    assert.ok(measured.length > 20);
    for (const { what, text } of measured) assert.ok(text >= 4.5, `${what}: ${text.toFixed(2)}:1`);
    // The outline colour of a focused control.
    await page.focus('#input1');
    const outline = await page.$eval('#input1', (input) => getComputedStyle(input).outlineColor);
    const [r, g, b] = outline.match(/\d+/g).map(Number);
    const channel = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
    const l = 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    assert.ok(1.05 / (l + 0.05) >= 3, `focus outline ${outline} on white`);
    const lowest = Math.min(...measured.map((m) => m.text));
    diagnostics.push(`lowest text contrast: ${lowest.toFixed(2)}:1 over ${measured.length} elements`);
    await closePage(view);
  });

  // The foot's version is talvane-cli's; its dialog holds the licence and the third-party
  // notices, opens from the foot and closes again with the focus back on its button.
  it('shows its version, and the licence and notices in a dialog from its foot', async () => {
    const view = await openPage();
    const { page } = view;
    const version = runCli(['--version']).stdout.split('\n')[0].replace(/^talvane-cli /, '');
    assert.match(version, /^\d+\.\d+\.\d+$/);
    assert.equal(await page.$eval('#version', (e) => e.textContent), version);
    assert.equal(await page.$eval('#about', (e) => e.open), false);
    await page.click('#about-open');
    assert.equal(await page.$eval('#about', (e) => e.open), true);
    const licence = await page.$eval('#licence-text', (e) => e.textContent);
    assert.ok(licence.startsWith('MIT License\n\nCopyright (c) 2026 The Talvane developers\n'), licence);
    const notices = await page.$eval('#notices-text', (e) => e.textContent);
    for (const text of ['Boost Software License 1.0', 'nlohmann/json', 'Emscripten']) {
      assert.ok(notices.includes(text), text);
    }
    await page.click('#about-close');
    assert.equal(await page.$eval('#about', (e) => e.open), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'about-open');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#about', (e) => e.open), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#about', (e) => e.open), false);
    await closePage(view);
  });

  it('forbids every kind of request, so that nothing can leave the page', async () => {
    const view = await openPage();
    const { page } = view;
    const blocked = await page.evaluate(async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      try { await fetch('http://127.0.0.1:9/'); } catch (e) { /* refused */ }
      const image = new Image();
      image.src = 'http://127.0.0.1:9/image.png';
      await new Promise((resolve) => { image.onerror = resolve; });
      await new Promise((resolve) => setTimeout(resolve, 100));
      return violations.sort();
    });
    assert.deepEqual(blocked, ['connect-src', 'img-src']);
    await closePage(view);
  });
});

// Controls from data and the profile: the page reads the controls' raw scores from a file
// opened (named by its name) or from text pasted (named "pasted data"), and its reports and
// refusals are talvane-cli's for the same file, run in its folder with its bare name.
describe('controls from data and the profile', () => {
  // Twelve controls with an id, two tests and two covariates; age runs from 55 to 84.
  const controls = 'id,memory,speed,age,education\n' +
    'c01,49.0,34.5,65,10\nc02,56.7,36.6,81,16\nc03,50.7,32.6,84,16\nc04,58.1,41.0,55,14\n' +
    'c05,44.2,30.1,77,9\nc06,61.0,43.2,60,18\nc07,47.5,31.0,72,12\nc08,52.3,36.9,68,11\n' +
    'c09,40.8,27.4,83,8\nc10,57.9,39.8,58,20\nc11,53.1,33.3,70,13\nc12,46.0,32.2,79,10\n';
  // The same with the fifth control's speed left blank (line 6, column 3).
  const blank = controls.replace('c05,44.2,30.1,', 'c05,44.2,,');
  let folder;
  before(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-data-'));
    fs.writeFileSync(path.join(folder, 'controls.csv'), controls);
    fs.writeFileSync(path.join(folder, 'blank.csv'), blank);
    fs.writeFileSync(path.join(folder, 'pasted data'), controls);
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  const columnsRead = (page, name) => page.waitForFunction(
    (name) => document.getElementById('data-columns').textContent.startsWith('Columns of ' + name + ':'),
    { timeout: 60000 }, name);

  async function openData(page, file, mode = 'data') {
    await page.click('#mode-' + mode);
    await (await page.$('#data-file')).uploadFile(path.join(folder, file));
    await columnsRead(page, file);
  }

  async function pasteData(page, text, mode) {
    await page.click('#mode-' + mode);
    await page.$eval('#data-text', (area, text) => {
      area.value = text;
      area.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
    await columnsRead(page, 'pasted data');
  }

  async function typeInto(page, selector, text) {
    await page.$eval(selector, (input) => { input.value = ''; });
    if (text !== '') await page.type(selector, text);
  }

  // Ticks exactly the rows (covariate or profile) named in `values`, with the case's value on
  // each, typed.
  async function setRows(page, kind, values) {
    const names = await page.$$eval(`#${kind}-rows input[type="checkbox"]`, (all) => all.map((box) => box.dataset.name));
    for (const name of names) {
      const value = values.find(([n]) => n === name)?.[1];
      await typeInto(page, `#${kind}-rows input[type="text"][data-name="${name}"]`, value ?? '');
      const box = `#${kind}-rows input[type="checkbox"][data-name="${name}"]`;
      if (await page.$eval(box, (b) => b.checked) !== (value !== undefined)) await page.click(box);
    }
  }

  async function fillDataForm(page, run) {
    await page.select('#data-x', run.x);
    await page.select('#data-y', run.y);
    await setRows(page, 'covariate', run.covariates ?? []);
    await typeInto(page, '#data-case-x', run.caseX);
    await typeInto(page, '#data-case-y', run.caseY);
    await page.click('#data-test-' + (run.test ?? 'standardized'));
    await page.click('#data-limits-' + (run.limits ?? 'two-sided'));
    await typeInto(page, '#data-notes', (run.notes ?? []).join('\n'));
    for (const box of checkBoxes) {
      const id = '#data-' + box.id;
      if (await page.$eval(id, (input) => input.checked) !== Boolean(run[box.option])) await page.click(id);
    }
  }

  function dataCliArgs(file, run) {
    const args = ['--controls', file, '--x', run.x, '--y', run.y];
    for (const [name, value] of run.covariates ?? []) args.push('--covariate', `${name}=${value}`);
    args.push('--case-x', run.caseX, '--case-y', run.caseY);
    if (run.test === 'unstandardized') args.push('--unstandardized');
    args.push('--limits', run.limits ?? 'two-sided');
    for (const note of run.notes ?? []) args.push('--note', note);
    for (const box of checkBoxes) if (run[box.option]) args.push(...box.args);
    return args;
  }

  const profileCliArgs = (file, tests) => ['profile', '--controls', file, '--tests', tests.map(([name]) => name).join(','),
    ...tests.flatMap(([name, value]) => ['--case', `${name}=${value}`])];

  // Each report after the first follows a rule line.
  function assertAdded(previous, text, expected, what) {
    assert.ok(text.startsWith(previous), `${what}: the earlier reports stay`);
    const added = text.slice(previous.length);
    const rule = previous === '' ? '' : added.slice(0, added.length - expected.length);
    assert.equal(added, rule + expected, what);
    if (previous !== '') assert.match(rule, /^_{20,}\n$/, what);
  }

  it('analyses two columns of an opened file, at the case\'s covariate values, as talvane-cli does', async () => {
    const view = await openPage();
    const { page } = view;
    await openData(page, 'controls.csv');
    assert.equal(await page.$eval('#data-columns', (p) => p.textContent),
      'Columns of controls.csv: id, memory, speed, age, education');
    assert.deepEqual(await page.$$eval('#data-x option', (all) => all.map((o) => o.value)),
      ['id', 'memory', 'speed', 'age', 'education']);
    const runs = [
      { name: 'no covariate', x: 'memory', y: 'speed', caseX: '38', caseY: '30' },
      {
        name: 'two covariates, the case outside the range of age', x: 'memory', y: 'speed', caseX: '38', caseY: '30',
        covariates: [['age', '90'], ['education', '12']], limits: 'one-sided-lower', effectSize: true,
        notes: ['first note', 'second note'], warning: 'age',
      },
      {
        name: 'the calibrated prior with deficits', x: 'speed', y: 'memory', caseX: '29.5', caseY: '52',
        covariates: [['education', '9.5']], limits: 'one-sided-upper', calibratedPrior: true, deficits: true,
      },
    ];
    let previous = '';
    for (const run of runs) {
      await fillDataForm(page, run);
      const { text } = await compute(page, '#data-compute');
      const expected = runCli(dataCliArgs('controls.csv', run), folder);
      assert.equal(expected.status, 0, expected.stderr);
      assertAdded(previous, text, expected.stdout, run.name);
      if (run.warning) {
        assert.match(expected.stdout, new RegExp(` Warning: the case's value of ${run.warning} lies outside the controls' range;\n`));
      }
      previous = text;
    }
    assert.match(previous, / Controls: controls\.csv \(n = 12\), Test X = speed, Test Y = memory\n/);

    // The plot of the latest analysis, conditioned on its covariate, as talvane-cli draws it.
    if (cliDrawsPlots) {
      await page.click('#show-plot');
      const svg = path.join(folder, 'plot.svg');
      const drawn = runCli([...dataCliArgs('controls.csv', runs[2]), '--plot', svg], folder);
      assert.equal(drawn.status, 0, drawn.stderr);
      const expected = cliPlotShapes(fs.readFileSync(svg, 'utf8'));
      const shown = await pagePlotShapes(page);
      assert.deepEqual(joinedTailLabel(shown.texts), joinedTailLabel(expected.texts));
      assert.ok(shown.texts.some((t) => t.endsWith('conditioned on education')), shown.texts.join(' | '));
      assertClose(shown.markers, expected.markers, 'markers');
      assertClose(shown.curve, expected.curve, 'curve');
    }
    await closePage(view);
  });

  // Refusals: talvane-cli's message, by the input it concerns (a case's score) or by Compute;
  // nothing is added to the results.
  const refusals = [
    {
      name: 'a blank cell in a column used (its line and column)', file: 'blank.csv',
      run: { x: 'memory', y: 'speed', caseX: '38', caseY: '30' }, where: 'data-compute-message',
    },
    {
      name: 'a covariate value that is no number', file: 'controls.csv',
      run: { x: 'memory', y: 'speed', caseX: '38', caseY: '30', covariates: [['age', '7x']] }, where: 'data-compute-message',
    },
    {
      name: 'covariates with the unstandardized test', file: 'controls.csv',
      run: { x: 'memory', y: 'speed', caseX: '38', caseY: '30', covariates: [['age', '70']], test: 'unstandardized' },
      where: 'data-compute-message',
    },
    {
      name: 'an empty score of the case', file: 'controls.csv',
      run: { x: 'memory', y: 'speed', caseX: '38', caseY: '' }, where: 'data-case-y-message', focus: 'data-case-y',
    },
  ];
  for (const refusal of refusals) {
    it(`refuses ${refusal.name} as talvane-cli does`, async () => {
      const view = await openPage();
      const { page } = view;
      await openData(page, refusal.file);
      await fillDataForm(page, refusal.run);
      await computeRefused(page, '#data-compute');
      const expected = runCli(dataCliArgs(refusal.file, refusal.run), folder);
      assert.equal(expected.status, 2);
      // The message alone: talvane-cli's prefix and the line to its help that may follow it left out.
      const message = expected.stderr.replace(/^talvane-cli: /, '').replace(/\n(Run 'talvane-cli [^'\n]*--help' for the options\.\n)?$/, '');
      assert.deepEqual(await shownMessages(page), [{ id: refusal.where, text: message }]);
      if (refusal.focus) assert.equal(await focusedId(page), refusal.focus);
      assert.equal(await reportText(page), '');
      await closePage(view);
    });
  }

  it('reports the case\'s profile from pasted scores as talvane-cli profile does', async () => {
    const view = await openPage();
    const { page } = view;
    await pasteData(page, controls, 'profile');
    const runs = [
      [['memory', '38'], ['speed', '30'], ['age', '70']],
      [['memory', '61'], ['education', '9']],
    ];
    let previous = '';
    for (const tests of runs) {
      await setRows(page, 'profile', tests);
      const { text } = await compute(page, '#profile-compute');
      const expected = runCli(profileCliArgs('pasted data', tests), folder);
      assert.equal(expected.status, 0, expected.stderr);
      assertAdded(previous, text, expected.stdout, tests.join(' '));
      previous = text;
    }
    assert.match(previous, / Controls: pasted data \(n = 12\)\n/);
    // A profile has no plot.
    assert.equal(await page.$eval('#show-plot', (b) => b.disabled), true);

    // A score that is no number: talvane-cli's refusal; fewer than two tests: the page's.
    const refused = [['memory', '61'], ['speed', '3x']];
    await setRows(page, 'profile', refused);
    await computeRefused(page, '#profile-compute');
    const expected = runCli(profileCliArgs('pasted data', refused), folder);
    assert.equal(expected.status, 2);
    assert.deepEqual(await shownMessages(page),
      [{ id: 'profile-message', text: expected.stderr.replace(/^talvane-cli: /, '').replace(/\n$/, '') }]);
    await setRows(page, 'profile', [['memory', '61']]);
    await computeRefused(page, '#profile-compute');
    assert.deepEqual(await shownMessages(page), [{ id: 'profile-message', text: 'Tick 2 to 20 tests (1 ticked).' }]);
    assert.equal(await reportText(page), previous);
    await closePage(view);
  });
});

describe('the power panel', () => {
  // The panel's inputs by talvane-cli power's options, in worksheet order.
  const powerOptions = ['--mean-x', '--sd-x', '--mean-y', '--sd-y', '--correlation', '--n', '--case-x', '--case-y'];
  const closedForms = ['deficit', 'unstandardized'];
  const differenceTests = ['unstandardized', 'revised-standardized', 'bayesian-standardized', 'bayesian-unstandardized'];

  async function typeInto(page, selector, text) {
    await page.$eval(selector, (input) => { input.value = ''; });
    if (text !== '') await page.type(selector, text);
  }

  // A run: the test, the inputs as [option, text], and the choices as the page's controls take
  // them (the page's defaults for those not named).
  async function fillPower(page, run) {
    await page.click('#mode-power');
    await page.select('#power-test', run.test);
    for (let k = 1; k <= 8; k++) {
      const given = run.inputs.find(([option]) => option === powerOptions[k - 1]);
      if (await page.$eval('#power-input' + k, (input) => input.closest('.row').hidden)) continue;
      await typeInto(page, '#power-input' + k, given ? given[1] : '');
    }
    await typeInto(page, '#power-alpha', run.alpha ?? '0.05');
    if (!differenceTests.includes(run.test)) await page.click('#power-tails-' + (run.tails ?? 'lower'));
    if (closedForms.includes(run.test)) {
      await typeInto(page, '#power-target', run.target ?? '');
      await typeInto(page, '#power-step', run.step ?? '0.005');
    } else {
      await typeInto(page, '#power-studies', run.studies ?? '200');
      await typeInto(page, '#power-iterations', run.iterations ?? '10000');
      await typeInto(page, '#power-seed', run.seed ?? '1');
      if (run.test.startsWith('bayesian-') && differenceTests.includes(run.test) &&
          await page.$eval('#power-calibrated-prior', (box) => box.checked) !== Boolean(run.calibrated)) {
        await page.click('#power-calibrated-prior');
      }
    }
  }

  // talvane-cli power's arguments for the same run: the page's defaults given outright.
  function powerCliArgs(run) {
    const args = ['power', run.test];
    for (const [option, text] of run.inputs) args.push(option, text);
    args.push('--alpha', run.alpha ?? '0.05');
    if (run.tails === 'upper') args.push('--higher-is-worse');
    if (run.tails === 'both') args.push('--two-tailed');
    if (closedForms.includes(run.test)) {
      if (run.target) args.push('--target-power', run.target);
      args.push('--step', run.step ?? '0.005');
    } else {
      args.push('--studies', run.studies ?? '200', '--iterations', run.iterations ?? '10000', '--seed', run.seed ?? '1');
      if (run.calibrated) args.push('--prior', 'calibrated');
    }
    return args;
  }

  const powerTable = (page) => page.$eval('#power-table', (pre) => (pre.hidden ? '' : pre.textContent));

  // Compute, and the table once it has changed.
  async function computePower(page) {
    const before = await powerTable(page);
    const started = Date.now();
    await page.click('#power-compute');
    await page.waitForFunction((before) => {
      const pre = document.getElementById('power-table');
      return !pre.hidden && pre.textContent !== before &&
        document.getElementById('power-progress').textContent.startsWith('Computed');
    }, { timeout: 300000 }, before);
    return { text: await powerTable(page), milliseconds: Date.now() - started };
  }

  // The curve's title, texts and each marker's n and power.
  const pageCurve = (page) => page.$eval('#power-curve svg', (svg) => ({
    title: svg.querySelector('title').textContent,
    texts: [...svg.querySelectorAll('text')].map((t) => t.textContent),
    markers: [...svg.querySelectorAll('[data-part="marker"]')].map((m) => [Number(m.dataset.n), Number(m.dataset.power)]),
    band: svg.querySelectorAll('[data-part="band"]').length,
  }));

  // The points talvane-cli power --json gives for the run.
  function cliPoints(run) {
    const result = runCli([...powerCliArgs(run), '--json']);
    assert.equal(result.status, 0, result.stderr);
    return JSON.parse(result.stdout).power.points.map((p) => [p.n, p.power]);
  }

  async function assertCurve(page, run, title, legend) {
    const curve = await pageCurve(page);
    assert.equal(curve.title, title);
    assert.ok(curve.texts.includes(legend), legend);
    for (const text of ['0.80', 'Control sample size (n)', 'Power']) assert.ok(curve.texts.includes(text), text);
    // The markers at the core's powers: a simulated one's to the bit (the counts are the same);
    // a closed form's, computed by Boost.Math in double, to a relative 1e-13, as the cross
    // checks compare the further tests (the table, which rounds, is the same bytes).
    const expected = cliPoints(run);
    if (closedForms.includes(run.test)) {
      assert.deepEqual(curve.markers.map(([n]) => n), expected.map(([n]) => n));
      curve.markers.forEach(([n, power], i) => assert.ok(Math.abs(power - expected[i][1]) <= 1e-13 * expected[i][1],
        `n ${n}: ${power}, ${expected[i][1]} expected`));
    } else {
      assert.deepEqual(curve.markers, expected);
    }
    assert.equal(curve.band, closedForms.includes(run.test) ? 0 : 1);
    if (cliDrawsPlots) {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-power-'));
      try {
        const file = path.join(folder, 'power.svg');
        assert.equal(runCli([...powerCliArgs(run), '--plot', file]).status, 0);
        const texts = svgFileTexts(fs.readFileSync(file, 'utf8'));
        for (const text of [title, legend, '0.80', 'Control sample size (n)', 'Power']) {
          assert.ok(texts.includes(text), `talvane-cli's curve has "${text}"`);
        }
      } finally {
        fs.rmSync(folder, { recursive: true, force: true });
      }
    }
  }

  it('shows a closed form\'s table and curve as talvane-cli power gives them', async () => {
    const view = await openPage();
    const { page } = view;
    const runs = [
      { test: 'deficit', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--case-x', '70'], ['--n', '5:60:5']], target: '0.6' },
      { test: 'deficit', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--case-x', '140'], ['--n', '16']], tails: 'both', step: '0.01', alpha: '0.01' },
      {
        test: 'unstandardized', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--mean-y', '50'], ['--sd-y', '10'],
          ['--correlation', '0.6'], ['--case-x', '70'], ['--case-y', '52'], ['--n', '4:40:4']], target: '0.5',
      },
    ];
    for (const run of runs) {
      await fillPower(page, run);
      const { text } = await computePower(page);
      const expected = runCli(powerCliArgs(run));
      assert.equal(expected.status, 0, expected.stderr);
      assert.equal(text, expected.stdout, run.test);
    }
    await assertCurve(page, runs[2], 'Power of the unstandardized difference test (closed form: the non-central t)',
      'power (closed form)');
    await closePage(view);
  });

  it('runs a simulated study in the worker with its progress, as talvane-cli power does', async () => {
    const view = await openPage();
    const { page } = view;
    // Every progress text the panel shows, kept as it changes.
    await page.evaluate(() => {
      window.progressSeen = [];
      new MutationObserver(() => window.progressSeen.push(document.getElementById('power-progress').textContent))
        .observe(document.getElementById('power-progress'), { childList: true, characterData: true, subtree: true });
    });
    const runs = [
      {
        test: 'bayesian-standardized', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--mean-y', '50'], ['--sd-y', '10'],
          ['--correlation', '0.6'], ['--case-x', '70'], ['--case-y', '52'], ['--n', '10:20:10']],
        studies: '40', iterations: '2000', seed: '3', calibrated: true,
      },
      { test: 'bayesian-deficit', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--case-x', '125'], ['--n', '8']], tails: 'upper', studies: '60', iterations: '1000' },
    ];
    for (const run of runs) {
      await fillPower(page, run);
      const { text, milliseconds } = await computePower(page);
      const expected = runCli(powerCliArgs(run));
      assert.equal(expected.status, 0, expected.stderr);
      assert.equal(text, expected.stdout, run.test);
      diagnostics.push(`power ${run.test}, ${run.inputs.at(-1)[1]}, ${run.studies} studies of ${run.iterations}: ${milliseconds} ms`);
    }
    const seen = await page.evaluate(() => window.progressSeen);
    assert.ok(seen.includes('n = 20 (2 of 2): 40 of 40 studies done'), seen.join(' | '));
    assert.ok(seen.some((text) => /^n = 10 \(1 of 2\): \d+ of 40 studies done$/.test(text)), seen.join(' | '));
    assert.equal(await page.$eval('#power-calibrated-prior', (box) => box.disabled), true, 'no prior for a deficit');
    await assertCurve(page, runs[1], 'Power of the Bayesian test for a deficit (simulated)',
      'simulated power, with its 95% Monte Carlo interval');
    await closePage(view);
  });

  const refusals = [
    {
      name: 'a target above the power\'s ceiling', where: 'power-compute-message',
      run: { test: 'deficit', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--case-x', '70'], ['--n', '16']], target: '0.8' },
    },
    {
      name: 'sample sizes out of order', where: 'power-compute-message',
      run: { test: 'deficit', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--case-x', '70'], ['--n', '20:10:5']] },
    },
    {
      name: 'an SD that is no number, by its input', where: 'power-message2', focus: 'power-input2',
      run: {
        test: 'revised-standardized', inputs: [['--mean-x', '100'], ['--sd-x', '1x'], ['--mean-y', '50'], ['--sd-y', '10'],
          ['--correlation', '0.6'], ['--case-x', '70'], ['--case-y', '52'], ['--n', '10']],
      },
    },
    {
      name: 'too small a sample for the calibrated prior', where: 'power-compute-message',
      run: {
        test: 'bayesian-unstandardized', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--mean-y', '50'], ['--sd-y', '10'],
          ['--correlation', '0.6'], ['--case-x', '70'], ['--case-y', '52'], ['--n', '3']], calibrated: true,
      },
    },
    {
      name: 'no studies', where: 'power-compute-message',
      run: { test: 'bayesian-deficit', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--case-x', '70'], ['--n', '10']], studies: '0' },
    },
  ];
  it('refuses what talvane-cli power refuses, in its words', async () => {
    const view = await openPage();
    const { page } = view;
    for (const refusal of refusals) {
      await fillPower(page, refusal.run);
      await computeRefused(page, '#power-compute');
      const expected = runCli(powerCliArgs(refusal.run));
      assert.equal(expected.status, 2, refusal.name);
      const message = expected.stderr.replace(/^talvane-cli: /, '').replace(/\n$/, '');
      assert.deepEqual(await shownMessages(page), [{ id: refusal.where, text: message }], refusal.name);
      if (refusal.focus) assert.equal(await focusedId(page), refusal.focus, refusal.name);
      assert.equal(await powerTable(page), '', refusal.name);
    }
    await closePage(view);
  });

  it('stops a simulated study at Cancel and stays usable', async () => {
    const view = await openPage();
    const { page } = view;
    // Long enough not to end by itself: 20 points of 200 studies of 5,000 iterations.
    const long = {
      test: 'bayesian-standardized', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--mean-y', '50'], ['--sd-y', '10'],
        ['--correlation', '0.6'], ['--case-x', '70'], ['--case-y', '52'], ['--n', '10:200:10']],
      studies: '200', iterations: '5000',
    };
    await fillPower(page, long);
    await page.click('#power-compute');
    await page.waitForFunction(() => / studies done$/.test(document.getElementById('power-progress').textContent),
      { timeout: 60000 });
    assert.equal(await page.$eval('#power-compute', (b) => b.disabled), true, 'no second run meanwhile');
    const started = Date.now();
    await page.click('#power-cancel');
    await page.waitForFunction(() => document.getElementById('power-progress').textContent === 'Cancelled: nothing was computed.',
      { timeout: 10000 });
    const stoppedIn = Date.now() - started;
    diagnostics.push(`power Cancel: stopped in ${stoppedIn} ms`);
    assert.ok(stoppedIn < 2000, `stopped in ${stoppedIn} ms`);
    assert.equal(await powerTable(page), '');
    assert.equal(await page.$eval('#power-cancel', (b) => b.disabled), true);

    // The page goes on: a small simulated study of the same test (none of the cancelled run's
    // counts in it), a closed form, then the worksheet's example.
    const small = { ...long, inputs: [...long.inputs.slice(0, -1), ['--n', '10:20:10']], studies: '12', iterations: '500' };
    await fillPower(page, small);
    assert.equal((await computePower(page)).text, runCli(powerCliArgs(small)).stdout);
    const closed = { test: 'deficit', inputs: [['--mean-x', '100'], ['--sd-x', '15'], ['--case-x', '70'], ['--n', '16']] };
    await fillPower(page, closed);
    assert.equal((await computePower(page)).text, runCli(powerCliArgs(closed)).stdout);
    await page.click('#mode-worksheet');
    await typeInputs(page, example);
    const { text } = await compute(page);
    assert.equal(text, runCli(cliArgs(example)).stdout);
    await closePage(view);
  });
});
