#include "fixedpoint/hardware_count.h"

namespace wdf {

int quantizer_adders(quantize_mode mode) { return mode == QUANTIZE_TRUNCATE ? 0 : 1; }

int adaptor_adders(const adaptor_word& a, quantize_mode mode) {
    if (a.type == 0) return 0;
    if (a.word == 0) return a.type == 1 || a.type == 4 ? 2 : 0;
    return 1 + (a.terms - 1) + quantizer_adders(mode) + 2;
}

hardware_count count_hardware(const lattice_words& l, int data_bits, int guard_bits, quantize_mode mode,
                              int outputs) {
    hardware_count c{};
    for (int i = 0; i < l.order; ++i) {
        c.adaptors += adaptor_adders(l.adaptor[i], mode);
        if (l.adaptor[i].type != 0 && l.adaptor[i].word != 0) c.quantizers += quantizer_adders(mode);
    }
    c.outputs = outputs * (1 + quantizer_adders(mode));
    c.total = c.adaptors + c.outputs;
    c.delays = l.order;
    c.delay_bits = l.order * (data_bits + guard_bits);
    c.output_bits = outputs * data_bits;
    return c;
}

}  // namespace wdf
