#!/usr/bin/env python3
"""Drives the page build-web/wdf.html in headless Chromium, opened from disk,
and holds what it shows against the native programs on the same answers:
the report, the exit status and the designer's messages, and for a design
the response tool's figures and SVG, the chosen words, the fixed-point
summary and the Verilog download. Beside them: what the page refuses to
pass on (control characters, inputs of megabytes, unknown word files), its
busy mark, a step that fails in the page, and the programs in the page's
module on an input of 1.4 MB.

Chromium is driven over its DevTools protocol on a pipe (fds 3 and 4), so
nothing listens on a port. --screenshot FILE saves the page of the first
design; --timing prints how long the page took for each.
"""
import argparse
import base64
import concurrent.futures
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))

# Beside every answer set of the golden files: the README's examples, a
# high-pass of each structure, refusals and notes.
EXTRA_CASES = [
    'HP Ellip Birec 2.5 1.5 8 0.01 40 0.5 12',
    'HP Cheby Normal 1.5 1 8 0.5 40 0.5 10',
    'HP Cheby Birec 2.5 1.5 8 0.01 40 0.5 12',
    'LP Ellip Normal 1000 1050 8000 0.1 80 0.5 20',
    'LP Cheby Normal 0.1 0.4 1 2 30 1 16',
    # A note: 16-bit words miss the scheme the exact gammas meet.
    'LP Butter Normal 1 1.5 8 0.01 120 0 16',
    # A note: the accurate design of the same order.
    'LP Ellip Normal 22871.4 23074 48000 0.1 60 1 29',
    # Notes: a response word taken as LP, answers after the tenth.
    'lp Ellip Normal 1 1.5 8 0.5 40 0.5 12 extra',
    # Refusals: a margin outside 0 to 1, a decimal comma, input that ends early.
    'LP Butter Normal 1 1.5 8 0.5 40 1.5 12',
    'LP Ellip Normal 1,5 2 8 0.5 40 0.5 12',
    'LP Ellip Normal 1 1.5 8',
]


# How long the page may take for one design: seconds on an idle machine,
# many times that beside a parallel test run.
WAIT = 300

# The README's running design, for --screenshot.
SCREENSHOT_ANSWERS = 'LP Ellip Normal 1 1.5 8 0.5 40 0.5 12'
# The data width the page's test asks for with the chosen words.
CHOSEN_BITS = 14


# A filter whose fixed-point summary takes seconds: the form changes meanwhile.
LONG_ANSWERS = 'LP Cheby Birec 1900 2042.34 8000 0.1 84.9 1 24'

FIELDS = ['response_type', 'design_name', 'structure_name', 'freq_pass', 'freq_stop', 'freq_sampling',
          'attn_pass', 'attn_stop', 'design_mar', 'frac_bit_len']

# An answer of 1.4 MB: passed to the module on its stack, it overflowed it
# and left the module broken for good.
HUGE = '2' * 1400000


def answers_with(typed):
    """The README's answers with some of the fields typed over."""
    words = SCREENSHOT_ANSWERS.split(' ')
    return ' '.join(typed.get(f, words[i]) for i, f in enumerate(FIELDS))


def too_long(what, text):
    return 'wdf.html: %s: %d characters, more than the 16384 the page reads\n' % (what, len(text))


def controls(what, shown):
    return "wdf.html: %s: control characters are refused, read '%s'\n" % (what, shown)


