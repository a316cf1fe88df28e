// The page: the form, the layout and the downloads. Every number and every
// line of text shown comes from the programs, run in a worker.
'use strict';
(function () {
  var FIELDS = ['response_type', 'design_name', 'structure_name', 'freq_pass', 'freq_stop', 'freq_sampling',
    'attn_pass', 'attn_stop', 'design_mar', 'frac_bit_len'];
  var $ = function (id) { return document.getElementById(id); };

  // The most characters passed on for the answers or the data width: ten
  // answers of the designer's longest (1024 characters) fit. Longer text is
  // refused before any run.
  var LONGEST = 16384;
  // Control characters are refused in every value, as the programs refuse
  // them in an answer or an option: all but the tab, the one a field holds
  // (a field drops line breaks; in the address's answers any white space
  // separates two answers, as at a terminal).
  var CONTROL = /[\x00-\x08\x0a-\x1f\x7f]/;
  var WORD_FILES = ['Coeff.dat', 'chosen.dat'];

  // The worker starts from the module's and its own text: a page opened from
  // disk may not load a script file for it. Where no worker can be started,
  // the same code runs on the page, between the page's events.
  function startRunner(onReply) {
    var source = $('wdf-module').textContent + '\n' + $('wdf-worker').textContent;
    try {
      var worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
      // A worker that fails outside a step (its script, its memory) replies
      // for the step under way, and for every later one, with its error.
      var pending = null, broken = null;
      var fail = function (q) { onReply({step: q.step, key: q.key, error: broken}); };
      worker.onmessage = function (e) {
        pending = null;
        onReply(e.data);
      };
      worker.onerror = function (e) {
        e.preventDefault();
        broken = e.message || 'the worker stopped';
        if (pending !== null) fail(pending);
        pending = null;
      };
      return {
        post: function (q) {
          if (broken !== null) {
            setTimeout(function () { fail(q); }, 0);
          } else {
            pending = q;
            worker.postMessage(q);
          }
        },
        stop: function () { worker.terminate(); },
        kind: 'worker',
      };
    } catch (e) {
      var handle = new Function(source + '\nreturn wdfHandle;')();
      return {post: function (q) {
        setTimeout(function () {
          handle(q).then(onReply, function (e) { onReply({step: q.step, key: q.key, error: String(e)}); });
        }, 0);
      }, stop: null, kind: 'page'};
    }
  }

  // Values of the address a field cannot hold as they are (a field drops
  // line breaks): the value stays as asked, and so is refused, until the
  // field changes.
  var asked = {};
  function valueOf(id) {
    return Object.prototype.hasOwnProperty.call(asked, id) ? asked[id] : $(id).value;
  }

  // A value as the programs print one they refuse: control characters
  // escaped, a long one cut.
  function quoted(v) {
    var shown = v.length > 60 ? v.slice(0, 60) + '...' : v;
    return "'" + shown.replace(/[\x00-\x1f\x7f]/g, function (c) {
      return '\\x' + ('0' + c.charCodeAt(0).toString(16)).slice(-2);
    }) + "'";
  }

  // Why the page refuses to pass a value on, or null.
  function refusalOf(what, v) {
    if (v.length > LONGEST) {
      return 'wdf.html: ' + what + ': ' + v.length + ' characters, more than the ' + LONGEST + ' the page reads';
    }
    if (CONTROL.test(v)) return 'wdf.html: ' + what + ': control characters are refused, read ' + quoted(v);
    return null;
  }

  // The answers as the designer reads them: the fields' text in order, up
  // to the first empty one (an answer left out ends the input there, as it
  // would at a terminal); and why the page refuses them, or null.
  function answersOfForm() {
    var words = [], refusal = null;
    for (var i = 0; i < FIELDS.length; i++) {
      var v = valueOf(FIELDS[i]).trim();
      if (v === '') break;
      words.push(v);
      if (refusal === null && CONTROL.test(v)) {
        var label = document.querySelector('label[for="' + FIELDS[i] + '"]').textContent.match(/^(\d+) (.*)$/);
        refusal = refusalOf('answer ' + label[1] + ' (' + label[2].toLowerCase() + ')', v);
      }
    }
    var text = words.join(' ');
    return {text: text, refusal: text.length > LONGEST ? refusalOf('the answers', text) : refusal};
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
    if (el.value !== value) asked[name] = value;
    else delete asked[name];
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

  // The rate chain's command lines, while its section is open (null when
  // closed), and why the page refuses its values, or null.
  var CHAIN_FIELDS = [['chain_rate', '--rate'], ['chain_factor', '--factor'], ['chain_pass', '--pass'],
    ['chain_ripple', '--ripple'], ['chain_alias', '--alias'], ['chain_approximation', '--approximation'],
    ['chain_margin', '--margin'], ['chain_bits', '--bits']];
  function chainOfForm() {
    if (!$('chain').open) return {chain: null, refusal: null};
    var design = [], refusal = null;
    var take = function (id, option, into) {
      var v = $(id).value.trim();
      if (refusal === null) refusal = refusalOf(option, v);
      into.push(option, v);
    };
    CHAIN_FIELDS.forEach(function (f) { take(f[0], f[1], design); });
    design.push($('chain_direction').value === 'interpolate' ? '--interpolate' : '--decimate');
    var hardware = [];
    take('chain_data_bits', '--data-bits', hardware);
    hardware.push('--architecture', $('chain_architecture').value, '--interface', $('chain_interface').value);
    return {chain: {design: design, hardware: hardware}, refusal: refusal};
  }

  // What the runs are for, and why the page refuses the answers, or the
  // data width and the words, before any run (null where it does not).
  function wantedOfPage() {
    var a = answersOfForm(), bits = valueOf('data_bits').trim(), words = valueOf('words');
    var rtl = [refusalOf('data width', bits)];
    if (WORD_FILES.indexOf(words) < 0) {
      rtl.push('wdf.html: words: expected ' + WORD_FILES.join(' or ') + ', read ' + quoted(words));
    }
    rtl = rtl.filter(function (line) { return line !== null; });
    var c = chainOfForm();
    return {answers: a.text, bits: bits, words: words, refusal: a.refusal,
      rtlRefusal: rtl.length ? rtl.join('\n') : null, chain: c.chain, chainRefusal: c.refusal};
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
    failed: null,  // the inputs a step failed for: shown, not run again
    designStatus: null,
    responseOut: '',
    loadStart: performance.now(),
    firstDesign: null,
    times: {},
  };

  // The steps in order, the slowest last; each runs again when its inputs
  // change: the answers, and for the hardware the data width and the words.
  // The rate chain, last, runs on its own values alone.
  var STEPS = ['help', 'design', 'response', 'adders', 'verilog', 'rtl', 'chain'];
  function keyOf(step, w) {
    if (step === 'chain') return JSON.stringify(w.chain);
    return step === 'help' ? '' : step === 'verilog' || step === 'rtl' ? w.answers + '\n' + w.bits + '\n' + w.words
      : w.answers;
  }
  var PROGRAM = {design: 'wdf_coeff', response: 'wdf_response', adders: 'wdf_response', verilog: 'wdf_rtl',
    rtl: 'wdf_rtl', chain: 'wdf_chain'};
  var MESSAGES = {response: 'response-messages', adders: 'adders-messages', verilog: 'rtl-messages',
    rtl: 'rtl-messages', chain: 'chain-messages'};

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
    chain: function (r) {
      $('chain-status').textContent = r.status === undefined ? '' : String(r.status);
      $('chain-console').textContent = r.out || '';
      var none = {out: '', err: ''}, response = r.response || none, rtl = r.rtl || none, files = r.files || none;
      // The Verilog run prints what the summary's run printed on a refusal.
      $('chain-messages').textContent = (r.err || '') + response.err + rtl.err + (files.err !== rtl.err ? files.err : '');
      var plot = $('chain-plot');
      plot.innerHTML = r.svg || '';
      var svg = plot.querySelector('svg');
      if (svg) svg.id = 'chain-response';
      showLines($('chain-figures'), response.out);
      $('chain-fixed-point').textContent = rtl.out;
      $('chain-reports').textContent = (r.stages || []).map(function (f) { return '# ' + f.name + '\n' + f.text; }).join('\n');
      offer($('download-chain'), r.file === undefined ? null : r.file);
      offer($('download-chain-verilog'), r.verilog === undefined ? null : r.verilog);
      var box = $('chain-downloads');
      Array.prototype.slice.call(box.querySelectorAll('a.stage')).forEach(function (a) {
        offer(a, null);
        box.removeChild(a);
      });
      (r.stages || []).forEach(function (f) {
        var a = document.createElement('a');
        a.className = 'stage';
        a.id = 'download-' + f.name.replace(/\./g, '-');
        a.download = f.name;
        a.textContent = f.name;
        offer(a, f.text);
        box.insertBefore(a, $('download-chain-verilog'));
      });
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
    } else if (step === 'chain') {
      render.chain({out: '', err: ''});
    }
  }

  // A step that failed in the page (its program aborted, the worker
  // stopped): its error shows where the step's messages go and nothing of
  // the later steps stays. The steps start again from the design, with a
  // new module, once the inputs change.
  function showFailure(r) {
    var text = 'wdf.html: ' + PROGRAM[r.step] + ' failed in the page: ' + r.error + '\n';
    for (var i = STEPS.indexOf(r.step); i < STEPS.length; i++) {
      if (STEPS[i] !== 'design' && (STEPS[i] !== 'chain' || r.step === 'chain')) clearStep(STEPS[i]);
    }
    if (r.step === 'chain') {
      $('chain-messages').textContent = text;
    } else if (r.step === 'design') {
      render.design({status: null, out: '', err: text, report: null});
      $('status').textContent = 'none';
      $('status-line').textContent = 'failed: no report';
    } else {
      $(MESSAGES[r.step]).textContent = text;
    }
  }

  function showBusy(busy) {
    document.documentElement.dataset.busy = busy ? '1' : '0';
    $('busy').textContent = busy ? 'designing\u2026' : '';
    var t = state.times, parts = [];
    if (state.firstDesign !== null) parts.push('load to first design ' + state.firstDesign.toFixed(0) + ' ms');
    ['design', 'response', 'adders', 'verilog', 'rtl', 'chain'].forEach(function (s) {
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
    if (state.failed === wantedKey(w)) {
      showBusy(false);
      return;
    }
    state.failed = null;
    for (var i = 0; i < STEPS.length; i++) {
      var step = STEPS[i], key = keyOf(step, w);
      if (state.done[step] === key) continue;
      // The page's own refusals: the design refused as the designer
      // refuses answers, the hardware with the fixed-point messages.
      if (step === 'design' && w.refusal !== null) {
        render.design({status: 1, out: '', err: w.refusal + '\n', report: null});
        state.done[step] = key;
        continue;
      }
      // A closed chain section keeps what it showed; a refused value shows why.
      if (step === 'chain' && (w.chain === null || w.chainRefusal !== null)) {
        if (w.chainRefusal !== null) {
          clearStep(step);
          $('chain-messages').textContent = w.chainRefusal + '\n';
        }
        state.done[step] = key;
        continue;
      }
      if (step !== 'design' && step !== 'help' && step !== 'chain' && state.designStatus !== 0) {
        clearStep(step);
        state.done[step] = key;
        continue;
      }
      if ((step === 'verilog' || step === 'rtl') && w.rtlRefusal !== null) {
        clearStep(step);
        if (step === 'verilog') $('rtl-messages').textContent = w.rtlRefusal + '\n';
        state.done[step] = key;
        continue;
      }
      state.busy = true;
      state.sent = {step: step, key: key};
      showBusy(true);
      runner.post({step: step, key: key, answers: w.answers, bits: w.bits, words: w.words, chain: w.chain});
      return;
    }
    showBusy(false);
  }

  function wantedKey(w) {
    return w.answers + '\n' + w.bits + '\n' + w.words + '\n' + JSON.stringify(w.chain);
  }

  // A step's failure: the runner starts over (its module has none of the
  // files of the steps before), and the page shows the error until the
  // inputs change. Help failing leaves the designs to say more.
  function onFailure(r) {
    var current = state.wanted !== null && r.key === keyOf(r.step, state.wanted);
    if (runner.stop) {
      runner.stop();
      runner = startRunner(onReply);
    }
    if (r.step === 'help') {
      state.done.help = r.key;
      $('help').textContent = 'wdf.html: wdf_coeff --help failed in the page: ' + r.error;
      return;
    }
    state.done = {help: state.done.help};
    state.designStatus = null;
    state.failed = current ? wantedKey(state.wanted) : null;
    if (current) showFailure(r);
  }

  function onReply(r) {
    // Only the reply for the step under way counts (a failing worker may
    // report its error as well).
    var sent = state.sent;
    if (!state.busy || sent === null || r.step !== sent.step || r.key !== sent.key) return;
    state.busy = false;
    state.sent = null;
    if (r.error !== undefined) {
      onFailure(r);
      pump();
      return;
    }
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

  // Busy from the change itself: what is shown is of the answers before it
  // until the runs for the new ones end.
  var timer = null;
  function changed(e) {
    if (e && e.target) delete asked[e.target.id];
    showBusy(true);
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
  var address = new URLSearchParams(location.search);
  if (address.has('answers')) fillForm(address.get('answers'));
  if (address.has('data-bits')) setField('data_bits', address.get('data-bits'));
  if (address.has('words')) setField('words', address.get('words'));
  $('answers').addEventListener('input', changed);
  $('answers').addEventListener('change', changed);
  $('answers').addEventListener('submit', function (e) { e.preventDefault(); });
  $('data_bits').addEventListener('input', changed);
  $('words').addEventListener('change', changed);
  $('chain-form').addEventListener('input', changed);
  $('chain-form').addEventListener('change', changed);
  $('chain-form').addEventListener('submit', function (e) { e.preventDefault(); });
  $('chain').addEventListener('toggle', function () { changed(null); });
  state.wanted = wantedOfPage();
  showBusy(true);
  pump();
})();
