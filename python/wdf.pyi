"""Lattice wave digital filters: design from a tolerance scheme, the transfer
function in scipy's forms, the bit-true fixed-point lattice and its Verilog.

Every failure raises :class:`Error` (a ``ValueError``) with the programs' own
message, without the program's name.
"""

import os
from collections.abc import Sequence
from typing import Literal, TypedDict, final

import numpy as np
from numpy.typing import ArrayLike, NDArray

__version__: str
"""The version every program's ``--version`` prints."""

class Error(ValueError):
    """The designer's, wdf_response's or wdf_rtl's refusal, in their words."""

class Scheme(TypedDict):
    """A tolerance scheme: edges in the unit of ``fs``, figures in dB."""

    fs: float
    wp: float
    ws: float
    rp: float
    rs: float
    highpass: bool

class Figures(TypedDict):
    """What one coefficient set reaches against a scheme."""

    pass_loss_db: float
    stop_attenuation_db: float
    meets: bool

class Verdict(TypedDict):
    """Both coefficient sets' figures: the exact gammas and the words."""

    exact: Figures
    words: Figures

class WordLengths(TypedDict):
    """The fewest fraction bits that meet a scheme (0: none up to 29)."""

    fewest: int
    fewest_safe: int
    """The fewest from which every longer length up to 29 meets it."""
    meeting: list[int]

class Summary(TypedDict):
    """The figures of wdf_rtl's summary."""

    data_bits: int
    guard_bits: int
    guard_needed: int
    settled: bool
    adders: int
    adaptor_adders: int
    output_adders: int
    delays: int
    delay_bits: int
    multipliers: int
    latency: int
    text: str
    """The summary as wdf_rtl prints it (the report named ``design``)."""

@final
class Filter:
    """A designed lattice wave digital filter: what its report holds.

    Made by :func:`design`, :func:`design_answers`, :func:`read`,
    :func:`parse_report` or :meth:`Filter.fewest_adders`; it has no
    constructor of its own.
    """

    @property
    def order(self) -> int:
        """The odd order N."""
    @property
    def bits(self) -> int:
        """Fraction bits of the coefficient words."""
    @property
    def highpass(self) -> bool:
        """True for the high-pass response."""
    @property
    def approximation(self) -> Literal["Butterworth", "Chebyshev", "elliptic"]: ...
    @property
    def gammas(self) -> NDArray[np.float64]:
        """The N gammas: gamma0 the first-order section's, then each
        second-order section's outer and inner ones."""
    @property
    def adaptor_types(self) -> NDArray[np.int32]:
        """Each adaptor's type, 0 to 4."""
    @property
    def alphas(self) -> NDArray[np.float64]:
        """Each adaptor's multiplier."""
    @property
    def binary_words(self) -> NDArray[np.int32]:
        """N x (bits+1) digits: the integer digit, then the fraction bits."""
    @property
    def csd_words(self) -> NDArray[np.int32]:
        """N x (bits+1) canonical signed digits (1, 0, -1)."""
    @property
    def notes(self) -> list[str]:
        """The designer's notes, one line each (a Chebyshev design's order
        estimate first)."""
    @property
    def ladder_step(self) -> int:
        """1 the closed form, 2 the same order in double, 3 the margin moved,
        4 a higher order; 0 for a report read."""
    @property
    def answers(self) -> str:
        """The ten answers' text, where known (else empty)."""
    @property
    def scheme(self) -> Scheme | None:
        """The scheme the design was held to, or None."""
    def report(self) -> str:
        """The report Coeff.dat as wdf_coeff writes it."""
    def write(self, path: str | os.PathLike[str]) -> None:
        """Writes the report to ``path``, whole or not at all."""
    def sos(self, words: bool = False) -> NDArray[np.float64]:
        """Second-order sections (rows b0 b1 b2 a0 a1 a2) as
        scipy.signal.sosfilt takes them, of the exact gammas or the words:
        one a lattice section, the first-order one last, the gain in the
        first."""
    def zpk(self, words: bool = False) -> tuple[NDArray[np.complex128], NDArray[np.complex128], float]:
        """(z, p, k) in scipy's convention: H(z) = k prod(z - z_i) / prod(z - p_i)."""
    def ba(self, words: bool = False) -> tuple[NDArray[np.float64], NDArray[np.float64]]:
        """(b, a): numerator and denominator in powers of z^-1, a[0] = 1."""
    def response(
        self, worN: int | Sequence[float] | NDArray[np.float64] = 512, fs: float | None = None, words: bool = False
    ) -> tuple[NDArray[np.float64], NDArray[np.complex128]]:
        """(w, h) as scipy.signal.freqz gives them: worN points over
        [0, fs/2) or the frequencies themselves, w in the unit of fs
        (radians a sample without it)."""
    def attenuation(
        self, freqs: Sequence[float] | NDArray[np.float64], fs: float, words: bool = False
    ) -> NDArray[np.float64]:
        """The attenuation in dB at each frequency, as wdf_response computes it."""
    def judge(
        self,
        wp: float | None = None,
        ws: float | None = None,
        rp: float | None = None,
        rs: float | None = None,
        fs: float | None = None,
    ) -> Verdict:
        """Both coefficient sets' figures against the scheme (the held one
        where not given)."""
    def min_bits(
        self,
        wp: float | None = None,
        ws: float | None = None,
        rp: float | None = None,
        rs: float | None = None,
        fs: float | None = None,
    ) -> WordLengths:
        """The fewest fraction bits whose truncated words meet the scheme,
        as wdf_response --min-bits."""
    def fewest_adders(
        self,
        graph: bool = True,
        wp: float | None = None,
        ws: float | None = None,
        rp: float | None = None,
        rs: float | None = None,
        fs: float | None = None,
    ) -> Filter:
        """Words chosen for the fewest adders (graph) or CSD digits that
        still meet the scheme, as wdf_response --fewest-adders."""

