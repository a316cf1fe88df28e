#include "fixedpoint/hardware_count.h"

#include <cstdint>

#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"

namespace wdf {

namespace {

// What a value of the counting arithmetic is formed from: bit 0 the
// adaptor's a1, bit 1 its a2, and from bit 2 on one bit per adder.
constexpr std::uint64_t READS_A1 = 1, READS_A2 = 2, ADDERS = ~std::uint64_t{3};

// One adaptor's signal flow, counted: every + and - of the flow is an
// adder, the product its CSD digits less one (or its graph's adders) and one more to
// round, and a wave carrying the product's fraction bits one more to bring
// it toward zero (as the Verilog writes them). A zero input (a delay that
// holds zero) turns the adders it meets into wires, as a synthesizer does:
// x + 0, x - 0 and 0 + x are x; 0 - x still negates.
struct count_arith {
    struct value {
        count_arith* ar;
        std::uint64_t from;
        bool fraction;  // carries fraction bits below the data word's
        bool zero;
    };
    const adaptor_word* word;
    quantize_mode mode;
    int formed;                // adders so far
    std::uint64_t quantizers;  // the bits of those that quantize

    value adder(std::uint64_t from, bool fraction, bool quantizer) {
        const std::uint64_t bit = std::uint64_t{1} << (2 + formed++);
        if (quantizer) quantizers |= bit;
        return value{this, from | bit, fraction, false};
    }
    value product(int, value d) {
        value p = d;
        for (int t = 0; t < product_adders(*word); ++t) p = adder(p.from, false, false);
        if (mode == QUANTIZE_ROUND) p = adder(p.from, false, true);
        p.fraction = quantizes_waves(mode);
        return p;
    }
    static value widen(value a) { return a; }
    value wave(int, int, value raw) { return raw.fraction ? adder(raw.from, false, true) : raw; }
};

count_arith::value operator+(count_arith::value a, count_arith::value b) {
    if (b.zero) return a;
    if (a.zero) return b;
    return a.ar->adder(a.from | b.from, a.fraction || b.fraction, false);
}

count_arith::value operator-(count_arith::value a, count_arith::value b) {
    if (b.zero) return a;
    return a.ar->adder(a.from | b.from, a.fraction || b.fraction, false);
}

// What an adaptor's outputs are formed from, and which adders quantize.
struct adaptor_cones {
    std::uint64_t b1, b2, quantizers;
};

adaptor_cones cones_of(const adaptor_word& a, quantize_mode mode, bool a2_zero) {
    count_arith ar{&a, mode, 0, 0};
    const count_arith::value a1{&ar, READS_A1, false, false}, a2{&ar, a2_zero ? 0 : READS_A2, false, a2_zero};
    const wave_pair<count_arith::value> w = adaptor_waves(a, 0, ar, a1, a2);
    return adaptor_cones{w.b1.from, w.b2.from, ar.quantizers};
}

int adders_in(std::uint64_t from) {
    int n = 0;
    for (from &= ADDERS; from != 0; from &= from - 1) ++n;
    return n;
}

// Whether the adaptor's b1 reads its a2, through which alone its b2 comes
// back to the branch.
bool b1_reads_a2(const adaptor_word& a) { return (cones_of(a, QUANTIZE_TRUNCATE, false).b1 & READS_A2) != 0; }

// An adaptor whose b2 is its a2, closing its own delay: the delay holds zero.
bool holds_zero(const lattice_words& l, int i) {
    return closes_own_delay(i) && cones_of(l.adaptor[i], QUANTIZE_TRUNCATE, false).b2 == READS_A2;
}

// The adders of adaptor i that reach an output, and of those the quantizers'.
struct live_adders {
    int all, quantizers;
};

live_adders live_of(const lattice_words& l, int i, quantize_mode mode) {
    if (!adaptor_drives_output(l, i)) return live_adders{0, 0};
    const adaptor_cones c = cones_of(l.adaptor[i], mode, holds_zero(l, i));
    const std::uint64_t live = c.b1 | ((c.b1 & READS_A2) != 0 ? c.b2 : 0);
    return live_adders{adders_in(live), adders_in(live & c.quantizers)};
}

}  // namespace

int quantizer_adders(quantize_mode mode) { return mode == QUANTIZE_TRUNCATE ? 0 : 1; }

int adaptor_adders(const adaptor_word& a, quantize_mode mode) {
    const adaptor_cones c = cones_of(a, mode, false);
    return adders_in(c.b1 | c.b2);
}

bool adaptor_drives_output(const lattice_words& l, int i) {
    // A section's inner adaptor reaches the branch only through its outer one's a2.
    const int section = section_of_adaptor(i);
    return !(i > 0 && i == inner_adaptor(section) && !b1_reads_a2(l.adaptor[outer_adaptor(section)]));
}

bool delay_drives_output(const lattice_words& l, int i) {
    return adaptor_drives_output(l, i) && b1_reads_a2(l.adaptor[i]) && !holds_zero(l, i);
}

int live_adaptor_adders(const lattice_words& l, int i, quantize_mode mode) { return live_of(l, i, mode).all; }

int multiplier_adders(const lattice_words& l, multiplier_form form) {
    int n = 0;
    for (int i = 0; i < l.order; ++i) {
        const adaptor_word& a = l.adaptor[i];
        if (a.type == 0 || a.word == 0 || !adaptor_drives_output(l, i)) continue;
        n += form == MULTIPLIERS_GRAPH ? graph_adders_of_word(a.word) : a.terms - 1;
    }
    return n;
}

hardware_count count_hardware(const lattice_words& l, int data_bits, int guard_bits, quantize_mode mode,
                              int outputs) {
    hardware_count c{};
    for (int i = 0; i < l.order; ++i) {
        const live_adders live = live_of(l, i, mode);
        c.adaptors += live.all;
        c.quantizers += live.quantizers;
        if (delay_drives_output(l, i)) ++c.delays;
    }
    c.outputs = outputs * (1 + quantizer_adders(mode));
    c.total = c.adaptors + c.outputs;
    c.delay_bits = c.delays * (data_bits + guard_bits);
    c.output_bits = outputs * data_bits;
    return c;
}

}  // namespace wdf
