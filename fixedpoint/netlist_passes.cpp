/*
 * Finds which parts of a netlist a synthesizer would keep, and derives adder counts, register
 * counts and path lengths from that. Zero detection comes first, because both the adder test and
 * the backward liveness walk take its result. The counting functions combine these vectors,
 * indexed by node or register, and so need them all from the same netlist. The passes that measure
 * depth go through the nodes once and rely on operands coming before their readers.
 */
#include "fixedpoint/netlist.h"

#include <algorithm>

#include "realization/lattice_sections.h"

namespace wdf {

namespace {

const net_node& node_at(const hardware_netlist& n, int k) { return n.nodes[static_cast<std::size_t>(k)]; }

}  // namespace

std::vector<int> register_of_source(const hardware_netlist& n) {
    std::vector<int> of(n.nodes.size(), -1);
    for (std::size_t r = 0; r < n.registers.size(); ++r) of[static_cast<std::size_t>(n.registers[r].node)] = static_cast<int>(r);
    return of;
}

std::vector<bool> zero_nodes(const hardware_netlist& n) {
    const std::vector<int> reg = register_of_source(n);
    // A register loaded with its own output (by wires alone) keeps the zero
    // of its reset, and so does one loaded with a zero: a synthesizer finds
    // both constant. Registers that hold zero only as a ring of several are
    // kept, as a synthesizer keeps them.
    const auto wired_to = [&](int k, int source) {
        // Only wires that do not shift are followed, so the register must reload exactly the node
        // it drives.
        while (k >= 0 && n.nodes[static_cast<std::size_t>(k)].kind == NODE_WIRE && n.nodes[static_cast<std::size_t>(k)].a.shift == 0)
            k = n.nodes[static_cast<std::size_t>(k)].a.node;
        return k == source;
    };
    std::vector<bool> reg_zero(n.registers.size(), false), zero(n.nodes.size(), false);
    // Nothing but zero constants is known at first. Each further round needs a newly marked
    // register, and marks are never withdrawn, so the loop ends after at most one round more than
    // there are registers.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t k = 0; k < n.nodes.size(); ++k) {
            const net_node& x = n.nodes[k];
            const auto z = [&](const node_operand& o) { return zero[static_cast<std::size_t>(o.node)]; };
            switch (x.kind) {
                // A port has no register and is therefore never taken as zero.
                case NODE_SOURCE: zero[k] = reg[k] >= 0 && reg_zero[static_cast<std::size_t>(reg[k])]; break;
                case NODE_CONSTANT: zero[k] = x.constant == 0; break;
                case NODE_ADD:
                case NODE_SUBTRACT: zero[k] = z(x.a) && z(x.b); break;
                // The remaining kinds read operand a alone and give zero for zero. This holds for
                // the correction toward zero too, as it adds its constant only to negative values.
                default: zero[k] = z(x.a); break;
            }
        }
        for (std::size_t r = 0; r < n.registers.size(); ++r) {
            const net_register& g = n.registers[r];
            // Output registers are never marked, so a constant output still keeps its register.
            if (reg_zero[r] || g.kind == REGISTER_OUTPUT || g.next < 0) continue;
            if (zero[static_cast<std::size_t>(g.next)] || wired_to(g.next, g.node)) {
                reg_zero[r] = true;
                changed = true;
            }
        }
    }
    return zero;
}

std::vector<bool> adder_nodes(const hardware_netlist& n, const std::vector<bool>& zero) {
    std::vector<bool> adder(n.nodes.size(), false);
    for (std::size_t k = 0; k < n.nodes.size(); ++k) {
        const net_node& x = n.nodes[k];
        const auto z = [&](const node_operand& o) { return static_cast<bool>(zero[static_cast<std::size_t>(o.node)]); };
        if (x.kind == NODE_ADD) adder[k] = !z(x.a) && !z(x.b);
        if (x.kind == NODE_SUBTRACT) adder[k] = !z(x.b);
        if (x.kind == NODE_TOWARD_ZERO) adder[k] = !z(x.a);
    }
    return adder;
}

