"""wdf_chain and a chain judged by wdf_response, against scipy."""
import json
import math
import re
import warnings

import numpy as np
import pytest
from scipy import signal

import wdf

# The worked examples: ÷8 from 384 kHz, ×4 from 48 kHz, ÷64 from 3.072 MHz,
# pass band to 20 kHz, 0.01 dB, 100 dB; and a Butterworth chain.
CHAINS = [
    ["--rate", "384000", "--factor", "8", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
    ["--rate", "48000", "--factor", "4", "--interpolate", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
    ["--rate", "3072000", "--factor", "64", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
    ["--rate", "8", "--factor", "2", "--pass", "1", "--ripple", "0.1", "--alias", "40", "--approximation", "Butter",
     "--bits", "16"],
]


def design(run, tmp_path, args):
    status, out, err = run("wdf_chain", *args, cwd=tmp_path)
    assert status == 0, err
    return json.loads((tmp_path / "chain.json").read_text()), out


def half_band_order(approx, fp, fst, fs, rip, att):
    """The order the bireciprocal designer needs for a stage: the stricter of
    each figure and its mirror (|H|^2 + |G|^2 = 1), then scipy's order."""
    a = max(att, 10 * math.log10(1 + 1 / (10 ** (rip / 10) - 1)))
    eps_s = math.sqrt(10 ** (a / 10) - 1)
    gpass, gstop = 10 * math.log10(1 + 1 / eps_s ** 2), a
    fn = signal.ellipord if approx == "Ellip" else signal.buttord
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        n, _ = fn(wp=2 * fp / fs, ws=2 * fst / fs, gpass=gpass, gstop=gstop)
    return n if n % 2 else n + 1


@pytest.mark.parametrize("args", CHAINS, ids=["div8", "x4", "div64", "butter2"])
def test_stages_edges_and_orders(run, tmp_path, args):
    chain, _ = design(run, tmp_path, args)
    s = chain["scheme"]
    k = int(math.log2(s["factor"]))
    assert 2 ** k == s["factor"] and len(chain["stages"]) == k
    down = s["direction"] == "decimate"
    rate = s["rate"] if down else s["rate"] * s["factor"]
    # in signal order: a decimator from the high rate down, an interpolator up
    highs = [rate / 2 ** i for i in range(k)]
    if not down:
        highs.reverse()
    for stage, high in zip(chain["stages"], highs):
        assert (stage["input_rate"], stage["output_rate"]) == ((high, high / 2) if down else (high / 2, high))
        answers = stage["answers"].split()
        assert answers[:3] == ["LP", s["approximation"], "Birec"]
        fp, fst, fs, rip, att = map(float, answers[3:8])
        assert (fp, fs) == (s["pass_band_edge"], high)
        assert fst == high / 2 - s["pass_band_edge"]
        assert rip == pytest.approx(s["pass_band_ripple_db"] / k, rel=1e-15)
        assert att == pytest.approx(s["alias_attenuation_db"] + 10 * math.log10(k), rel=1e-15)
        assert stage["order"] == half_band_order(s["approximation"], fp, fst, fs, rip, att)
        # the report is the designer's for those answers
        f = wdf.read(str(tmp_path / stage["report"]))
        assert f.report() == wdf.design_answers(stage["answers"]).report()
        assert (f.order, f.bits) == (stage["order"], stage["bits"])


def cascade_db(tmp_path, chain, freqs, words):
    """The cascade at the high rate as scipy evaluates the stages' sections,
    each periodic in its own rate."""
    total = np.zeros_like(freqs)
    for stage in chain["stages"]:
        f = wdf.read(str(tmp_path / stage["report"]))
        fs = max(stage["input_rate"], stage["output_rate"])
        h = signal.sosfreqz(f.sos(words=words), worN=np.mod(freqs, fs), fs=fs)[1]
        total += -20 * np.log10(np.maximum(np.abs(h), 1e-300))
    return total


@pytest.mark.parametrize("args", CHAINS, ids=["div8", "x4", "div64", "butter2"])
def test_the_chain_is_the_product_of_its_stages_and_meets_its_scheme(run, tmp_path, args):
    chain, _ = design(run, tmp_path, args)
    status, out, err = run("wdf_response", "chain.json", cwd=tmp_path)
    assert status == 0, out + err
    printed = {row: [float(v) for v in re.findall(r"(\d\S*) dB", line)]
               for row in ("exact gammas", "coefficient words")
               for line in out.splitlines() if line.startswith(row + " ")}
    s = chain["scheme"]
    low = s["rate"] / s["factor"] if s["direction"] == "decimate" else s["rate"]
    high = low * s["factor"]
    fp = s["pass_band_edge"]
    passband = np.linspace(0, fp, 20001)
    bands = [np.linspace(m * low - fp, min(m * low + fp, high / 2), 20001) for m in range(1, s["factor"] // 2 + 1)]
    for row, words in (("exact gammas", False), ("coefficient words", True)):
        loss = cascade_db(tmp_path, chain, passband, words).max()
        alias = min(cascade_db(tmp_path, chain, b, words).min() for b in bands)
        assert printed[row][0] == pytest.approx(loss, abs=1e-6)
        assert printed[row][1] == pytest.approx(alias, abs=1e-3)
        assert loss <= s["pass_band_ripple_db"] and alias >= s["alias_attenuation_db"]


@pytest.mark.parametrize("args, message", [
    (["--factor", "6"], "--factor: expected a power of two from 2 to 64, read 6"),
    (["--factor", "128"], "--factor: expected a whole number from 2 to 64, read '128'"),
    (["--factor", "1"], "--factor: expected a whole number from 2 to 64, read '1'"),
    (["--pass", "24000"], "--pass: expected a pass band edge above 0 and below half the low rate, 24000, read 24000"),
    (["--pass", "0"], "--pass: expected a pass band edge above 0 and below half the low rate"),
    (["--ripple", "0"], "--ripple: expected a positive number of dB, read 0"),
    (["--alias", "-3"], "--alias: expected a positive number of dB, read -3"),
    (["--interpolate", "--decimate"], "--decimate and --interpolate: expected one of them, read both"),
    (["--approximation", "Cheby"], "--approximation: expected Ellip or Butter, read 'Cheby'"),
    (["--rate", "nan"], "--rate: expected"),
    (["--margin", "5"], "--margin: expected a value from 0 to 1, read 5"),
    (["--rate", "1e300"], "--rate: expected a number within the range of the answers"),
])
def test_refusals_write_nothing(run, tmp_path, args, message):
    base = {"--rate": "384000", "--factor": "8", "--pass": "20000", "--ripple": "0.01", "--alias": "100"}
    given = dict(base)
    flags = []
    it = iter(args)
    for a in it:
        if a in ("--interpolate", "--decimate"):
            flags.append(a)
        else:
            given[a] = next(it)
    argv = [x for kv in given.items() for x in kv] + flags
    status, out, err = run("wdf_chain", *argv, cwd=tmp_path)
    assert status == 2 and message in err, err
    assert list(tmp_path.iterdir()) == []


def test_a_required_option_missing_is_named(run, tmp_path):
    status, out, err = run("wdf_chain", "--rate", "384000", "--pass", "20000", "--ripple", "0.01", "--alias", "100",
                           cwd=tmp_path)
    assert status == 2 and "--factor: expected a value" in err
    assert list(tmp_path.iterdir()) == []


def lines_of(text):
    return [int(v) for v in text.split()]


@pytest.mark.parametrize("args, options", [
    (CHAINS[0], []),
    (CHAINS[0], ["--quantize", "round", "--architecture", "pipelined", "--data-bits", "20"]),
    (CHAINS[1], ["--quantize", "truncate"]),
    (CHAINS[2], ["--data-bits", "18"]),
])
def test_the_chain_in_fixed_point_is_its_stages_in_turn(run, tmp_path, args, options):
    chain, _ = design(run, tmp_path, args)
    rng = np.random.default_rng(5)
    bits = int(options[options.index("--data-bits") + 1]) if "--data-bits" in options else 16
    top = 2 ** (bits - 1)
    x = np.concatenate([rng.integers(-top, top, 700), [top - 1] * 40, [-top] * 40, [0] * 9])
    (tmp_path / "x.txt").write_text("".join("%d\n" % v for v in x))
    status, out, err = run("wdf_rtl", "chain.json", *options, "--simulate", "x.txt", cwd=tmp_path)
    assert status == 0, err
    chained = lines_of(out)
    # Stage by stage: a decimator's output m is its lattice's full-rate
    # output 2m; an interpolator's stages run as --rate interpolate.
    signal_in = list(x)
    pipelined = "pipelined" in options
    for stage in chain["stages"]:
        (tmp_path / "s.txt").write_text("".join("%d\n" % v for v in signal_in))
        if chain["scheme"]["direction"] == "decimate" and not pipelined:
            status, out, err = run("wdf_rtl", stage["report"], *options, "--simulate", "s.txt", cwd=tmp_path)
            full = lines_of(out)
            signal_in = full[0::2][:len(full) // 2]  # the pair complete
        else:
            # The stages are streams inside the chain, whatever its face:
            # a pipelined stage's outputs come without its latency's zeros.
            rate = "decimate" if chain["scheme"]["direction"] == "decimate" else "interpolate"
            status, out, err = run("wdf_rtl", stage["report"], *options, "--rate", rate, "--interface", "axis",
                                   "--simulate", "s.txt", cwd=tmp_path)
            signal_in = lines_of(out)
        assert status == 0, err
    assert chained == signal_in
    factor = chain["scheme"]["factor"]
    assert len(chained) == (len(x) // factor if chain["scheme"]["direction"] == "decimate" else len(x) * factor)


def test_the_chain_summary_counts_each_stage_at_its_rate(run, tmp_path):
    chain, _ = design(run, tmp_path, CHAINS[0])
    status, out, err = run("wdf_rtl", "chain.json", cwd=tmp_path)
    assert status == 0, err
    adders = [int(v) for v in re.findall(r"^adders and subtractors: (\d+) ", out, re.M)]
    assert len(adders) == 3
    # ÷8: stage 1 works four times for each output, stage 2 twice, stage 3 once
    assert re.search(r"chain of 3 stages: %d adders and subtractors at work for each output sample"
                     % (4 * adders[0] + 2 * adders[1] + adders[2]), out)
    for option, said in ((["--rate", "decimate"], "not taken with a chain file"),
                         (["--output", "both"], "not taken with a chain file"),
                         (["--verilog", "m.v", "--axis-last"], "--axis-last: not built for a chain file"),
                         (["--c", "m.v"], "--c: not built for a chain file"),
                         (["--verilog", "m.v", "--architecture", "serial", "--multipliers", "dsp"],
                          "expected csd or graph with --architecture serial"),
                         (["--verilog", "m.v", "--architecture", "serial", "--constraints", "m.sdc"],
                          "--constraints: not built for a chain file")):
        status, _, err = run("wdf_rtl", "chain.json", *option, cwd=tmp_path)
        assert status == 2 and said in err, err
        assert not (tmp_path / "m.v").exists()


def test_the_module_designs_judges_and_runs_the_chain_as_the_programs(run, tmp_path):
    status, out, err = run("wdf_chain", *CHAINS[0], cwd=tmp_path)
    assert status == 0, err
    c = wdf.design_chain(rate=384000, factor=8, wp=20000, rp=0.01, rs=100)
    assert (c.factor, c.interpolate, c.high_rate, c.low_rate) == (8, False, 384000, 48000)
    np.testing.assert_array_equal(c.stage_rates, [384000, 192000, 96000])
    mine = tmp_path / "mine"
    mine.mkdir()
    c.write(mine / "chain.json")
    for name in ["chain_stage1.dat", "chain_stage2.dat", "chain_stage3.dat"]:
        assert (mine / name).read_bytes() == (tmp_path / name).read_bytes()
    same = lambda text: re.sub(r'"version": "[^"]*"', "", text)
    assert same((mine / "chain.json").read_text()) == same((tmp_path / "chain.json").read_text())
    # the verdict wdf_response prints
    status, out, err = run("wdf_response", "chain.json", cwd=tmp_path)
    verdict = wdf.read_chain(tmp_path / "chain.json").judge()
    for row, key in (("exact gammas", "exact"), ("coefficient words", "words")):
        line = next(l for l in out.splitlines() if l.startswith(row + " "))
        assert "%.4f dB" % verdict[key]["stop_attenuation_db"] in line and verdict[key]["meets"]
    # the stream wdf_rtl runs, in blocks
    x = np.random.default_rng(2).integers(-32768, 32768, 1001)
    (tmp_path / "x.txt").write_text("".join("%d\n" % v for v in x))
    status, out, err = run("wdf_rtl", "chain.json", "--quantize", "round", "--simulate", "x.txt", cwd=tmp_path)
    fp = wdf.FixedPointChain(c, quantize="round")
    y = np.concatenate([fp.process(x[:3]), fp.process(x[3:500]), fp.process(x[500:])])
    np.testing.assert_array_equal(y, lines_of(out))
    fp.reset()
    np.testing.assert_array_equal(fp.process(x[:80]), wdf.FixedPointChain(c, quantize="round").process(x[:80]))
    # its summary and Verilog as wdf_rtl's (the stages named without the file)
    serial = wdf.FixedPointChain(c, data_bits=20, architecture="serial", quantize="round")
    options = ["--data-bits", "20", "--architecture", "serial", "--quantize", "round"]
    status, out, err = run("wdf_rtl", "chain.json", *options, cwd=tmp_path)
    assert status == 0 and serial.summary() == out.replace("chain.json stage ", "stage "), err
    status, _, err = run("wdf_rtl", "chain.json", *options, "--verilog", "m.v", "--module", "top", cwd=tmp_path)
    assert status == 0 and serial.verilog("top") == (tmp_path / "m.v").read_text(), err
    with pytest.raises(ValueError, match="--module"):
        serial.verilog("9top")
    with pytest.raises(ValueError, match="--factor: expected a power of two"):
        wdf.design_chain(rate=384000, factor=6, wp=20000, rp=0.01, rs=100)
    with pytest.raises(ValueError, match="sample 2"):
        fp.process([0, 40000])


def test_data_bits_auto_is_the_longest_the_stages_need(run, tmp_path):
    chain, _ = design(run, tmp_path, CHAINS[0])
    own = []
    for stage in chain["stages"]:
        status, out, err = run("wdf_rtl", stage["report"], "--answers", stage["answers"], "--rate", "decimate",
                               "--data-bits", "auto", cwd=tmp_path)
        assert status == 0, err
        own.append(int(re.search(r"^data words (\d+) bits", out, re.M).group(1)))
    status, out, err = run("wdf_rtl", "chain.json", "--data-bits", "auto", cwd=tmp_path)
    assert status == 0, err
    assert [int(v) for v in re.findall(r"^data words (\d+) bits", out, re.M)] == [max(own)] * 3
    # every stage's bit-true stop band then reaches its share of the attenuation
    share = chain["scheme"]["alias_attenuation_db"] + 10 * math.log10(len(chain["stages"]))
    reached = [float(v) for v in re.findall(r"bit-true stop band\s+(\S+) dB", out)]
    assert len(reached) == 3 and min(reached) >= share


def test_the_chains_json_plot_and_csv(run, tmp_path):
    chain, _ = design(run, tmp_path, CHAINS[0])
    status, out, err = run("wdf_response", "chain.json", "--svg", "c.svg", "--csv", "c.csv", "--json", "c.json",
                           "--group-delay", cwd=tmp_path)
    assert status == 0, err
    j = json.loads((tmp_path / "c.json").read_text())
    assert (j["factor"], j["low_rate"], j["status"]) == (8, 48000, 0)
    assert [s["order"] for s in j["stages"]] == [s["order"] for s in chain["stages"]]
    line = next(l for l in out.splitlines() if l.startswith("coefficient words "))
    assert "%.4f dB" % j["coefficient_words"]["alias_attenuation_db"] in line
    # the CSV's cascade is the product of the stages' responses
    rows = np.array([[float(v) for v in r.split(",")] for r in (tmp_path / "c.csv").read_text().splitlines()[1:]])
    assert rows[-1, 0] == 192000
    mine = cascade_db(tmp_path, chain, rows[:, 0], False)
    shown = rows[:, 1] < 150
    np.testing.assert_allclose(rows[shown, 1], mine[shown], atol=2e-6)
    # each band folding onto the pass band masked
    svg = (tmp_path / "c.svg").read_text()
    assert svg.count("folds onto the pass band") == 4 and "stop band: attenuation below" not in svg
    assert 'id="group-delay"' in svg
    status, out, err = run("wdf_response", "chain.json", "--json", "-", cwd=tmp_path)
    assert status == 0 and json.loads(out) == j
    for option in (["--min-bits"], ["--fewest-adders", "f.dat"], ["--export", "sos", "s.csv"]):
        status, _, err = run("wdf_response", "chain.json", *option, cwd=tmp_path)
        assert status == 2 and "not taken with a chain file" in err


@pytest.mark.parametrize("args", CHAINS[:3], ids=["div8", "x4", "div64"])
def test_the_bit_true_chain_meets_the_alias_attenuation(run, tmp_path, args):
    chain, _ = design(run, tmp_path, args)
    status, out, err = run("wdf_response", "chain.json", cwd=tmp_path)
    words = float(re.search(r"coefficient words\s+\S+ dB\s+(\S+) dB", out).group(1))
    status, out, err = run("wdf_rtl", "chain.json", "--data-bits", "auto", cwd=tmp_path)
    assert status == 0, err
    measured = float(re.search(r"bit-true (?:alias|image) attenuation: (\S+) dB", out).group(1))
    assert measured >= chain["scheme"]["alias_attenuation_db"]
    if chain["scheme"]["direction"] == "decimate":
        # white noise through the bit-true chain and through the chain in double
        floor = float(re.search(r"against the chain in double, (\S+) dB below", out).group(1))
        assert floor >= chain["scheme"]["alias_attenuation_db"]
    # with a long data word the tones see the words' cascade itself
    status, out, err = run("wdf_rtl", "chain.json", "--data-bits", "28", cwd=tmp_path)
    long_word = float(re.search(r"bit-true (?:alias|image) attenuation: (\S+) dB", out).group(1))
    assert long_word == pytest.approx(words, abs=0.5)
    # never above what the words' cascade allows (beyond the noise)
    assert measured <= words + 1.0


def test_help_names_every_option(run, tmp_path):
    status, out, err = run("wdf_chain", "--help", cwd=tmp_path)
    assert status == 0 and err == ""
    for option in ("--rate F", "--factor N", "--decimate", "--interpolate", "--pass F", "--ripple DB", "--alias DB",
                   "--approximation NAME", "--margin M", "--bits N", "--chain FILE", "--version"):
        assert option in out, option
    assert "Exit status: 0" in out and list(tmp_path.iterdir()) == []


def test_a_chain_file_that_is_not_its_plan_is_refused(run, tmp_path):
    chain, _ = design(run, tmp_path, CHAINS[0])
    edits = {
        "answers": lambda j: j["stages"][0].update(answers=j["stages"][0]["answers"].replace("104.77", "40.77")),
        "swapped": lambda j: (j["stages"][0].update(report="chain_stage3.dat"),
                              j["stages"][2].update(report="chain_stage1.dat")),
        "bits": lambda j: j["scheme"].update(bits=-7),
        "factor": lambda j: j["scheme"].update(factor=1e300),
    }
    for name, edit in edits.items():
        j = json.loads((tmp_path / "chain.json").read_text())
        edit(j)
        (tmp_path / "m.json").write_text(json.dumps(j))
        for program in ("wdf_response", "wdf_rtl"):
            status, out, err = run(program, "m.json", cwd=tmp_path)
            assert status == 2 and err.startswith(program + ": m.json: "), (name, err)
    # a report of another kind in the place of a stage
    run("wdf_coeff", "--answers", "LP Ellip Normal 20000 100000 384000 0.01 60 0.5 13", cwd=tmp_path)
    j = json.loads((tmp_path / "chain.json").read_text())
    j["stages"][0]["report"] = "Coeff.dat"
    (tmp_path / "m.json").write_text(json.dumps(j))
    status, out, err = run("wdf_response", "m.json", cwd=tmp_path)
    assert status == 2 and "holds no bireciprocal" in err or "expected the answers" in err, err


def test_the_module_takes_bits_as_a_number_or_auto():
    for bits in (True, 0, 30, "8"):
        with pytest.raises(ValueError, match="bits"):
            wdf.design_chain(rate=384000, factor=2, wp=20000, rp=0.01, rs=60, bits=bits)
    assert [f.bits for f in wdf.design_chain(rate=384000, factor=2, wp=20000, rp=0.01, rs=60, bits=12).stages] == [12]


def white_noise_db(tmp_path, run, chain, bits, options=()):
    """The bit-true chain's error on white noise against the cascade of its
    stages' word transfer functions in scipy, in dB below a full-scale sine."""
    rng = np.random.default_rng(1)
    quarter = 2 ** (bits - 3)
    x = np.round(rng.uniform(-quarter, quarter, 8192)).astype(np.int64)
    (tmp_path / "w.txt").write_text("".join("%d\n" % v for v in x))
    status, out, err = run("wdf_rtl", "chain.json", "--data-bits", str(bits), *options, "--simulate", "w.txt",
                           cwd=tmp_path)
    assert status == 0, err
    y = np.array(lines_of(out), dtype=float)
    v = x.astype(float)
    for stage in chain["stages"]:
        sos = wdf.read(tmp_path / stage["report"]).sos(words=True)
        if chain["scheme"]["direction"] == "decimate":
            v = signal.sosfilt(sos, v)[0::2]  # output m is the full-rate output 2m
        else:
            u = np.zeros(2 * len(v))
            u[0::2] = 2 * v  # the polyphase outputs unhalved: the zero-stuffed input doubled
            v = signal.sosfilt(sos, u)
    assert len(v) == len(y)
    settled = len(y) // 4
    e = y[settled:] - v[settled:]
    return 10 * math.log10(2.0 ** (2 * bits - 2) / 2 / np.mean(e * e))


@pytest.mark.parametrize("args", [CHAINS[0], CHAINS[1]], ids=["div8", "x4"])
def test_auto_data_bits_are_the_fewest_that_reach_the_scheme_on_white_noise(run, tmp_path, args):
    chain, _ = design(run, tmp_path, args)
    status, out, err = run("wdf_rtl", "chain.json", "--data-bits", "auto", cwd=tmp_path)
    assert status == 0, err
    bits, _, need = map(float, re.search(r"^data words: (\d+) bits, .* reach (\S+) dB \(its stages alone need (\d+)\)",
                                         out, re.M).groups())
    bits, need = int(bits), int(need)
    said = float(re.search(r"white noise in .* in double, (\S+) dB below", out).group(1))
    # the summary's figure is scipy's cascade's, and it meets the scheme
    judged = white_noise_db(tmp_path, run, chain, bits)
    assert abs(said - judged) < 0.5 and judged >= 100, (said, judged)
    if bits > need:
        # a bit fewer misses: the chain, not its stages, set the word
        assert white_noise_db(tmp_path, run, chain, bits - 1) < 100


def test_the_serial_chains_summary_notes_each_stage_once(run, tmp_path):
    design(run, tmp_path, CHAINS[0])
    notes = []
    for architecture in ("direct", "serial"):
        status, out, err = run("wdf_rtl", "chain.json", "--architecture", architecture, cwd=tmp_path)
        assert status == 0, err
        notes.append(len(re.findall(r"16-bit data words", out + err)))
    # a note and a summary line for each stage, however the chain is built
    assert notes[0] == notes[1] == 6, notes


def test_the_stream_bench_counts_its_clocks_within_a_verilog_integer(run, tmp_path):
    design(run, tmp_path, ["--rate", "6000", "--factor", "64", "--interpolate", "--pass", "2500", "--ripple", "0.01",
                           "--alias", "90"])
    status, _, err = run("wdf_rtl", "chain.json", "--architecture", "serial", "--testbench", "tb", "--module", "top",
                         cwd=tmp_path)
    assert status == 0, err
    limit = int(re.search(r"clocks < (\d+)\)", (tmp_path / "tb" / "top.tb.v").read_text()).group(1))
    assert limit < 2 ** 31


def test_auto_data_bits_name_the_words_where_they_fall_short(run, tmp_path):
    design(run, tmp_path, ["--rate", "48000", "--factor", "2", "--pass", "10000", "--ripple", "0.001", "--alias", "120"])
    status, out, err = run("wdf_rtl", "chain.json", "--data-bits", "auto", cwd=tmp_path)
    assert status == 2 and "coefficient words themselves reach only" in err, err