# Values from the address (the query's) or typed into the form after the
# README's design (the fields'), and the message the page refuses them with
# and where: in `messages` no design is made (exit status 1, as the designer
# refuses answers); in `rtl-messages` the design stands and only the
# hardware is refused. A tab, which a field may hold, is passed on (where
# None): the page shows the design of the answers given last, as natively.
ODD_VALUES = [
    ('a tab between two answers typed into a field', None, {'frac_bit_len': '12\textra'}, None,
     SCREENSHOT_ANSWERS + '\textra'),
    ('a NUL ending the tenth answer', {'answers': SCREENSHOT_ANSWERS + '\0'}, None,
     'messages', controls('answer 10 (number of bits)', '12\\x00')),
    ('a control character in the first answer', {'answers': 'LP\x01 ' + SCREENSHOT_ANSWERS[3:]}, None,
     'messages', controls('answer 1 (response)', 'LP\\x01')),
    ('a DEL typed into a field', None, {'freq_pass': '1\x7f'},
     'messages', controls('answer 4 (pass band edge)', '1\\x7f')),
    ('an escape among answers after the tenth', {'answers': SCREENSHOT_ANSWERS + ' x\x1by'}, None,
     'messages', controls('answer 10 (number of bits)', '12 x\\x1by')),
    ('answers of 1.4 MB in the address', {'answers': SCREENSHOT_ANSWERS + HUGE}, None,
     'messages', too_long('the answers', SCREENSHOT_ANSWERS + HUGE)),
    ('a field of 1.4 MB typed', None, {'freq_pass': HUGE},
     'messages', too_long('the answers', answers_with({'freq_pass': HUGE}))),
    ('a NUL in the data width', {'answers': SCREENSHOT_ANSWERS, 'data-bits': '16\0'}, None,
     'rtl-messages', controls('data width', '16\\x00')),
    # A field drops the line break: the width stays as the address asked.
    ('a line break in the data width', {'answers': SCREENSHOT_ANSWERS, 'data-bits': '1\n6'}, None,
     'rtl-messages', controls('data width', '1\\x0a6')),
    ('a data width of 1.4 MB typed', None, {'data_bits': HUGE},
     'rtl-messages', too_long('data width', HUGE)),
    ('a word file of its own', {'answers': SCREENSHOT_ANSWERS, 'words': 'wdf_lattice.v'}, None,
     'rtl-messages', "wdf.html: words: expected Coeff.dat or chosen.dat, read 'wdf_lattice.v'\n"),
    ('no word file', {'answers': SCREENSHOT_ANSWERS, 'words': ''}, None,
     'rtl-messages', "wdf.html: words: expected Coeff.dat or chosen.dat, read ''\n"),
]

# A fault planted in one step of the programs' runs, for the README's
# answers only, in the worker and in the page without one: the page shows
# the step's error where its messages go and recovers on the next change.
FAULTS = [
    ('worker', 'design', 'messages', 'wdf_coeff'),
    ('worker', 'response', 'response-messages', 'wdf_response'),
    ('worker', 'rtl', 'rtl-messages', 'wdf_rtl'),
    ('page', 'design', 'messages', 'wdf_coeff'),
    ('page', 'verilog', 'rtl-messages', 'wdf_rtl'),
]

# The worker's script as the page reads it, with the fault appended.
PLANT = '''(() => {
  const plant = %s;
  const owner = [HTMLScriptElement.prototype, Node.prototype].find(p => p.hasOwnProperty('textContent'));
  const text = Object.getOwnPropertyDescriptor(owner, 'textContent');
  Object.defineProperty(owner, 'textContent', {
    configurable: true,
    get() { const t = text.get.call(this); return this.id === 'wdf-worker' ? t + plant : t; },
    set(v) { text.set.call(this, v); },
  });
})();'''

FAULT = '''
(function () {
  var run = wdfSteps[%(step)s];
  wdfSteps[%(step)s] = function (m, q) {
    if (q.answers === %(answers)s) throw new Error('a planted fault');
    return run(m, q);
  };
})();
'''


def golden_answers():
    answers = []
    with open(os.path.join(HERE, 'golden', 'sources.txt')) as f:
        for line in f:
            if not line.strip() or line.startswith('#'):
                continue
            a = line.split(' | ')[1].strip()
            if a not in answers:
                answers.append(a)
    return answers