// Walks backward from what the output registers load, through operands and, at a register's
// output, on to the node that register loads.
netlist_liveness live_parts(const hardware_netlist& n, const std::vector<bool>& zero) {
    netlist_liveness live{std::vector<bool>(n.nodes.size(), false), std::vector<bool>(n.registers.size(), false)};
    const std::vector<int> reg = register_of_source(n);
    std::vector<int> work;
    const auto mark = [&](int k) {
        // Absent operands (-1) end here, as do zero nodes, so logic that feeds only a zero is not
        // kept. The live test also stops the walk from circling in the filter's feedback loops.
        if (k < 0 || live.node[static_cast<std::size_t>(k)] || zero[static_cast<std::size_t>(k)]) return;
        live.node[static_cast<std::size_t>(k)] = true;
        work.push_back(k);
    };
    for (std::size_t r = 0; r < n.registers.size(); ++r)
        if (n.registers[r].kind == REGISTER_OUTPUT) {
            live.reg[r] = true;
            mark(n.registers[r].next);
        }
    while (!work.empty()) {
        const int k = work.back();
        work.pop_back();
        const net_node& x = node_at(n, k);
        mark(x.a.node);
        mark(x.b.node);
        const int r = reg[static_cast<std::size_t>(k)];
        if (r >= 0 && !live.reg[static_cast<std::size_t>(r)]) {
            live.reg[static_cast<std::size_t>(r)] = true;
            mark(n.registers[static_cast<std::size_t>(r)].next);
        }
    }
    return live;
}

hardware_count count_of(const hardware_netlist& n) {
    const std::vector<bool> zero = zero_nodes(n), adder = adder_nodes(n, zero);
    const netlist_liveness live = live_parts(n, zero);
    hardware_count c{};
    for (std::size_t k = 0; k < n.nodes.size(); ++k) {
        const net_node& x = n.nodes[k];
        if (live.node[k] && x.kind == NODE_MULTIPLY) {
            ++c.multipliers;
            c.multiplier_wave_bits = std::max(c.multiplier_wave_bits, node_at(n, x.a.node).bits);
            // The word's width is the product's width less the wave's: a 24-bit product of a
            // 16-bit wave gives 8. The two maxima are taken separately and may come from different
            // multipliers.
            c.multiplier_word_bits = std::max(c.multiplier_word_bits, x.bits - node_at(n, x.a.node).bits);
        }
        if (!live.node[k] || !adder[k]) continue;
        // Every live adder outside the adaptors is counted with the outputs, whatever block it is
        // in.
        if (n.nodes[k].adaptor < 0) {
            ++c.outputs;
            continue;
        }
        ++c.adaptors;
        if (n.nodes[k].quantizer) ++c.quantizers;
    }
    for (std::size_t r = 0; r < n.registers.size(); ++r) {
        const net_register& g = n.registers[r];
        if (g.kind == REGISTER_DELAY && live.reg[r]) ++c.delays;
        if (g.kind == REGISTER_OUTPUT) c.output_bits += n.format.data_bits;
    }
    c.total = c.adaptors + c.outputs;
    c.delay_bits = c.delays * internal_bits(n.format);
    return c;
}

int adaptor_adders(const hardware_netlist& n, int i) {
    // The passes run again on each call, so asking for every adaptor in turn repeats them each
    // time.
    const std::vector<bool> zero = zero_nodes(n), adder = adder_nodes(n, zero);
    const netlist_liveness live = live_parts(n, zero);
    int count = 0;
    for (std::size_t k = 0; k < n.nodes.size(); ++k)
        if (n.nodes[k].adaptor == i && live.node[k] && adder[k]) ++count;
    return count;
}

bool adaptor_live(const hardware_netlist& n, int i) {
    const netlist_liveness live = live_parts(n, zero_nodes(n));
    // One live node is enough. An adaptor made of wires alone can be live and still have no
    // adders.
    for (std::size_t k = 0; k < n.nodes.size(); ++k)
        if (n.nodes[k].adaptor == i && live.node[k]) return true;
    return false;
}

// The netlist only tells which adaptors are live. The adders themselves come from the coefficient
// words, so a form other than the one built can be priced.
int multiplier_adders(const hardware_netlist& n, multiplier_form form) {
    const netlist_liveness live = live_parts(n, zero_nodes(n));
    std::vector<bool> multiplied(GAMMA_CAPACITY, false);
    for (std::size_t k = 0; k < n.nodes.size(); ++k)
        if (n.nodes[k].adaptor >= 0 && live.node[k]) multiplied[static_cast<std::size_t>(n.nodes[k].adaptor)] = true;
    int count = 0;
    for (int i = 0; i < n.words->order; ++i) {
        const adaptor_word& a = n.words->adaptor[i];
        if (a.type == 0 || a.word == 0 || !multiplied[static_cast<std::size_t>(i)]) continue;
        if (form == MULTIPLIERS_DSP && a.hard) continue;
        // Joining t signed digits takes t - 1 adders, so a word of 3 terms costs 2.
        count += form == MULTIPLIERS_CSD ? a.terms - 1 : graph_adders_of_word(a.word);
    }
    return count;
}

