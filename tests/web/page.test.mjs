// The offline page (build-wasm/web/talvane.html) in Debian's Chromium, headless, driven by
// puppeteer-core and checked against talvane-cli, which prints the same report and the same
// refusals as the worksheet:
//   cd tests/web && npm cit     (npm ci, then npm test)
// Environment: TALVANE_WEB_PAGE (the page; default build-wasm/web/talvane.html),
// TALVANE_CLI (the talvane-cli to compare with, a program or a .js file for node; default
// build/bin/talvane-cli, else build-wasm/bin/talvane-cli.js), CHROMIUM (default
// /usr/bin/chromium), TALVANE_WEB_SCREENSHOT (a PNG file to write the example's page into).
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

function runCli(args) {
  const result = spawnSync(cli[0], [...cli.slice(1), ...args], { encoding: 'utf8' });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// The worksheet's inputs in order, with talvane-cli's option for each and the example's value.
const inputs = [
  ['--mean-x', '100'], ['--sd-x', '15'], ['--mean-y', '50'], ['--sd-y', '10'],
  ['--correlation', '0.6'], ['--n', '30'], ['--case-x', '95'], ['--case-y', '40'],
];
const example = inputs.map(([, value]) => value);

// talvane-cli's arguments for eight input texts and the page's choices.
function cliArgs(texts, { test = 'standardized', limits = 'two-sided', notes = [] } = {}) {
  const args = [];
  texts.forEach((text, i) => args.push(inputs[i][0], text));
  if (test === 'unstandardized') args.push('--unstandardized');
  args.push('--limits', limits);
  for (const note of notes) args.push('--note', note);
  return args;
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

// Compute, and the report's text once it has grown; the time from the click to the report.
async function compute(page) {
  const before = await reportText(page);
  const started = Date.now();
  await page.click('#compute');
  await page.waitForFunction(
    (length) => document.getElementById('report').textContent.length > length,
    { timeout: 120000 }, before.length);
  return { text: await reportText(page), milliseconds: Date.now() - started };
}

// Compute with refused inputs: waits for a message to show.
async function computeRefused(page) {
  await page.click('#compute');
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

  it('times the example analysis, a report each time', async () => {
    const view = await openPage();
    const { page } = view;
    await typeInputs(page, example);
    const expected = runCli(cliArgs(example)).stdout;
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
    diagnostics.push(`the example, Compute to report, 5 runs (ms): ${times.join(', ')}; ` +
      `median ${sorted[2]}; the browser's CPU time per run (s): ${cpu.map((c) => c.toFixed(2)).join(', ')}; ` +
      `load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} CPUs`);
    await closePage(view);
  });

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
  ];
  for (const refusal of refusals) {
    it(`refuses ${refusal.name}`, async () => {
      const view = await openPage();
      const { page } = view;
      const texts = example.map((text, i) => refusal.change[i + 1] ?? text);
      await typeInputs(page, texts);
      await computeRefused(page);
      const expected = runCli(cliArgs(texts));
      assert.equal(expected.status, refusal.field === 0 ? 1 : 2);
      const message = expected.stderr.replace(/^talvane-cli: /, '').replace(/\n$/, '');
      const where = refusal.field === 0 ? 'compute-message' : 'message' + refusal.field;
      assert.deepEqual(await shownMessages(page), [{ id: where, text: message }]);
      assert.equal(await focusedId(page), 'input' + Math.max(refusal.field, 1));
      if (refusal.field > 0) {
        assert.equal(await page.$eval('#input' + refusal.field, (i) => i.getAttribute('aria-invalid')), 'true');
      }
      assert.equal(await reportText(page), '');
      // Corrected, the input computes and its message goes.
      if (refusal.field > 0) {
        await typeInputs(page, example);
        const { text } = await compute(page);
        assert.equal(text, runCli(cliArgs(example)).stdout);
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
    for (let i = 0; i < 14; i++) {
      await page.keyboard.press('Tab');
      order.push(await focusedId(page));
    }
    assert.deepEqual(order, [
      'input1', 'input2', 'input3', 'input4', 'input5', 'input6', 'input7', 'input8',
      'test-standardized', 'notes', 'compute', 'clear-data', 'limits-two-sided',
      // Then the results (whose buttons are disabled while there are none), and out of the page.
      'report', '']);

    // Each input is named by its label, the worksheet's caption, which the report repeats.
    const report = runCli(cliArgs(example)).stdout.split('\n');
    const first = report.findIndex((line) => line.startsWith(' Option selected:')) + 1;
    const captions = report.slice(first, first + 8).map((line, i) => {
      const suffix = '= ' + example[i];
      assert.ok(line.endsWith(suffix), line);
      return line.slice(1, line.length - suffix.length) + ':';
    });
    const labels = await page.$$eval('input[type="text"]', (all) =>
      all.map((input) => [...input.labels].map((label) => label.textContent)));
    assert.deepEqual(labels, captions.map((caption) => [caption]));
    await closePage(view);
  });

  it('keeps a contrast of 4.5:1 for its text and 3:1 for the focus outline', async () => {
    const view = await openPage();
    const { page } = view;
    // A message and a report, so that they are measured too.
    await typeInputs(page, example);
    await compute(page);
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
