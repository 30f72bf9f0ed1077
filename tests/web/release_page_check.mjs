// The released page as a user opens it: the one HTML file, from a folder of its own, in headless
// Chromium with no network (every request but the page's own file refused, and a proxy that
// does not answer). Types the worksheet's example, computes, and prints the report's text on
// standard output; fails when the page raised an error or asked for anything but itself.
//   node tests/web/release_page_check.mjs PAGE.html CHROMIUM
// (scripts/release.sh --check compares the report with tests/release/example_report.txt.)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [pageFile, chromium] = process.argv.slice(2);
if (!pageFile || !chromium) {
  console.error('usage: node tests/web/release_page_check.mjs PAGE.html CHROMIUM');
  process.exit(2);
}
const pageUrl = pathToFileURL(path.resolve(pageFile)).href;
const example = ['100', '15', '50', '10', '0.6', '30', '95', '40'];

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-release-chromium-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--proxy-server=http://127.0.0.1:9', '--proxy-bypass-list=<-loopback>'],
});
let status = 0;
try {
  const page = await browser.newPage();
  const requests = [];
  const errors = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    requests.push(request.url());
    if (request.url() === pageUrl) request.continue();
    else request.abort();
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Ready.',
    { timeout: 120000 });
  for (let k = 1; k <= 8; k++) await page.type('#input' + k, example[k - 1]);
  await page.click('#compute');
  await page.waitForFunction(() => document.getElementById('report').textContent.length > 0,
    { timeout: 180000 });
  process.stdout.write(await page.$eval('#report', (element) => element.textContent));
  const others = requests.filter((url) => url !== pageUrl);
  if (others.length > 0) {
    console.error(`the page asked for more than itself: ${others.join(', ')}`);
    status = 1;
  }
  if (errors.length > 0) {
    console.error(`the page raised errors: ${errors.join('; ')}`);
    status = 1;
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
