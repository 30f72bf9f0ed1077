// The page's worker. Above this script stand the module's glue (the factory TalvaneModule) and
// TALVANE_WASM_BASE64, the module's bytes; the worker compiles them and answers the page's
// requests: the typing rules once, then one at a time the columns of the data and each
// Compute, with its plot when it made a report of a difference, and each power study, a
// simulated one in pieces with its progress, stopped between pieces when the page asks.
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

// A piece of a simulated power study runs about this long, so that progress shows and a stop
// takes effect soon after it is asked for.
const powerPieceMilliseconds = 50;
// Set by the page's 'powerStop', seen between pieces.
let powerStopAsked = false;

// Lets the messages that came in meanwhile (a stop) be handled: a message to itself through a
// channel comes after them, with no timer's delay.
function messagesHandled() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// A power study: a closed form's table at once; a simulated test's studies point by point, in
// pieces of about powerPieceMilliseconds (a study at least), with a stop between them and a
// progress message after them (at most five a second). The answer comes with the curve's JSON
// when there is a table.
async function power(module, id, r) {
  const nullable = (text) => (text === null || text === undefined ? null : text);
  let answer = module.ccall('talvane_web_power', 'string',
    ['string', ...Array(8).fill('string'), 'string', 'number', 'string', 'string', 'string',
     'string', 'string', 'number'],
    [r.test, ...r.inputs.map(nullable), r.alpha, r.tails, nullable(r.targetPower), r.step,
     r.studies, r.iterations, r.seed, r.calibratedPrior ? 1 : 0]);
  if (answer[0] === 'S') {
    const [studiesLine, sizesLine] = answer.slice(1).split('\n');
    const studies = Number(studiesLine);
    const sizes = sizesLine.split(',').map(Number);
    powerStopAsked = false;
    let piece = 1;
    let progressShown = performance.now();
    for (let point = 0; point < sizes.length; point++) {
      for (let done = 0; done < studies;) {
        const last = Math.min(studies, done + piece);
        const started = performance.now();
        const error = module.ccall('talvane_web_power_studies', 'string',
          ['number', 'number', 'number'], [point, done, last]);
        if (error !== '') {
          postMessage({ id, answer: error, curve: '' });
          return;
        }
        const took = performance.now() - started;
        if (took < powerPieceMilliseconds / 2) piece *= 2;
        else if (took > powerPieceMilliseconds * 2 && piece > 1) piece = Math.max(1, Math.floor(piece / 2));
        done = last;
        // The progress at most five times a second, and at the end of each point.
        if (done === studies || performance.now() - progressShown >= 200) {
          progressShown = performance.now();
          postMessage({ id, progress: { n: sizes[point], point: point + 1, points: sizes.length, done, studies } });
        }
        await messagesHandled();
        if (powerStopAsked) {
          postMessage({ id, stopped: true });
          return;
        }
      }
    }
    answer = module.ccall('talvane_web_power_table', 'string', [], []);
  }
  const curve = answer[0] === 'R' ? module.ccall('talvane_web_power_curve', 'string', [], []) : '';
  postMessage({ id, answer, curve });
}

const moduleReady = TalvaneModule({
  wasmBinary: decodeBase64(TALVANE_WASM_BASE64),
  print: () => {},
  printErr: (text) => console.warn(text),
});

self.onmessage = async (event) => {
  const { id, kind } = event.data;
  if (kind === 'powerStop') {
    powerStopAsked = true;
    postMessage({ id });
    return;
  }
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
    } else if (kind === 'power') {
      await power(module, id, event.data.request);
    } else {
      postMessage({ id, error: 'unknown request ' + kind });
    }
  } catch (e) {
    postMessage({ id, error: String(e && e.message ? e.message : e) });
  }
};
