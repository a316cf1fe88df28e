// The page: the form, the layout and the downloads. Every number and every
// line of text shown comes from the programs, run in a worker.
'use strict';
(function () {
  var FIELDS = ['response_type', 'design_name', 'structure_name', 'freq_pass', 'freq_stop', 'freq_sampling',
    'attn_pass', 'attn_stop', 'design_mar', 'frac_bit_len'];
  var $ = function (id) { return document.getElementById(id); };

  // The worker starts from the module's and its own text: a page opened from
  // disk may not load a script file for it. Where no worker can be started,
  // the same code runs on the page, between the page's events.
  function startRunner(onReply) {
    var source = $('wdf-module').textContent + '\n' + $('wdf-worker').textContent;
    try {
      var worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
      worker.onmessage = function (e) { onReply(e.data); };
      return {post: function (q) { worker.postMessage(q); }, stop: function () { worker.terminate(); }, kind: 'worker'};
    } catch (e) {
      var handle = new Function(source + '\nreturn wdfHandle;')();
      return {post: function (q) { setTimeout(function () { handle(q).then(onReply); }, 0); }, stop: null, kind: 'page'};
    }
  }

  // The answers as the designer reads them: the fields' text in order, up
  // to the first empty one (an answer left out ends the input there, as it
  // would at a terminal).
  function answersOfForm() {
    var words = [];
    for (var i = 0; i < FIELDS.length; i++) {
      var v = $(FIELDS[i]).value.trim();
      if (v === '') break;
      words.push(v);
    }
    return words.join(' ');
  }

  // A selection offers the typed word as well when it is none of its own,
  // so that the designer reads what was asked for.
  function setField(name, value) {
    var el = $(name);
    if (el.tagName === 'SELECT' && !Array.prototype.some.call(el.options, function (o) { return o.value === value; })) {
      var o = document.createElement('option');
      o.value = value;
      o.textContent = value + ' (as typed)';
      el.appendChild(o);
    }
    el.value = value;
  }

  // Ten answers fill the ten fields; anything after the tenth stays with the
  // tenth, as the designer would read it.
  function fillForm(answers) {
    var words = answers.trim().split(/\s+/).filter(function (w) { return w !== ''; });
    for (var i = 0; i < FIELDS.length; i++) {
      var v = i < FIELDS.length - 1 ? words[i] : words.slice(i).join(' ');
      setField(FIELDS[i], v === undefined ? '' : v);
    }
  }

  function wantedOfPage() {
    return {answers: answersOfForm(), bits: $('data_bits').value.trim(), words: $('words').value};
  }

  // Downloads: one object URL per link, replaced with its file.
  function offer(link, text, type) {
    if (link.href) URL.revokeObjectURL(link.href);
    if (text === null || text === undefined) {
      link.removeAttribute('href');
    } else {
      link.href = URL.createObjectURL(new Blob([text], {type: type || 'text/plain'}));
    }
  }

  function showLines(el, text) {
    // The programs' verdict lines stand out: met in green, missed in red.
    el.textContent = '';
    (text || '').split('\n').forEach(function (line, i, all) {
      var span = document.createElement('span');
      if (/: meet(s)? the scheme$/.test(line)) span.className = 'met';
      else if (/miss(es)? the scheme/.test(line)) span.className = 'missed';
      span.textContent = line + (i < all.length - 1 ? '\n' : '');
      el.appendChild(span);
    });
  }

  // The second run of wdf_response prints the judgement the first printed:
  // shown once.
  function afterCommonLines(text, earlier) {
    var a = text.split('\n'), b = (earlier || '').split('\n'), i = 0;
    while (i < a.length && i < b.length && a[i] === b[i]) i++;
    return a.slice(i).join('\n');
  }

  var state = {
    wanted: null,
    done: {},      // step: the key of its last run
    busy: false,
    sent: null,    // the step under way: {step, key}
    designStatus: null,
    responseOut: '',
    loadStart: performance.now(),
    firstDesign: null,
    times: {},
  };

  // The steps in order, the slowest last; each runs again when its inputs
  // change: the answers, and for the hardware the data width and the words.
  var STEPS = ['help', 'design', 'response', 'adders', 'verilog', 'rtl'];
  function keyOf(step, w) {
    return step === 'help' ? '' : step === 'verilog' || step === 'rtl' ? w.answers + '\n' + w.bits + '\n' + w.words
      : w.answers;
  }

  var render = {
    help: function (r) { $('help').textContent = r.help; },
    design: function (r) {
      state.designStatus = r.status;
      $('status').textContent = String(r.status);
      var line = $('status-line');
      line.textContent = r.status === 0 ? 'the report is written' : r.report !== null ? 'the report has no design'
        : 'refused: no report';
      line.className = r.status === 0 ? 'ok' : 'refused';
      $('messages').textContent = r.err;
      $('console').textContent = r.out;
      $('report').textContent = r.report === null ? '' : r.report;
      offer($('download-report'), r.report);
      if (state.firstDesign === null) state.firstDesign = performance.now() - state.loadStart;
    },
    response: function (r) {
      var plot = $('plot');
      plot.innerHTML = r.svg || '';
      var svg = plot.querySelector('svg');
      if (svg) svg.id = 'response';
      state.responseOut = r.out;
      showLines($('figures'), r.out);
      $('response-messages').textContent = r.err;
      offer($('download-svg'), r.svg, 'image/svg+xml');
      offer($('download-csv'), r.csv, 'text/csv');
      offer($('download-json'), r.json, 'application/json');
    },
    adders: function (r) {
      showLines($('adders'), afterCommonLines(r.out, state.responseOut));
      $('adders-messages').textContent = r.err;
      offer($('download-chosen'), r.chosen);
    },
    verilog: function (r) {
      $('rtl-messages').textContent = r.err;
      offer($('download-verilog'), r.verilog);
      var box = $('rtl-downloads');
      Array.prototype.slice.call(box.querySelectorAll('a.bench')).forEach(function (a) {
        offer(a, null);
        box.removeChild(a);
      });
      var tb = null;
      r.bench.forEach(function (f) {
        if (/\.tb\.v$/.test(f.name)) { tb = f.text; return; }
        var a = document.createElement('a');
        a.className = 'bench';
        a.id = 'download-' + f.name.replace(/^wdf_lattice\./, '').replace(/\./g, '-');
        a.download = f.name;
        a.textContent = f.name;
        offer(a, f.text);
        box.appendChild(a);
      });
      offer($('download-testbench'), tb);
    },
    rtl: function (r) {
      $('fixed-point').textContent = r.out;
      // The files' run refused it already where it was refused.
      if (r.err !== $('rtl-messages').textContent) $('rtl-messages').textContent += r.err;
    },
  };

  // A step without a design to work on shows nothing.
  function clearStep(step) {
    if (step === 'response') {
      render.response({svg: null, out: '', err: '', csv: null, json: null});
    } else if (step === 'adders') {
      render.adders({out: '', err: '', chosen: null});
    } else if (step === 'verilog') {
      render.verilog({err: '', verilog: null, bench: []});
    } else if (step === 'rtl') {
      render.rtl({out: '', err: ''});
    }
  }

  function showBusy(busy) {
    document.documentElement.dataset.busy = busy ? '1' : '0';
    $('busy').textContent = busy ? 'designing\u2026' : '';
    var t = state.times, parts = [];
    if (state.firstDesign !== null) parts.push('load to first design ' + state.firstDesign.toFixed(0) + ' ms');
    ['design', 'response', 'adders', 'verilog', 'rtl'].forEach(function (s) {
      if (t[s] !== undefined) parts.push(s + ' ' + t[s].toFixed(0) + ' ms');
    });
    $('timing').textContent = parts.length ? 'in ' + runner.kind + ': ' + parts.join(', ') : '';
  }

  // One request at a time: the first step whose last run was for other
  // answers runs next, so a change waits at most for the step under way
  // and what the page shows is always of the latest answers.
  function pump() {
    if (state.busy || state.wanted === null) return;
    var w = state.wanted;
    for (var i = 0; i < STEPS.length; i++) {
      var step = STEPS[i], key = keyOf(step, w);
      if (state.done[step] === key) continue;
      if (step !== 'design' && step !== 'help' && state.designStatus !== 0) {
        clearStep(step);
        state.done[step] = key;
        continue;
      }
      state.busy = true;
      state.sent = {step: step, key: key};
      showBusy(true);
      runner.post({step: step, key: key, answers: w.answers, bits: w.bits, words: w.words});
      return;
    }
    showBusy(false);
  }

  function onReply(r) {
    state.busy = false;
    state.done[r.step] = r.key;
    // A reply for answers changed meanwhile is not shown: the step runs
    // again for the new ones.
    if (state.wanted !== null && r.key === keyOf(r.step, state.wanted)) {
      state.times[r.step] = r.ms;
      render[r.step](r);
    } else if (r.step === 'design') {
      state.designStatus = null;
    }
    pump();
  }

  var timer = null;
  function changed() {
    clearTimeout(timer);
    timer = setTimeout(function () {
      state.wanted = wantedOfPage();
      var url = new URL(location.href);
      url.searchParams.set('answers', state.wanted.answers);
      url.searchParams.set('data-bits', state.wanted.bits);
      url.searchParams.set('words', state.wanted.words);
      try { history.replaceState(null, '', url.href); } catch (e) { /* a page from disk may refuse */ }
      // A step for answers no longer wanted that is still under way a
      // quarter of a second on (the noise figures of a long filter take
      // seconds) ends with its worker; a new worker starts from nothing.
      var sent = state.sent;
      if (state.busy && runner.stop && sent.key !== keyOf(sent.step, state.wanted)) {
        setTimeout(function () {
          if (!state.busy || state.sent !== sent) return;
          runner.stop();
          runner = startRunner(onReply);
          state.busy = false;
          state.done = {help: state.done.help};
          state.designStatus = null;
          pump();
        }, 250);
      }
      pump();
    }, 150);
  }

  var runner = startRunner(onReply);
  var asked = new URLSearchParams(location.search);
  if (asked.has('answers')) fillForm(asked.get('answers'));
  if (asked.has('data-bits')) $('data_bits').value = asked.get('data-bits');
  if (asked.has('words')) $('words').value = asked.get('words');
  $('answers').addEventListener('input', changed);
  $('answers').addEventListener('change', changed);
  $('answers').addEventListener('submit', function (e) { e.preventDefault(); });
  $('data_bits').addEventListener('input', changed);
  $('words').addEventListener('change', changed);
  state.wanted = wantedOfPage();
  showBusy(true);
  pump();
})();
