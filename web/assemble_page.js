// Makes the offline page: node assemble_page.js PAGE_FOLDER MODULE_JS MODULE_WASM OUTPUT_HTML.
// Puts into PAGE_FOLDER/talvane.html its style (style.css), its script (plot.js, then page.js)
// and the worker's script: the module's glue, the module's bytes in base64 and worker.js; and
// the program's version, its licence and the third-party notices as text. The result is one file
// that needs nothing else.
'use strict';
const fs = require('fs');
const path = require('path');

const [pageFolder, moduleJs, moduleWasm, output, version, licence, notices] = process.argv.slice(2);
if (!notices) {
  console.error('usage: node assemble_page.js PAGE_FOLDER MODULE_JS MODULE_WASM OUTPUT_HTML ' +
                'VERSION LICENSE THIRD-PARTY.md');
  process.exit(2);
}
// Text shown as it is inside the page's HTML.
const escapeHtml = (text) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const read = (name) => fs.readFileSync(path.join(pageFolder, name), 'utf8');

const workerScript = [
  fs.readFileSync(moduleJs, 'utf8'),
  `const TALVANE_WASM_BASE64 = "${fs.readFileSync(moduleWasm).toString('base64')}";`,
  read('worker.js'),
].join('\n');

const pieces = {
  STYLE: read('style.css'),
  WORKER: workerScript,
  PAGE: [read('plot.js'), read('page.js')].join('\n'),
  VERSION: escapeHtml(version),
  LICENSE: escapeHtml(fs.readFileSync(licence, 'utf8')),
  NOTICES: escapeHtml(fs.readFileSync(notices, 'utf8')),
};
let html = read('talvane.html');
for (const [name, text] of Object.entries(pieces)) {
  // A piece that closed its element early would break the page.
  const closing = name === 'STYLE' ? /<\/style/i : name === 'WORKER' || name === 'PAGE' ? /<\/script/i : /</;
  if (closing.test(text)) {
    console.error(`assemble_page.js: the ${name} piece holds a closing tag of its element`);
    process.exit(1);
  }
  const marker = `/*@${name}@*/`;
  if (html.split(marker).length !== 2) {
    console.error(`assemble_page.js: talvane.html must hold ${marker} once`);
    process.exit(1);
  }
  // A function, so that "$" in the piece is taken as it is.
  html = html.replace(marker, () => text);
}
fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, html);
