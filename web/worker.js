// The programs' runs for the page, in a worker (or on the page itself where
// it cannot start one). Each request names a step; the reply carries what
// the programs printed and the files they wrote, read from the module's
// in-memory file system, where every run works in the same directory.
'use strict';

var wdfReady = createWdf();

function wdfRun(m, program, args, input) {
  var status = m.ccall('wdf_run', 'number', ['string', 'string', 'string'], [program, args.join('\n'), input || '']);
  return {status: status, out: m.ccall('wdf_stdout', 'string', [], []), err: m.ccall('wdf_stderr', 'string', [], [])};
}

function wdfRead(m, name) {
  try {
    return m.FS.readFile(name, {encoding: 'utf8'});
  } catch (e) {
    return null;
  }
}

function wdfRemove(m, name) {
  try {
    if (m.FS.isDir(m.FS.stat(name).mode)) {
      m.FS.readdir(name).forEach(function (entry) {
        if (entry !== '.' && entry !== '..') wdfRemove(m, name + '/' + entry);
      });
      m.FS.rmdir(name);
    } else {
      m.FS.unlink(name);
    }
  } catch (e) {
    // Not there: nothing to remove.
  }
}

// What each step runs: the command lines a shell would run in the
// directory of the report.
var wdfSteps = {
  help: function (m) {
    return {help: wdfRun(m, 'wdf_coeff', ['--help']).out};
  },
  // A refused design leaves no report: nothing of an earlier design stays.
  design: function (m, q) {
    ['Coeff.dat', 'chosen.dat', 'response.svg', 'response.csv', 'response.json', 'wdf_lattice.v', 'testbench']
      .forEach(function (name) { wdfRemove(m, name); });
    var r = wdfRun(m, 'wdf_coeff', [], q.answers + '\n');
    r.report = wdfRead(m, 'Coeff.dat');
    return r;
  },
  response: function (m, q) {
    var r = wdfRun(m, 'wdf_response', ['Coeff.dat', '--answers', q.answers, '--min-bits',
      '--svg', 'response.svg', '--csv', 'response.csv', '--json', 'response.json']);
    r.svg = wdfRead(m, 'response.svg');
    r.csv = wdfRead(m, 'response.csv');
    r.json = wdfRead(m, 'response.json');
    return r;
  },
  adders: function (m, q) {
    wdfRemove(m, 'chosen.dat');
    var r = wdfRun(m, 'wdf_response', ['Coeff.dat', '--answers', q.answers, '--fewest-adders', 'chosen.dat']);
    r.chosen = wdfRead(m, 'chosen.dat');
    return r;
  },
  // The module and its test bench of the words chosen, at the data width.
  verilog: function (m, q) {
    wdfRemove(m, 'wdf_lattice.v');
    wdfRemove(m, 'testbench');
    var r = wdfRun(m, 'wdf_rtl', [q.words, '--data-bits', q.bits, '--verilog', 'wdf_lattice.v',
      '--testbench', 'testbench']);
    r.verilog = wdfRead(m, 'wdf_lattice.v');
    r.bench = [];
    try {
      m.FS.readdir('testbench').forEach(function (name) {
        if (name !== '.' && name !== '..' && name !== 'wdf_lattice.v')
          r.bench.push({name: name, text: wdfRead(m, 'testbench/' + name)});
      });
    } catch (e) {
      // No bench written: the error says why.
    }
    return r;
  },
  // The fixed-point summary: its noise and limit-cycle runs take longest.
  rtl: function (m, q) {
    return wdfRun(m, 'wdf_rtl', [q.words, '--data-bits', q.bits]);
  },
};

// One request: its step's reply, with the request's step and key and how
// long the programs took.
function wdfHandle(q) {
  return wdfReady.then(function (m) {
    var start = performance.now();
    var r = wdfSteps[q.step](m, q);
    r.step = q.step;
    r.key = q.key;
    r.ms = performance.now() - start;
    return r;
  });
}

if (typeof importScripts === 'function') {
  self.onmessage = function (e) {
    wdfHandle(e.data).then(function (r) { self.postMessage(r); });
  };
}
