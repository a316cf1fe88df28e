#include "fixedpoint/hardware_count.h"

namespace wdf {

int quantizer_adders(quantize_mode mode) { return mode == QUANTIZE_TRUNCATE ? 0 : 1; }

int adaptor_quantizer_adders(quantize_mode mode) { return quantizes_waves(mode) ? 2 : quantizer_adders(mode); }

int adaptor_adders(const adaptor_word& a, quantize_mode mode) {
    if (a.type == 0) return 0;
    if (a.word == 0) return a.type == 1 || a.type == 4 ? 2 : 0;
    return 1 + (a.terms - 1) + 2 + adaptor_quantizer_adders(mode);
}

namespace {

bool gamma_minus_one(const adaptor_word& a) { return a.type == 4 && a.word == 0; }

// Adaptor 0 and the inner adaptors 2i have their own delay at port 2.
bool closes_own_delay(int i) { return i % 2 == 0; }
bool holds_zero(const lattice_words& l, int i) {
    return closes_own_delay(i) && l.adaptor[i].type == 1 && l.adaptor[i].word == 0;
}

}  // namespace

bool adaptor_drives_output(const lattice_words& l, int i) {
    // Inner adaptor 2k of section k is cut off when its outer adaptor 2k-1 is.
    return !(i > 0 && i % 2 == 0 && gamma_minus_one(l.adaptor[i - 1]));
}

bool delay_drives_output(const lattice_words& l, int i) {
    return adaptor_drives_output(l, i) && !gamma_minus_one(l.adaptor[i]) && !holds_zero(l, i);
}

int live_adaptor_adders(const lattice_words& l, int i, quantize_mode mode) {
    if (!adaptor_drives_output(l, i) || gamma_minus_one(l.adaptor[i])) return 0;
    if (holds_zero(l, i)) return 1;
    return adaptor_adders(l.adaptor[i], mode);
}

hardware_count count_hardware(const lattice_words& l, int data_bits, int guard_bits, quantize_mode mode,
                              int outputs) {
    hardware_count c{};
    for (int i = 0; i < l.order; ++i) {
        c.adaptors += live_adaptor_adders(l, i, mode);
        if (live_adaptor_adders(l, i, mode) > 0 && l.adaptor[i].word != 0) c.quantizers += adaptor_quantizer_adders(mode);
        if (delay_drives_output(l, i)) ++c.delays;
    }
    c.outputs = outputs * (1 + quantizer_adders(mode));
    c.total = c.adaptors + c.outputs;
    c.delay_bits = c.delays * (data_bits + guard_bits);
    c.output_bits = outputs * data_bits;
    return c;
}

}  // namespace wdf