def design(
    *,
    wp: float,
    ws: float,
    rp: float,
    rs: float,
    fs: float,
    btype: Literal["lowpass", "highpass", "LP", "HP"] = "lowpass",
    ftype: Literal["butter", "cheby", "ellip", "Butter", "Cheby", "Ellip"] = "ellip",
    bireciprocal: bool = False,
    margin: float = 0.5,
    bits: int = 16,
) -> Filter:
    """Designs the lattice for the scheme, as scipy names it: pass band edge
    wp, stop band edge ws (a high-pass has ws below wp), ripple rp and
    attenuation rs in dB, sampling frequency fs; the half-band structure
    with ``bireciprocal``; the design margin (0 to 1) and the fraction bits
    of the words."""

def design_answers(answers: str) -> Filter:
    """Designs from the ten answers' text, as wdf_coeff --answers takes it."""

def read(path: str | os.PathLike[str]) -> Filter:
    """Reads a report (Coeff.dat) or a design file of wdf_coeff --json."""

def parse_report(text: str, answers: str = "") -> Filter:
    """Reads a report's text; with its answers' text, the scheme it was
    held to too."""

@final
class FixedPoint:
    """The bit-true lattice wdf_rtl builds, state kept between calls. Its calls
    release the interpreter's lock: give each thread a FixedPoint of its own."""

    def __init__(
        self,
        filter: Filter,
        *,
        data_bits: int = 16,
        guard_bits: int = -1,
        quantize: Literal["magnitude", "truncate", "round"] = "magnitude",
        overflow: Literal["saturate", "wrap"] = "saturate",
        architecture: Literal["direct", "pipelined", "serial"] = "direct",
        rate: Literal["full", "decimate", "interpolate"] = "full",
        output: Literal["", "lp", "hp", "both"] = "",
        multipliers: Literal["graph", "csd", "dsp"] = "graph",
        interface: Literal["plain", "axis"] = "plain",
        channels: int = 1,
    ) -> None:
        """The options as wdf_rtl names them; guard_bits -1 for the fewest
        the headroom needs, output '' for the report's response."""
    def process(self, x: ArrayLike) -> NDArray[np.int64]:
        """The outputs of the integer samples x as wdf_rtl --simulate prints
        them: one per sample at the full rate, one per pair decimating, two
        per sample interpolating; with both outputs an n x 2 array of
        low-pass, high-pass."""
    def reset(self) -> None:
        """Clears the state."""
    @property
    def latency(self) -> int:
        """The outputs of zeros before the first response (0 direct)."""
    @property
    def data_bits(self) -> int: ...
    @property
    def guard_bits(self) -> int: ...
    def summary(self) -> Summary:
        """wdf_rtl's summary as a dict, its text under 'text'."""
    def verilog(self, module: str = "wdf_lattice") -> str:
        """The Verilog module's text, as wdf_rtl --verilog writes it."""

@final
class Chain:
    """A rate change by 2 to 64 as a chain of half-band lattices, as
    wdf_chain designs it."""

    @property
    def factor(self) -> int: ...
    @property
    def interpolate(self) -> bool: ...
    @property
    def high_rate(self) -> float: ...
    @property
    def low_rate(self) -> float: ...
    @property
    def stages(self) -> list[Filter]:
        """The stages' filters, in signal order."""
    @property
    def stage_rates(self) -> NDArray[np.float64]:
        """Each stage's high rate, where it is designed."""
    def attenuation(self, freqs: ArrayLike, words: bool = False) -> NDArray[np.float64]:
        """The cascade's attenuation in dB at frequencies of the high rate."""
    def judge(self) -> Verdict:
        """Pass band loss and worst alias attenuation of both coefficient
        sets, as wdf_response judges a chain file."""
    def write(self, path: str | os.PathLike[str]) -> None:
        """The chain file and its stages' reports beside it."""

def design_chain(
    *,
    rate: float,
    factor: int,
    wp: float,
    rp: float,
    rs: float,
    interpolate: bool = False,
    ftype: Literal["ellip", "butter", "Ellip", "Butter"] = "ellip",
    margin: float = 0.5,
    bits: int | Literal["auto"] = "auto",
) -> Chain:
    """Designs a rate change by `factor` from `rate` (a decimator's high
    rate, an interpolator's low one): pass band edge wp below half the low
    rate, ripple rp and alias attenuation rs in dB."""

def read_chain(path: str | os.PathLike[str]) -> Chain:
    """Reads a chain file of wdf_chain and its stages' reports."""

@final
class FixedPointChain:
    """The chain bit-true, as wdf_rtl chain.json --simulate runs it; one per
    thread."""

    def __init__(
        self,
        chain: Chain,
        *,
        data_bits: int = 16,
        guard_bits: int = -1,
        quantize: Literal["magnitude", "truncate", "round"] = "magnitude",
        overflow: Literal["saturate", "wrap"] = "saturate",
        architecture: Literal["direct", "pipelined", "serial"] = "direct",
        multipliers: Literal["graph", "csd", "dsp"] = "graph",
        interface: Literal["plain", "axis"] = "plain",
    ) -> None: ...
    def process(self, x: ArrayLike) -> NDArray[np.int64]:
        """The chain's outputs of the integer samples x, as they come."""
    def reset(self) -> None: ...
    def summary(self) -> str:
        """wdf_rtl chain.json's summary text."""
    def verilog(self, module: str = "wdf_chain") -> str:
        """The chain's Verilog file, its top module `module`."""
