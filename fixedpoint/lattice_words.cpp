/*
 * Turns digit rows into integer coefficient words with their signed digits, then settles how each
 * word's product is built and what it costs in adders. words_of_rows comes first, because
 * choose_multipliers reads its words and types and sets the fields that product_adders and
 * product_depth go by. Until then both count a plain chain of CSD digits.
 */
#include "fixedpoint/lattice_words.h"

#include <algorithm>
#include <vector>

#include "analysis/lattice_response.h"
#include "realization/realization.h"

namespace wdf {

words_fault words_of_rows(int order, const int* adaptor_type, const int (*csd)[ROW_DIGITS],
                          const int (*bin)[ROW_DIGITS], int bits, lattice_words& w, int& index) {
    // Clearing the lattice starts every adaptor's terms at zero, which the append below counts on.
    w = lattice_words{};
    w.order = order;
    w.bits = bits;
    for (int i = 0; i < order; ++i) {
        adaptor_word& a = w.adaptor[i];
        a.type = adaptor_type[i];
        a.word = word_units(csd[i], bits);
        for (int j = 1; j <= bits; ++j)
            if (csd[i][j] != 0) a.term[a.terms++] = csd_term{j, csd[i][j]};
        // Set ahead of the checks so that a fault return names this adaptor; those after it are
        // still zero.
        index = i;
        if (a.word != word_units(bin[i], bits)) return WORDS_CSD_VALUE;
        if (a.type == 0 && a.word != 0) return WORDS_TYPE0_VALUE;
    }
    return WORDS_OK;
}

void choose_multipliers(lattice_words& l, multiplier_form form, int hard_limit) {
    l.multipliers = form;
    std::vector<int> multiplied;
    for (int i = 0; i < l.order; ++i) {
        adaptor_word& a = l.adaptor[i];
        a.hard = false;
        a.graphed = form != MULTIPLIERS_CSD && a.word > 0;
        // A shift costs no adder, so the graph is only for the odd part: 12 is 3 shifted by 2.
        a.graph = a.graphed ? minimum_graph(a.word >> trailing_zero_bits(a.word)) : adder_graph{};
        if (a.graphed && a.type != 0) multiplied.push_back(i);
    }
    if (form != MULTIPLIERS_DSP) return;
    std::stable_sort(multiplied.begin(), multiplied.end(),
                     [&](int x, int y) { return l.adaptor[x].graph.adders > l.adaptor[y].graph.adders; });
    if (hard_limit >= 0 && static_cast<int>(multiplied.size()) > hard_limit) multiplied.resize(static_cast<std::size_t>(hard_limit));
    for (const int i : multiplied) {
        l.adaptor[i].hard = true;
        l.adaptor[i].graphed = false;
    }
}

int product_adders(const adaptor_word& a) {
    // A zero word has no terms, and terms - 1 would give -1.
    if (a.word == 0 || a.hard) return 0;
    return a.graphed ? a.graph.adders : a.terms - 1;
}

int product_depth(const adaptor_word& a) {
    if (a.word == 0 || a.hard) return 0;
    return a.graphed ? graph_depth(a.graph) : a.terms - 1;
}

int trailing_zero_bits(std::int64_t word) {
    int n = 0;
    // 12 goes to 6, then 3, giving 2; zero would stay even forever, so it is tested first.
    while (word != 0 && word % 2 == 0) {
        word /= 2;
        ++n;
    }
    return n;
}

double gamma_of_word(const adaptor_word& a, int bits) {
    return gamma_from_adaptor(a.type, static_cast<double>(a.word) / static_cast<double>(std::int64_t{1} << bits));
}

}  // namespace wdf