class Chromium:
    """One headless browser and one page, over the DevTools pipe."""

    def __init__(self, binary, profile):
        # The browser's ends, above the numbers they take in the child.
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser_r, from_browser_w)]
        os.close(to_browser_r)
        os.close(from_browser_w)
        to_browser_r, from_browser_w = high

        def child_fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(
            [binary, '--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
             '--user-data-dir=' + profile, '--no-first-run', '--window-size=1400,1900', 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.out = os.fdopen(to_browser_w, 'wb', buffering=0)
        self.inp = os.fdopen(from_browser_r, 'rb', buffering=0)
        self.buffer = b''
        self.next_id = 0
        self.events = []
        self.console = []
        target = self.call('Target.createTarget', url='about:blank')['targetId']
        self.session = self.call('Target.attachToTarget', targetId=target, flatten=True)['sessionId']
        self.call('Runtime.enable', session=True)
        self.call('Page.enable', session=True)

    def read_message(self):
        while b'\0' not in self.buffer:
            chunk = self.inp.read(1 << 16)
            if not chunk:
                raise RuntimeError('chromium closed its pipe')
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(message)

    def note(self, m):
        method = m.get('method', '')
        if method == 'Runtime.consoleAPICalled':
            self.console.append(' '.join(str(a.get('value', a.get('description', ''))) for a in m['params']['args']))
        elif method == 'Runtime.exceptionThrown':
            self.console.append('exception: ' + json.dumps(m['params']['exceptionDetails'])[:500])
        else:
            self.events.append(m)

    def call(self, method, session=False, **params):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params}
        if session:
            message['sessionId'] = self.session
        self.out.write(json.dumps(message).encode() + b'\0')
        while True:
            m = self.read_message()
            if m.get('id') == self.next_id:
                if 'error' in m:
                    raise RuntimeError('%s: %s' % (method, m['error']))
                return m['result']
            self.note(m)

    def evaluate(self, expression):
        r = self.call('Runtime.evaluate', session=True, expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in r:
            raise RuntimeError('%s: %s' % (expression, r['exceptionDetails']))
        return r['result'].get('value')

    def wait_for(self, expression, seconds):
        """Whether `expression` comes true within `seconds` (false while it throws)."""
        guarded = '(() => { try { return !!(%s); } catch (e) { return false; } })()' % expression
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.evaluate(guarded):
                return True
            time.sleep(0.02)
        return False

    def load(self, url):
        """Opens `url`; whether it loaded within a minute."""
        self.call('Page.navigate', session=True, url=url)
        return self.wait_for("document.readyState === 'complete' && location.href === %s" % json.dumps(url), WAIT)

    def close(self):
        try:
            self.call('Browser.close')
        except (RuntimeError, OSError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def native_run(bin_dir, work, program, *args, stdin=''):
    """One native program's exit status, standard output and standard error."""
    p = subprocess.run([os.path.join(os.path.abspath(bin_dir), program)] + list(args), input=stdin.encode(), cwd=work,
                       capture_output=True, timeout=WAIT)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def native(bin_dir, answers, work):
    """The native programs' runs the page makes, in the empty directory `work`."""
    def run(program, *args, stdin=''):
        return native_run(bin_dir, work, program, *args, stdin=stdin)

    def read(name):
        path = os.path.join(work, name)
        return open(path).read() if os.path.exists(path) else None

    r = {}
    r['status'], _, r['messages'] = run('wdf_coeff', stdin=answers + '\n')
    r['report'] = read('Coeff.dat') or ''
    if r['status'] != 0:
        return r
    _, r['figures'], _ = run('wdf_response', 'Coeff.dat', '--answers', answers, '--min-bits', '--svg', 'response.svg',
                             '--csv', 'response.csv', '--json', 'response.json')
    r['svg'] = read('response.svg')
    r['csv'] = read('response.csv')
    r['json'] = read('response.json')
    _, adders, _ = run('wdf_response', 'Coeff.dat', '--answers', answers, '--fewest-adders', 'chosen.dat')
    # The adders pane leaves out the lines the response pane shows above it.
    shown = r['figures'].split('\n')
    lines = adders.split('\n')
    common = 0
    while common < min(len(lines), len(shown)) and lines[common] == shown[common]:
        common += 1
    r['adders'] = '\n'.join(lines[common:])
    r['chosen'] = read('chosen.dat')
    _, r['fixed_point'], _ = run('wdf_rtl', 'Coeff.dat', '--data-bits', '16')
    run('wdf_rtl', 'Coeff.dat', '--data-bits', '16', '--verilog', 'wdf_lattice.v')
    r['verilog'] = read('wdf_lattice.v')
    if answers == SCREENSHOT_ANSWERS:
        # The hardware of the chosen words at another width, as the page's
        # selectors ask for it.
        _, r['fixed_point_chosen'], _ = run('wdf_rtl', 'chosen.dat', '--data-bits', str(CHOSEN_BITS))
        run('wdf_rtl', 'chosen.dat', '--data-bits', str(CHOSEN_BITS), '--verilog', 'chosen.v')
        r['verilog_chosen'] = read('chosen.v')
    return r


# What the page shows, read from its elements and its download links.
PAGE_VALUES = '''(async () => {
  const $ = id => document.getElementById(id);
  const link = async id => { const a = $(id); return a.href ? await (await fetch(a.href)).text() : null; };
  return {status: Number($('status').textContent), messages: $('messages').textContent,
          report: $('report').textContent, figures: $('figures').textContent,
          response_is_svg: !!document.querySelector('svg#response'),
          svg: await link('download-svg'), chosen: await link('download-chosen'),
          csv: await link('download-csv'), json: await link('download-json'),
          fixed_point: $('fixed-point').textContent, report_link: await link('download-report'),
          adders: $('adders').textContent,
          timing: $('timing').textContent};
})()'''

IDLE = "document.documentElement.dataset.busy === '0'"

# The rate chain's section, opened and typed into; what it shows.
CHAIN_TYPED = {'chain_rate': '48000', 'chain_factor': '2', 'chain_direction': 'interpolate', 'chain_pass': '20000',
               'chain_ripple': '0.01', 'chain_alias': '90', 'chain_data_bits': 'auto',
               'chain_architecture': 'serial', 'chain_interface': 'plain'}
CHAIN_DESIGN = ['--rate', '48000', '--factor', '2', '--pass', '20000', '--ripple', '0.01', '--alias', '90',
                '--approximation', 'Ellip', '--margin', '0.5', '--bits', 'auto', '--interpolate']
CHAIN_HARDWARE = ['--data-bits', 'auto', '--architecture', 'serial', '--interface', 'plain']
CHAIN_VALUES = '''(async () => {
  const $ = id => document.getElementById(id);
  const link = async id => { const a = $(id); return a && a.href ? await (await fetch(a.href)).text() : null; };
  return {status: $('chain-status').textContent, console: $('chain-console').textContent,
          messages: $('chain-messages').textContent, figures: $('chain-figures').textContent,
          fixed_point: $('chain-fixed-point').textContent, svg: !!document.querySelector('svg#chain-response'),
          chain: await link('download-chain'), stage1: await link('download-chain_stage1-dat'),
          verilog: await link('download-chain-verilog')};
})()'''


def native_chain(bin_dir, work):
    """The chain's programs as a shell runs them."""
    def run(program, *args):
        return native_run(bin_dir, work, program, *args)
    made = run('wdf_chain', *CHAIN_DESIGN)
    judged = run('wdf_response', 'chain.json', '--svg', 'chain.svg')
    summary = run('wdf_rtl', 'chain.json', *CHAIN_HARDWARE)
    run('wdf_rtl', 'chain.json', *CHAIN_HARDWARE, '--verilog', 'wdf_chain.v', '--module', 'wdf_chain')
    read = lambda name: open(os.path.join(work, name)).read()
    return {'status': str(made[0]), 'console': made[1], 'messages': made[2] + judged[2] + summary[2],
            'figures': judged[1], 'fixed_point': summary[1], 'svg': True, 'chain': read('chain.json'),
            'stage1': read('chain_stage1.dat'), 'verilog': read('wdf_chain.v')}

# Fields typed into, each with the event typing sends; the page's busy mark
# right after.
TYPE = '''((values) => {
  for (const [id, v] of Object.entries(values)) {
    const e = document.getElementById(id);
    e.value = v;
    e.dispatchEvent(new Event(e.tagName === 'SELECT' ? 'change' : 'input', {bubbles: true}));
  }
  return document.documentElement.dataset.busy;
})(%s)'''

# The steps of the page, each with what LEFT reads of it.
STEPS_SHOWN = [('design', 'report'), ('response', 'plot'), ('adders', 'chosen'), ('verilog', 'verilog'),
               ('rtl', 'fixed_point')]

# The rest of what a refusal or a failure leaves on the page.
LEFT = '''(() => {
  const $ = id => document.getElementById(id);
  return {status: $('status').textContent, report: $('report').textContent, figures: $('figures').textContent,
          plot: !!document.querySelector('svg#response'), fixed_point: $('fixed-point').textContent,
          chosen: $('download-chosen').hasAttribute('href'), verilog: $('download-verilog').hasAttribute('href'),
          links: ['download-report', 'download-svg', 'download-chosen', 'download-verilog', 'download-testbench']
            .filter(id => $(id).hasAttribute('href')),
          messages: $('messages').textContent, 'response-messages': $('response-messages').textContent,
          'rtl-messages': $('rtl-messages').textContent};
})()'''

# The programs' runs in a module of their own on the page, as the worker
# makes them, on one input: their replies, or what they threw.
MODULE_RUNS = '''(async (requests) => {
  const source = document.getElementById('wdf-module').textContent + '\\n'
    + document.getElementById('wdf-worker').textContent;
  const handle = new Function(source + '\\nreturn wdfHandle;')();
  const replies = [];
  for (const q of requests) {
    try {
      replies.push(await handle(q));
    } catch (e) {
      replies.push({error: String(e)});
    }
  }
  const given = v => v === undefined ? null : v;
  return replies.map(r => ({status: given(r.status), err: given(r.err), report: given(r.report),
                            error: given(r.error)}));
})(%s)'''


# A number of the SVG text.
NUMBER = re.compile(r'-?\d+\.?\d*(?:e[-+]?\d+)?')


def same_drawing(a, b):
    """Two SVG texts alike but for a coordinate's last printed digit. A plot
    of a loss far inside its mask (a half-band's 1e-12 dB ripple) resolves
    the last bits of the response, and the page's maths library rounds some
    of them otherwise than the native one: a hundredth of a pixel, never a
    different text, curve or mark."""
    if a is None or b is None:
        return False
    if NUMBER.sub('#', a) != NUMBER.sub('#', b):
        return False
    return all(abs(float(x) - float(y)) <= 0.0101 for x, y in zip(NUMBER.findall(a), NUMBER.findall(b)))


def same_table(a, b):
    """Two CSV texts alike but for a number's last printed digit: a figure
    160 dB deep holds its sixth decimal no better than the maths library's
    last bit, which the page rounds otherwise now and then."""
    if a is None or b is None:
        return False
    if NUMBER.sub('#', a) != NUMBER.sub('#', b):
        return False
    def unit(x):
        return 10.0 ** -(len(x.split('.')[1]) if '.' in x and 'e' not in x else 0)
    return all(abs(float(x) - float(y)) <= 1.01 * unit(x) for x, y in zip(NUMBER.findall(a), NUMBER.findall(b)))


def download(browser, link_id, directory):
    """The file a click on the link saves, as the browser saves it."""
    for name in os.listdir(directory):
        os.remove(os.path.join(directory, name))
    browser.events = []
    browser.evaluate("document.getElementById('%s').click()" % link_id)
    end = time.monotonic() + WAIT
    name = None
    while time.monotonic() < end:
        for m in browser.events:
            if m.get('method') == 'Browser.downloadWillBegin':
                name = m['params']['suggestedFilename']
            if m.get('method') == 'Browser.downloadProgress' and m['params']['state'] == 'completed':
                return name, open(os.path.join(directory, name)).read()
            if m.get('method') == 'Browser.downloadProgress' and m['params']['state'] == 'canceled':
                return name, None
        browser.events = []
        browser.note(browser.read_message())
    return name, None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--page', required=True)
    ap.add_argument('--bin-dir', required=True)
    ap.add_argument('--chromium', default='chromium')
    ap.add_argument('--screenshot')
    ap.add_argument('--timing', action='store_true')
    args = ap.parse_args()

    cases = golden_answers() + [a for a in EXTRA_CASES if a not in golden_answers()]
    changed = 'LP Cheby Normal 1 1.5 8 0.5 40 0.5 10'
    page_url = 'file://' + os.path.abspath(args.page)
    scratch = tempfile.mkdtemp(prefix='wdf_web_')
    downloads = os.path.join(scratch, 'downloads')
    os.makedirs(downloads)
    # The native runs go on beside the page's, each in a directory of its own.
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=4)
    natives = {}
    passed_on = [message for _, _, _, where, message in ODD_VALUES if where is None]
    for n, answers in enumerate(cases + [changed] + passed_on):
        work = os.path.join(scratch, 'native%d' % n)
        os.makedirs(work)
        natives[answers] = pool.submit(native, args.bin_dir, answers, work)
    browser = Chromium(args.chromium, os.path.join(scratch, 'profile'))
    browser.call('Browser.setDownloadBehavior', behavior='allow', downloadPath=downloads, eventsEnabled=True)
    failures = []

    def check(case, what, page_value, native_value):
        same = page_value == native_value
        if not same and what in ('svg', 'response SVG download'):
            same = same_drawing(page_value, native_value)
        if not same and what == 'response CSV download':
            same = same_table(page_value, native_value)
        if not same:
            failures.append('%s: %s differs\n  page:   %r\n  native: %r' % (case, what, page_value, native_value))

    try:
        for answers in cases:
            url = page_url + '?answers=' + urllib.parse.quote(answers)
            started = time.monotonic()
            if not browser.load(url) or not browser.wait_for(IDLE, WAIT):
                failures.append('%s: the page did not finish (console: %s)' % (answers, browser.console[-5:]))
                continue
            took = time.monotonic() - started
            page = browser.evaluate(PAGE_VALUES)
            want = natives[answers].result()
            for what in ('status', 'messages', 'report'):
                check(answers, what, page[what], want[what])
            if want['status'] == 0:
                check(answers, 'report download', page['report_link'], want['report'])
                check(answers, 'response figures', page['figures'], want['figures'])
                check(answers, 'response SVG download', page['svg'], want['svg'])
                # The JSON's figures too, to the last digit the file gives.
                check(answers, 'response CSV download', page['csv'], want['csv'])
                check(answers, 'response JSON download', page['json'], want['json'])
                check(answers, 'the SVG element #response', page['response_is_svg'], True)
                check(answers, 'chosen words download', page['chosen'], want['chosen'])
                # The search stops on its time budget: how many lattices it
                # tried differs from run to run, what it chose does not.
                check(answers, 'adders pane', re.sub(r'lattices tried: \d+', 'lattices tried: N', page['adders']),
                      re.sub(r'lattices tried: \d+', 'lattices tried: N', want['adders']))
                check(answers, 'fixed-point summary', page['fixed_point'], want['fixed_point'])
                name, verilog = download(browser, 'download-verilog', downloads)
                check(answers, 'Verilog download name', name, 'wdf_lattice.v')
                check(answers, 'Verilog download', verilog, want['verilog'])
            if args.timing:
                print('%6.0f ms  %s  [%s]' % (took * 1000, answers, page['timing']))
            if answers == SCREENSHOT_ANSWERS and args.screenshot:
                shot = browser.call('Page.captureScreenshot', session=True, format='png',
                                    clip={'x': 0, 'y': 0, 'width': 1400, 'height': 1200, 'scale': 1})
                with open(args.screenshot, 'wb') as f:
                    f.write(base64.b64decode(shot['data']))

        def type_into(values):
            return browser.evaluate(TYPE % json.dumps(values))

        def recovers(case):
            """After `case`, a change of the form to other answers (and the
            fixed-point choices back to their own) shows their design whole."""
            values = dict(zip(FIELDS, changed.split(' ')), data_bits='16', words='Coeff.dat')
            type_into(values)
            want = natives[changed].result()
            if not browser.wait_for(IDLE + " && document.getElementById('report').textContent === %s"
                                    % json.dumps(want['report']), WAIT):
                failures.append('%s: the page did not design again on a change of the form (console: %s)'
                                % (case, browser.console[-3:]))
                return
            page = browser.evaluate(PAGE_VALUES)
            for what in ('status', 'messages', 'figures', 'chosen', 'fixed_point'):
                check(case + ', then a change of the form', what, page[what], want[what])

        readme = natives[SCREENSHOT_ANSWERS].result()
        for case, query, typed, where, message in ODD_VALUES:
            url = page_url + ('?' + urllib.parse.urlencode(query, quote_via=urllib.parse.quote) if query else
                              '?answers=' + urllib.parse.quote(SCREENSHOT_ANSWERS))
            if not browser.load(url) or not browser.wait_for(IDLE, WAIT):
                failures.append('%s: the page did not finish (console: %s)' % (case, browser.console[-3:]))
                continue
            if typed:
                type_into(typed)
                if not browser.wait_for(IDLE, WAIT):
                    failures.append('%s: the page did not finish (console: %s)' % (case, browser.console[-3:]))
                    continue
            left = browser.evaluate(LEFT)
            if where is None:
                page = browser.evaluate(PAGE_VALUES)
                want = natives[message].result()
                for what in ('status', 'messages', 'report', 'figures', 'chosen', 'fixed_point'):
                    check(case, what, page[what], want[what])
                check(case, 'rtl-messages', left['rtl-messages'], '')
                continue
            check(case, where, left[where], message)
            if where == 'messages':
                # Refused as the designer refuses answers: nothing designed.
                for what, value in (('status', '1'), ('report', ''), ('figures', ''), ('plot', False),
                                    ('links', []), ('fixed_point', '')):
                    check(case, what, left[what], value)
            else:
                # The design stands; the hardware is refused.
                for what, value in (('status', '0'), ('report', readme['report']),
                                    ('figures', readme['figures']), ('plot', True), ('fixed_point', ''),
                                    ('links', ['download-report', 'download-svg', 'download-chosen'])):
                    check(case, what, left[what], value)
            recovers(case)

        # The words selector and the data width: the hardware of the chosen
        # words, in the summary and in the Verilog download.
        if not browser.load(page_url + '?answers=' + urllib.parse.quote(SCREENSHOT_ANSWERS)) \
                or not browser.wait_for(IDLE, WAIT):
            failures.append('words: the page did not finish')
        else:
            want = natives[SCREENSHOT_ANSWERS].result()
            type_into({'words': 'chosen.dat', 'data_bits': str(CHOSEN_BITS)})
            if not browser.wait_for(IDLE + " && document.getElementById('fixed-point').textContent === %s"
                                    % json.dumps(want['fixed_point_chosen']), WAIT):
                failures.append('words: the summary of the chosen words did not come (it shows %r)'
                                % browser.evaluate("document.getElementById('fixed-point').textContent")[:300])
            else:
                name, verilog = download(browser, 'download-verilog', downloads)
                check('the chosen words', 'Verilog download', verilog, want['verilog_chosen'])

        # Busy from the change itself: a script that waits for the mark to
        # fall reads the new answers' design, never the old one's.
        if not browser.load(page_url + '?answers=' + urllib.parse.quote(SCREENSHOT_ANSWERS)) \
                or not browser.wait_for(IDLE, WAIT):
            failures.append('busy: the page did not finish')
        else:
            check('busy right after a change of the form', 'data-busy',
                  type_into(dict(zip(FIELDS, changed.split(' ')))), '1')
            browser.wait_for(IDLE, WAIT)
            page = browser.evaluate(PAGE_VALUES)
            want = natives[changed].result()
            for what in ('status', 'report', 'figures', 'fixed_point'):
                check('busy: the first idle page after a change', what, page[what], want[what])

        # A step that throws: its error is shown and the page goes on.
        for runner, step, where, program in FAULTS:
            case = 'a fault in the %s step, in the %s' % (step, runner)
            scripts = [browser.call('Page.addScriptToEvaluateOnNewDocument', session=True, source=PLANT % json.dumps(
                FAULT % {'step': json.dumps(step), 'answers': json.dumps(SCREENSHOT_ANSWERS)}))['identifier']]
            if runner == 'page':
                scripts.append(browser.call('Page.addScriptToEvaluateOnNewDocument', session=True,
                                            source='delete window.Worker;')['identifier'])
            try:
                if not browser.load(page_url + '?answers=' + urllib.parse.quote(SCREENSHOT_ANSWERS)) \
                        or not browser.wait_for(IDLE, WAIT):
                    failures.append('%s: the page did not finish (console: %s)' % (case, browser.console[-3:]))
                    continue
                left = browser.evaluate(LEFT)
                check(case, where, left[where], 'wdf.html: %s failed in the page: a planted fault\n' % program)
                check(case, 'the status', left['status'], '0' if step != 'design' else 'none')
                # The steps before the fault stand, nothing after it stays.
                before = STEPS_SHOWN[:[s for s, _ in STEPS_SHOWN].index(step)]
                shown = {s: left[what] not in ('', False) for s, what in STEPS_SHOWN}
                check(case, 'the steps shown', [s for s, _ in STEPS_SHOWN if shown[s]], [s for s, _ in before])
                recovers(case)
            finally:
                for identifier in scripts:
                    browser.call('Page.removeScriptToEvaluateOnNewDocument', session=True, identifier=identifier)

        # The programs read a long input whole, as natively, and the module
        # designs on after it.
        long_answers = SCREENSHOT_ANSWERS + HUGE
        with tempfile.TemporaryDirectory(dir=scratch) as work:
            status, _, err = native_run(args.bin_dir, work, 'wdf_coeff', stdin=long_answers + '\n')
            native_run(args.bin_dir, work, 'wdf_coeff', stdin=SCREENSHOT_ANSWERS + '\n')
            # One argument may not hold 1.4 MB: the same answers cut, as long
            # as the message shows them.
            _, _, response_err = native_run(args.bin_dir, work, 'wdf_response', 'Coeff.dat', '--answers',
                                            long_answers[:100000])
        browser.load(page_url + '?answers=' + urllib.parse.quote(SCREENSHOT_ANSWERS))
        replies = browser.evaluate(MODULE_RUNS % json.dumps([
            {'step': 'design', 'key': '', 'answers': long_answers},
            {'step': 'design', 'key': '', 'answers': SCREENSHOT_ANSWERS},
            {'step': 'response', 'key': '', 'answers': long_answers}]))
        check('a 1.4 MB input to the designer', 'reply', replies[0],
              {'status': status, 'err': err, 'report': None, 'error': None})
        check('a design after a 1.4 MB input', 'reply', replies[1],
              {'status': 0, 'err': readme['messages'], 'report': readme['report'], 'error': None})
        check('a 1.4 MB argument to wdf_response', 'reply', replies[2],
              {'status': 2, 'err': response_err, 'report': None, 'error': None})

        # A change of the form redesigns in place, and one during the
        # fixed-point summary of a long filter (seconds of noise figures)
        # ends that run: the page then shows the new answers' design whole.
        browser.load(page_url + '?answers=' + urllib.parse.quote(LONG_ANSWERS))
        if not browser.wait_for("document.getElementById('download-verilog').hasAttribute('href')", WAIT):
            failures.append('%s: no Verilog download' % LONG_ANSWERS)
        want = natives[changed].result()
        type_into(dict(zip(FIELDS, changed.split(' '))))
        started = time.monotonic()
        if not browser.wait_for(IDLE + " && document.getElementById('report').textContent === %s"
                                % json.dumps(want['report']), WAIT):
            failures.append('the page did not redesign on a change of the form')
        else:
            if args.timing:
                print('%6.0f ms  from the change to %s' % ((time.monotonic() - started) * 1000, changed))
            page = browser.evaluate(PAGE_VALUES)
            for what in ('status', 'messages', 'report', 'figures', 'svg', 'chosen', 'fixed_point'):
                check('form changed to ' + changed, what, page[what], want[what])
        # The rate chain: opened, typed into, and shown as the programs give it.
        chain_work = os.path.join(scratch, 'chain')
        os.makedirs(chain_work)
        chain_want = pool.submit(native_chain, args.bin_dir, chain_work)
        browser.evaluate("document.getElementById('chain').open = true")
        type_into(CHAIN_TYPED)
        if not browser.wait_for(IDLE + " && document.getElementById('chain-fixed-point').textContent !== ''", WAIT):
            failures.append('the rate chain: the page did not finish (console: %s)' % browser.console[-5:])
        else:
            page = browser.evaluate(CHAIN_VALUES)
            want = chain_want.result()
            for what in want:
                check('the rate chain', what, page[what], want[what])
        # Where no worker can be started, the page runs the programs itself.
        browser.call('Page.addScriptToEvaluateOnNewDocument', session=True, source='delete window.Worker;')
        url = page_url + '?answers=' + urllib.parse.quote(SCREENSHOT_ANSWERS)
        if not browser.load(url) or not browser.wait_for(IDLE, WAIT):
            failures.append('without workers: the page did not finish (console: %s)' % browser.console[-5:])
        else:
            page = browser.evaluate(PAGE_VALUES)
            want = natives[SCREENSHOT_ANSWERS].result()
            check('without workers', 'runner', page['timing'].split(':')[0], 'in page')
            for what in ('status', 'messages', 'report', 'figures', 'svg', 'chosen', 'fixed_point'):
                check('without workers: ' + SCREENSHOT_ANSWERS, what, page[what], want[what])
    finally:
        browser.close()
        pool.shutdown(cancel_futures=True)
        shutil.rmtree(scratch, ignore_errors=True)

    for f in failures:
        print(f)
    print('%d designs compared, %d odd values and %d faults tried, %d differences'
          % (len(cases) + 2, len(ODD_VALUES), len(FAULTS), len(failures)))
    if browser.console:
        print('page console:', *browser.console[-10:], sep='\n  ')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