longest_loop longest_loop_of(const hardware_netlist& n) {
    const std::vector<bool> zero = zero_nodes(n), adder = adder_nodes(n, zero);
    const netlist_liveness live = live_parts(n, zero);
    // The delay register of each adaptor, where it has one.
    std::vector<int> delay_of(GAMMA_CAPACITY, -1);
    for (std::size_t r = 0; r < n.registers.size(); ++r)
        if (n.registers[r].kind == REGISTER_DELAY)
            delay_of[static_cast<std::size_t>(n.registers[r].adaptor)] = static_cast<int>(r);
    // False for a missing adaptor (-1), for one without a delay and for a delay that affects no
    // output, so the lookups below never use index -1.
    const auto drives = [&](int i) {
        const int r = i < 0 ? -1 : delay_of[static_cast<std::size_t>(i)];
        return r >= 0 && live.reg[static_cast<std::size_t>(r)];
    };
    // The most adders in series from a source to each node, -1 where none leads.
    const auto depths = [&](int source) {
        // Only the chosen source starts at 0. Other sources stay at -1, so a path that passes
        // through another register does not count.
        std::vector<int> d(n.nodes.size(), -1);
        d[static_cast<std::size_t>(source)] = 0;
        for (std::size_t k = 0; k < n.nodes.size(); ++k) {
            const net_node& x = n.nodes[k];
            if (x.kind == NODE_SOURCE || x.kind == NODE_CONSTANT) continue;
            int most = -1;
            // Operands that are zero are left out, since a synthesizer removes the path through
            // them.
            for (const node_operand& o : {x.a, x.b})
                if (o.node >= 0 && !zero[static_cast<std::size_t>(o.node)]) most = std::max(most, d[static_cast<std::size_t>(o.node)]);
            d[k] = most < 0 ? -1 : most + (adder[k] ? 1 : 0);
        }
        return d;
    };
    longest_loop best{0, -1};
    for (int s = 0; s <= section_count(n.words->order); ++s) {
        // Section 0 has a single adaptor, while the others pair an outer and an inner one. Either
        // delay may feed the next value of either, so up to four paths are compared.
        const int own[2] = {s == 0 ? 0 : outer_adaptor(s), s == 0 ? -1 : inner_adaptor(s)};
        if (s == 0 && n.rate != RATE_FULL) continue;
        std::vector<int> from[2];
        for (int k = 0; k < 2; ++k)
            if (drives(own[k])) from[k] = depths(n.registers[static_cast<std::size_t>(delay_of[static_cast<std::size_t>(own[k])])].node);
        for (int k = 0; k < 2; ++k) {
            if (!drives(own[k])) continue;
            const int next = n.registers[static_cast<std::size_t>(delay_of[static_cast<std::size_t>(own[k])])].next;
            for (int source = 0; source < 2; ++source) {
                const int d = from[source].empty() ? -1 : from[source][static_cast<std::size_t>(next)];
                // The second test accepts a first loop without adders: {0, -1} becomes {0, s}.
                // After that only a strictly longer loop replaces the best, so the lowest section
                // wins a tie.
                if (d > best.adders || (best.section < 0 && d >= 0)) best = longest_loop{d, s};
            }
        }
    }
    return best;
}

int longest_stage_of(const hardware_netlist& n) {
    const std::vector<bool> zero = zero_nodes(n), adder = adder_nodes(n, zero);
    std::vector<int> d(n.nodes.size(), 0);
    int most = 0;
    for (std::size_t k = 0; k < n.nodes.size(); ++k) {
        const net_node& x = n.nodes[k];
        if (x.kind == NODE_SOURCE || x.kind == NODE_CONSTANT) continue;
        // No zero test is needed here: a zero node is formed from zeros without a kept adder, so
        // its depth stays 0.
        int from = 0;
        for (const node_operand& o : {x.a, x.b})
            if (o.node >= 0) from = std::max(from, d[static_cast<std::size_t>(o.node)]);
        // Liveness is not consulted, so a chain that reaches no output can still set the result.
        d[k] = from + (adder[k] ? 1 : 0);
        most = std::max(most, d[k]);
    }
    return most;
}

}  // namespace wdf
