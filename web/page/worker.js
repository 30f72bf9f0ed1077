// The page's worker. Above this script stand the module's glue (the factory TalvaneModule) and
// TALVANE_WASM_BASE64, the module's bytes; the worker compiles them and answers the page's
// requests: the typing rules once, then one at a time the columns of the data and each
// Compute, with its plot when it made a report of a difference.
'use strict';

// The module is given its bytes, so it has nothing to load; nothing else here may reach out
// either (the page's Content-Security-Policy, which a blob worker inherits, forbids it too).
self.fetch = undefined;
self.XMLHttpRequest = undefined;
self.importScripts = undefined;

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Calls `name` with the data's bytes (copied into the module's memory) and its name before the
// other arguments.
function callWithData(module, name, bytes, dataName, types, args) {
  const pointer = module._malloc(Math.max(bytes.length, 1));
  try {
    module.HEAPU8.set(bytes, pointer);
    return module.ccall(name, 'string', ['number', 'number', 'string', ...types],
      [pointer, bytes.length, dataName, ...args]);
  } finally {
    module._free(pointer);
  }
}

const moduleReady = TalvaneModule({
  wasmBinary: decodeBase64(TALVANE_WASM_BASE64),
  print: () => {},
  printErr: (text) => console.warn(text),
});

self.onmessage = async (event) => {
  const { id, kind } = event.data;
  try {
    const module = await moduleReady;
    if (kind === 'rules') {
      postMessage({ id, answer: module.ccall('talvane_web_typing_rules', 'string', [], []) });
    } else if (kind === 'compute') {
      const r = event.data.request;
      const start = performance.now();
      const answer = module.ccall(
        'talvane_web_compute', 'string',
        ['string', 'string', 'string', 'string', 'string', 'string', 'string', 'string',
         'number', 'number', 'string', 'number', 'number', 'number', 'number'],
        [...r.inputs, r.test, r.limits, r.notes, r.after ? 1 : 0,
         r.calibratedPrior ? 1 : 0, r.deficits ? 1 : 0, r.effectSize ? 1 : 0]);
      // With a report comes the plot of its analysis: its numbers and label texts as JSON.
      const plot = answer[0] === 'R' ? module.ccall('talvane_web_plot', 'string', [], []) : '';
      postMessage({ id, answer, plot, milliseconds: performance.now() - start });
    } else if (kind === 'columns') {
      const answer = callWithData(module, 'talvane_web_columns', event.data.bytes, event.data.name, [], []);
      postMessage({ id, answer });
    } else if (kind === 'computeData') {
      const r = event.data.request;
      const answer = callWithData(module, 'talvane_web_compute_data', event.data.bytes, event.data.name,
        ['string', 'string', 'string', 'string', 'string', 'number', 'number', 'string', 'number',
         'number', 'number', 'number'],
        [r.x, r.y, r.covariates, r.caseX, r.caseY, r.test, r.limits, r.notes, r.after ? 1 : 0,
         r.calibratedPrior ? 1 : 0, r.deficits ? 1 : 0, r.effectSize ? 1 : 0]);
      const plot = answer[0] === 'R' ? module.ccall('talvane_web_plot', 'string', [], []) : '';
      postMessage({ id, answer, plot });
    } else if (kind === 'profile') {
      const r = event.data.request;
      const answer = callWithData(module, 'talvane_web_profile', event.data.bytes, event.data.name,
        ['string', 'string', 'number'], [r.tests, r.cases, r.after ? 1 : 0]);
      postMessage({ id, answer, plot: '' });
    } else {
      postMessage({ id, error: 'unknown request ' + kind });
    }
  } catch (e) {
    postMessage({ id, error: String(e && e.message ? e.message : e) });
  }
};
