/*
 * Evaluates a netlist numerically, one low-rate step at a time. A step walks the nodes in index
 * order, forming each from values already computed in the same step, and only then loads the
 * registers. Sums, differences and products are formed in unsigned arithmetic, where overflow is
 * defined, and then cut to the node's width by one sign-extending helper. The machine keeps a
 * reference to the netlist, which must outlive it.
 */
#include "fixedpoint/netlist.h"

#include <algorithm>

namespace wdf {

namespace {

// `v` as a two's-complement word of `bits` bits.
long long fit(unsigned long long v, int bits) {
    // A shift by 64 would be undefined, and a 64-bit word needs no cutting.
    if (bits >= 64) return static_cast<long long>(v);
    const unsigned long long mask = (1ULL << bits) - 1, sign = 1ULL << (bits - 1);
    v &= mask;
    // Flipping the sign bit and subtracting it extends the sign: in 4 bits, 13 becomes 5, then 5 -
    // 8 = -3.
    return static_cast<long long>((v ^ sign) - sign);
}

}  // namespace

netlist_machine::netlist_machine(const hardware_netlist& n)
    : n_(n), register_of_(register_of_source(n)), node_(n.nodes.size(), 0), reg_(n.registers.size(), 0) {}

void netlist_machine::reset() {
    std::fill(node_.begin(), node_.end(), 0);
    std::fill(reg_.begin(), reg_.end(), 0);
}

void netlist_machine::step(long long x, long long first, long long second) {
    const std::vector<int>& of = register_of_;
    for (std::size_t k = 0; k < n_.nodes.size(); ++k) {
        const net_node& v = n_.nodes[k];
        const auto operand = [&](const node_operand& o) {
            return fit(static_cast<unsigned long long>(node_[static_cast<std::size_t>(o.node)]) << o.shift, v.bits);
        };
        long long r = 0;
        switch (v.kind) {
            case NODE_SOURCE:
                // The ports are tested before the register lookup, since a source without a
                // register has index -1 there.
                r = static_cast<int>(k) == n_.input ? x
                    : static_cast<int>(k) == n_.pair[0] ? first
                    : static_cast<int>(k) == n_.pair[1] ? second
                                                         : reg_[static_cast<std::size_t>(of[k])];
                break;
            case NODE_CONSTANT: r = v.constant; break;
            case NODE_WIRE: r = operand(v.a); break;
            case NODE_ADD:
                r = fit(static_cast<unsigned long long>(operand(v.a)) + static_cast<unsigned long long>(operand(v.b)), v.bits);
                break;
            case NODE_SUBTRACT:
                r = fit(static_cast<unsigned long long>(operand(v.a)) - static_cast<unsigned long long>(operand(v.b)), v.bits);
                break;
            case NODE_SHIFT_RIGHT: r = node_[static_cast<std::size_t>(v.a.node)] >> v.shift; break;
            case NODE_HIGH_BITS: r = fit(static_cast<unsigned long long>(node_[static_cast<std::size_t>(v.a.node)] >> v.shift), v.bits); break;
            case NODE_TOWARD_ZERO: {
                const long long a = operand(v.a);
                r = fit(static_cast<unsigned long long>(a) + static_cast<unsigned long long>(a < 0 ? v.constant : 0), v.bits);
                break;
            }
            case NODE_MULTIPLY:
                r = fit(static_cast<unsigned long long>(operand(v.a)) * static_cast<unsigned long long>(v.constant), v.bits);
                break;
            case NODE_LIMIT: {
                // The operand is read at its full width, because cutting it first would hide the
                // overflow. At 8 bits, 200 saturates to 127 but wraps to -56.
                const long long a = node_[static_cast<std::size_t>(v.a.node)];
                const long long top = (1LL << (v.bits - 1)) - 1;
                r = v.wrap ? fit(static_cast<unsigned long long>(a), v.bits) : std::min(top, std::max(-top - 1, a));
                break;
            }
        }
        node_[k] = r;
    }
    // Loading waits until every node is formed, so all registers change together.
    for (std::size_t r = 0; r < n_.registers.size(); ++r)
        if (n_.registers[r].next >= 0) reg_[r] = node_[static_cast<std::size_t>(n_.registers[r].next)];
}

}  // namespace wdf
