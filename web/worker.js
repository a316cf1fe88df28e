// The programs' runs for the page, in a worker (or on the page itself where
// it cannot start one). Each request names a step; the reply carries what
// the programs printed and the files they wrote, read from the module's
// in-memory file system, where every run works in the same directory.
'use strict';

var wdfReady = createWdf();

// The strings go to the program through the module's heap: passed as
// strings, ccall would copy them to its stack, which a long input overflows
// (it leaves the module broken for every later call).
function wdfRun(m, program, args, input) {
  var texts = [program, args.join('\n'), input || ''], at = [];
  try {
    texts.forEach(function (text) {
      var size = m.lengthBytesUTF8(text) + 1, p = m._malloc(size);
      if (p === 0) throw new Error('no memory for an input of ' + size + ' bytes');
      at.push(p);
      m.stringToUTF8(text, p, size);
    });
    var status = m._wdf_run(at[0], at[1], at[2]);
    return {status: status, out: m.UTF8ToString(m._wdf_stdout()), err: m.UTF8ToString(m._wdf_stderr())};
  } finally {
    at.forEach(function (p) { m._free(p); });
  }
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
  // A rate chain, as a shell would run it: wdf_chain, then the chain judged
  // and plotted, its fixed-point summary and its Verilog.
  chain: function (m, q) {
    m.FS.readdir('.').forEach(function (name) {
      if (/^chain/.test(name) || name === 'wdf_chain.v') wdfRemove(m, name);
    });
    var r = wdfRun(m, 'wdf_chain', q.chain.design);
    r.stages = [];
    r.file = wdfRead(m, 'chain.json');
    if (r.status !== 0 || r.file === null) return r;
    m.FS.readdir('.').sort().forEach(function (name) {
      if (/^chain_stage\d+\.dat$/.test(name)) r.stages.push({name: name, text: wdfRead(m, name)});
    });
    r.stages.sort(function (a, b) { return parseInt(a.name.slice(11), 10) - parseInt(b.name.slice(11), 10); });
    r.response = wdfRun(m, 'wdf_response', ['chain.json', '--svg', 'chain.svg']);
    r.svg = wdfRead(m, 'chain.svg');
    r.rtl = wdfRun(m, 'wdf_rtl', ['chain.json'].concat(q.chain.hardware));
    r.files = wdfRun(m, 'wdf_rtl', ['chain.json'].concat(q.chain.hardware, ['--verilog', 'wdf_chain.v', '--module', 'wdf_chain']));
    r.verilog = wdfRead(m, 'wdf_chain.v');
    return r;
  },
};

// One request: its step's reply, with the request's step and key and how
// long the programs took. A step that throws (the module failing to load, a
// program's run aborting) replies with the error, and the next request
// starts from a new module: one that threw may be left in any state.
function wdfHandle(q) {
  var start = null;
  return wdfReady.then(function (m) {
    start = performance.now();
    return wdfSteps[q.step](m, q);
  }).catch(function (e) {
    wdfReady = createWdf();
    return {error: String(e && e.message ? e.message : e)};
  }).then(function (r) {
    r.step = q.step;
    r.key = q.key;
    r.ms = start === null ? 0 : performance.now() - start;
    return r;
  });
}

if (typeof importScripts === 'function') {
  self.onmessage = function (e) {
    wdfHandle(e.data).then(function (r) { self.postMessage(r); });
  };
}
