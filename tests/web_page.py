#!/usr/bin/env python3
"""Drives the page build-web/wdf.html in headless Chromium, opened from disk,
and holds what it shows against the native programs on the same answers:
the report, the exit status and the designer's messages, and for a design
the response tool's figures and SVG, the chosen words, the fixed-point
summary and the Verilog download.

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


# A filter whose fixed-point summary takes seconds: the form changes meanwhile.
LONG_ANSWERS = 'LP Cheby Birec 1900 2042.34 8000 0.1 84.9 1 24'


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


def native(bin_dir, answers, work):
    """The native programs' runs the page makes, in the empty directory `work`."""
    def run(program, *args, stdin=''):
        p = subprocess.run([os.path.join(os.path.abspath(bin_dir), program)] + list(args), input=stdin.encode(), cwd=work,
                           capture_output=True, timeout=WAIT)
        return p.returncode, p.stdout.decode(), p.stderr.decode()

    def read(name):
        path = os.path.join(work, name)
        return open(path).read() if os.path.exists(path) else None

    r = {}
    r['status'], _, r['messages'] = run('wdf_coeff', stdin=answers + '\n')
    r['report'] = read('Coeff.dat') or ''
    if r['status'] != 0:
        return r
    _, r['figures'], _ = run('wdf_response', 'Coeff.dat', '--answers', answers, '--min-bits', '--svg', 'response.svg')
    r['svg'] = read('response.svg')
    run('wdf_response', 'Coeff.dat', '--answers', answers, '--fewest-adders', 'chosen.dat')
    r['chosen'] = read('chosen.dat')
    _, r['fixed_point'], _ = run('wdf_rtl', 'Coeff.dat', '--data-bits', '16')
    run('wdf_rtl', 'Coeff.dat', '--data-bits', '16', '--verilog', 'wdf_lattice.v')
    r['verilog'] = read('wdf_lattice.v')
    return r


# What the page shows, read from its elements and its download links.
PAGE_VALUES = '''(async () => {
  const $ = id => document.getElementById(id);
  const link = async id => { const a = $(id); return a.href ? await (await fetch(a.href)).text() : null; };
  return {status: Number($('status').textContent), messages: $('messages').textContent,
          report: $('report').textContent, figures: $('figures').textContent,
          response_is_svg: !!document.querySelector('svg#response'),
          svg: await link('download-svg'), chosen: await link('download-chosen'),
          fixed_point: $('fixed-point').textContent, report_link: await link('download-report'),
          timing: $('timing').textContent};
})()'''

IDLE = "document.documentElement.dataset.busy === '0'"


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
    for n, answers in enumerate(cases + [changed]):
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
                check(answers, 'the SVG element #response', page['response_is_svg'], True)
                check(answers, 'chosen words download', page['chosen'], want['chosen'])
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

        # A change of the form redesigns in place, and one during the
        # fixed-point summary of a long filter (seconds of noise figures)
        # ends that run: the page then shows the new answers' design whole.
        browser.load(page_url + '?answers=' + urllib.parse.quote(LONG_ANSWERS))
        if not browser.wait_for("document.getElementById('download-verilog').hasAttribute('href')", WAIT):
            failures.append('%s: no Verilog download' % LONG_ANSWERS)
        want = natives[changed].result()
        browser.evaluate('''(() => {
          const words = %s.split(' ');
          ['response_type', 'design_name', 'structure_name', 'freq_pass', 'freq_stop', 'freq_sampling',
           'attn_pass', 'attn_stop', 'design_mar', 'frac_bit_len'].forEach((id, i) => {
            const e = document.getElementById(id);
            e.value = words[i];
            e.dispatchEvent(new Event('input', {bubbles: true}));
          });
        })()''' % json.dumps(changed))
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
    print('%d designs compared, %d differences' % (len(cases) + 2, len(failures)))
    if browser.console:
        print('page console:', *browser.console[-10:], sep='\n  ')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
