// For the Node.js programs of the WebAssembly build (a --pre-js of wasm-emscripten.cmake).
// NODERAWFS takes the standard streams for terminals whatever they are: here each is one only
// when Node.js says so, so that isatty() tells a redirected stream as on the host (talvane-cli's
// batch shows its progress line on a terminal alone).
Module['onRuntimeInitialized'] = function () {
  if (typeof FS === 'undefined' || typeof require !== 'function') return;
  var tty = require('tty');
  for (var fd = 0; fd <= 2; fd++) {
    if (FS.streams[fd]) FS.streams[fd].tty = tty.isatty(fd);
  }
};
