/*
 * Prints what is known of a settled design: its format, adaptor table, hardware counts, clocking,
 * noise and limit cycles. print_figures writes the whole summary in that order, while the line
 * printers it calls take a prefix so their lines can also stand behind another leader. The
 * hardware figures come from netlist_of, which builds the netlist afresh from the design, and from
 * the pipeline plan; the noise and the cycles come from running the lattice itself. The design
 * must have been settled with its gains analysed, since the table, the predicted noise and the
 * length of the cycle runs are read from them.
 */
#include "rtl_tool/rtl_figures.h"

#include <cmath>
#include <string>

#include "common/messages.h"
#include "realization/lattice_sections.h"
#include "report/report_layout.h"
#include "rtl/verilog_serial.h"

namespace wdf {

namespace {

// The prediction takes every quantization error as independent of the
// signals; on every tested design and mode it holds within 1 dB where the
// output signal of the measurement exceeds this many LSB r.m.s., and below
// it has missed by up to 23 dB (a narrow-band Chebyshev at 6 to 10 bits).
constexpr double PREDICTION_MIN_SIGNAL_LSB = 64;
// Where the two differ by more than this, the summary says the measured
// figure is the one: on narrow bands the waves move slowly, the errors of
// successive samples follow the signal, and their sum is no longer the
// independent one the prediction adds up (seen up to 28 dB apart).
constexpr double PREDICTION_MISS_DB = 1;

const char* response_title(bool highpass) { return highpass ? WRITTEN_HIGHPASS : WRITTEN_LOWPASS; }

// The measurement uses a fixed sample count and seed, so the same design prints the same figures
// each time. The prediction is worked out from d.gains and printed beside it.
void print_noise(std::FILE* out, const rtl_design& d, bool highpass) {
    std::fprintf(out, NOISE_HEAD, response_title(highpass), NOISE_SAMPLES);
    const noise_figures m = measured_noise(d.words, d.format, highpass, NOISE_SAMPLES, NOISE_SEED);
    const noise_figures p = predicted_noise(d.gains, d.format, highpass);
    std::fprintf(out, NOISE_LINE, NOISE_MEASURED, m.snr_db, m.rms_lsb);
    std::fprintf(out, NOISE_LINE, NOISE_PREDICTED, p.snr_db, p.rms_lsb);
    // Undoes the decibels to get the signal from the noise: 2 LSB of noise at 20 dB is a signal of
    // 20 LSB, under the 64 the prediction needs, so the note is printed.
    const double signal_lsb = m.rms_lsb * std::pow(10.0, m.snr_db / 20);
    if (signal_lsb < PREDICTION_MIN_SIGNAL_LSB) std::fprintf(out, PREDICTION_NOTE, PREDICTION_MIN_SIGNAL_LSB, signal_lsb);
    const double miss = std::fabs(p.snr_db - m.snr_db);
    // The negated test also reports a NaN, as the difference of two infinite ratios would be.
    if (!(miss <= PREDICTION_MISS_DB)) std::fprintf(out, PREDICTION_MISS, miss);
}

// "period N", or for an oscillation that did not repeat within its run,
// "a period above N samples".
void period_text(char* text, std::size_t size, int period, int run) {
    if (period > 0)
        std::snprintf(text, size, PERIOD_TEXT, period);
    else
        std::snprintf(text, size, PERIOD_ABOVE, run);
}

// Two searches, each with its own report, then a trial of other formats if the constant-input
// search found cycles. A run that neither came to rest nor proved a cycle is counted as decaying
// and reported apart.
void print_limit_cycles(std::FILE* out, const rtl_design& d) {
    // One run length serves both searches and the remedies, so their counts can be set side by
    // side.
    const int run = limit_cycle_run(d.gains.settle, d.format);
    const limit_cycle_result c =
        find_limit_cycles(d.words, d.format, d.outputs, LIMIT_CYCLE_TRIALS, run, LIMIT_CYCLE_SEED);
    std::fprintf(out, CYCLES_HEAD, c.trials, c.run);
    if (c.persistent == 0 && c.decaying == 0) {
        std::fprintf(out, CYCLES_NONE, c.longest_to_rest);
    } else if (c.persistent == 0) {
        std::fprintf(out, CYCLES_DECAYING_ONLY, c.decaying, c.decaying_after, c.longest_to_rest);
    } else {
        char period[64];
        period_text(period, sizeof period, c.period, c.run);
        std::fprintf(out, CYCLES_FOUND, c.persistent, period, static_cast<long long>(c.peak_output),
                     static_cast<long long>(c.peak_state));
        if (c.decaying > 0) std::fprintf(out, STILL_DECAYING, c.decaying, c.decaying_after);
        std::fputc('\n', out);
    }
    const constant_cycle_result k = find_constant_cycles(d.words, d.format, d.outputs, run, LIMIT_CYCLE_SEED);
    // Where the levels were only sampled, the runs that are not random ones give how many were
    // tried: 300 runs with 44 random ones print 256 of all_levels.
    if (k.every_level)
        std::fprintf(out, CONSTANT_HEAD_EVERY, k.runs, k.all_levels, k.random_runs, k.run);
    else
        std::fprintf(out, CONSTANT_HEAD_SAMPLE, k.runs, k.runs - k.random_runs, k.all_levels, k.random_runs, k.run);
    if (k.cycles > 0) {
        // Two buffers, because both periods go into the same fprintf: that of the largest cycle
        // and the longest one seen.
        char largest[64], longest[64];
        period_text(largest, sizeof largest, k.period, k.run);
        period_text(longest, sizeof longest, k.longest_period, k.run);
        std::fprintf(out, CONSTANT_FOUND, k.cycles, k.from_reset ? CONSTANT_FROM_RESET : CONSTANT_FROM_RANDOM,
                     static_cast<long long>(k.input), largest, response_title(k.highpass),
                     static_cast<long long>(k.low), static_cast<long long>(k.high), longest);
        if (k.long_cycles > 0) std::fprintf(out, CONSTANT_LONG, k.long_cycles, k.run);
        if (k.decaying > 0) std::fprintf(out, STILL_DECAYING, k.decaying, k.decaying_after);
        std::fputc('\n', out);
    } else if (k.decaying > 0) {
        std::fprintf(out, CONSTANT_DECAYING_ONLY, k.decaying, k.decaying_after, k.longest_to_rest);
    } else {
        std::fprintf(out, CONSTANT_NONE, k.longest_to_rest);
    }
    // Persistent cycles from the first search alone do not lead to the remedies.
    if (k.cycles == 0) return;
    // What else the cycles meet: the other quantizations, and more guard bits.
    struct remedy {
        word_format f;
        char name[48];
    } remedies[4];
    // The four slots are exactly filled: two quantizations remain once the design's own is passed
    // over, and two formats have more guard bits. A further remedy needs a larger array.
    int n = 0;
    for (const quantize_mode m : {QUANTIZE_TRUNCATE, QUANTIZE_ROUND, QUANTIZE_MAGNITUDE}) {
        if (m == d.format.quantize) continue;
        remedies[n].f = d.format;
        remedies[n].f.quantize = m;
        // n moves on inside the name argument, after the slot's format is filled; sizeof does not
        // evaluate its operand, and no other argument reads n.
        std::snprintf(remedies[n++].name, sizeof remedies[0].name, REMEDY_QUANTIZE, QUANTIZE_NAMES[m]);
    }
    for (int more = 1; more <= 2; ++more) {
        remedies[n].f = d.format;
        // The data bits stay: a design with 3 guard bits is tried with 4 and with 5.
        remedies[n].f.guard_bits += more;
        std::snprintf(remedies[n++].name, sizeof remedies[0].name, REMEDY_GUARD_BITS, d.format.guard_bits + more);
    }
    std::string clean, trade;
    for (int i = 0; i < n; ++i) {
        // A format too wide for the limit is passed over without a line of its own.
        if (internal_bits(remedies[i].f) + d.words.bits > MAX_WORD_BITS_TOTAL) continue;
        // Each remedy a smaller search of its own.
        const constant_cycle_result kr =
            find_constant_cycles(d.words, remedies[i].f, d.outputs, run, LIMIT_CYCLE_SEED, CONSTANT_WORK / 8);
        const limit_cycle_result cr =
            find_limit_cycles(d.words, remedies[i].f, d.outputs, REMEDY_TRIALS, run, LIMIT_CYCLE_SEED, LIMIT_CYCLE_WORK / 8);
        std::fprintf(out, REMEDY_LINE, remedies[i].name, kr.cycles, kr.runs, cr.persistent, cr.trials);
        // Runs still decaying disqualify a remedy as much as cycles do, since they leave open
        // whether it cures anything.
        if (kr.cycles > 0 || kr.decaying > 0) continue;
        // `clean` takes the remedies that also leave no persistent cycle in the other search,
        // `trade` those that stop the constant-input cycles but not the others.
        std::string& to = cr.persistent == 0 ? clean : trade;
        to += (to.empty() ? "" : REMEDY_JOIN) + std::string(remedies[i].name);
    }
    // The trades are named only when nothing is clean: with one remedy in each list, the last line
    // gives the clean one alone.
    if (!clean.empty())
        std::fprintf(out, REMEDY_CLEAN, clean.c_str());
    else if (!trade.empty())
        std::fprintf(out, REMEDY_TRADE, trade.c_str());
    else
        std::fprintf(out, REMEDY_NONE);
}

}  // namespace

// Declared between the unnamed namespaces because print_channel_lines calls it before its
// definition. Inside one of them this would declare a different function, local to the file.
hardware_netlist netlist_of(const rtl_design& d);

namespace {

// The latency line of the plan.
std::string text_of_format(const char* format, const char* prefix, const pipeline_plan& p, const rtl_design& d,
                           int sections) {
    // The two layouts take different arguments: the decimated one has a plural ending for the
    // latency as well, so a latency of 1 over 3 sections passes an empty string, then "s".
    char line[256];
    if (format == LATENCY_LINE)
        std::snprintf(line, sizeof line, LATENCY_LINE, prefix, ARCHITECTURE_NAMES[d.clocking], p.latency, sections,
                      sections == 1 ? "" : "s");
    else
        std::snprintf(line, sizeof line, DECIMATED_LATENCY_LINE, prefix, ARCHITECTURE_NAMES[d.clocking], p.latency,
                      p.latency == 1 ? "" : "s", sections, sections == 1 ? "" : "s");
    return line;
}

// How the channels share the datapath.
void print_channel_lines(std::FILE* out, const rtl_design& d, const char* prefix) {
    std::fprintf(out, CHANNELS_HEAD, prefix, d.channels, d.channels);
    if (d.clocking == ARCHITECTURE_SERIAL) {
        std::fputs(CHANNELS_RAM, out);
        return;
    }
    if (d.clocking != ARCHITECTURE_PIPELINED) {
        std::fprintf(out, CHANNELS_CHAIN, d.channels);
        return;
    }
    // Only the pipelined module needs the netlist here, to count its stage registers at the width
    // of the node each one holds: two of 18 bits and one of 16 print as 3 registers, 52 bits.
    const hardware_netlist n = netlist_of(d);
    int count = 0, bits = 0;
    for (const net_register& r : n.registers)
        if (r.kind == REGISTER_STAGE) {
            ++count;
            bits += n.nodes[static_cast<std::size_t>(r.node)].bits;
        }
    std::fprintf(out, CHANNELS_STAGES, d.channels, count, bits);
}

}  // namespace

// Magnitude leaves the switch for the return at the end, so every path yields a title.
const char* quantize_title(quantize_mode mode) {
    switch (mode) {
        case QUANTIZE_TRUNCATE: return QUANTIZE_TITLE_TRUNCATE;
        case QUANTIZE_ROUND: return QUANTIZE_TITLE_ROUND;
        case QUANTIZE_MAGNITUDE: break;
    }
    return QUANTIZE_TITLE_MAGNITUDE;
}

const char* overflow_title(overflow_mode mode) { return mode == OVERFLOW_WRAP ? OVERFLOW_TITLE_WRAP : OVERFLOW_TITLE_SATURATE; }

const char* output_title(output_choice outputs) {
    return outputs == OUTPUT_BOTH ? OUTPUT_TITLE_BOTH : response_title(outputs == OUTPUT_HP);
}

void print_design_line(std::FILE* out, const rtl_design& d, const char* prefix) {
    std::fputs(prefix, out);
    print_report_design(out, d.report_path, d.report);
}

void print_format_line(std::FILE* out, const rtl_design& d, const char* prefix) {
    const word_format& f = d.format;
    std::fprintf(out, FORMAT_LINE, prefix, f.data_bits, fraction_bits(f), fraction_bits(f), internal_bits(f),
                 f.guard_bits, f.guard_bits + 1, fraction_bits(f), quantize_title(f.quantize), overflow_title(f.overflow));
}

// Nothing is cached: each call builds from the present fields of d, so a changed copy gives its
// own netlist. A caller that needs several figures should keep the result.
hardware_netlist netlist_of(const rtl_design& d) {
    // The serial module runs the direct module's flow one operation at a time.
    const architecture a = d.clocking == ARCHITECTURE_SERIAL ? ARCHITECTURE_DIRECT : d.clocking;
    return build_netlist(d.words, d.format, d.outputs, a, d.rate, d.channels);
}

// Calls the overload for a netlist, not itself.
hardware_count count_of(const rtl_design& d) { return count_of(netlist_of(d)); }

// Zero for the direct and the serial module. With one channel the plan already has the figure;
// with several it is read from the built netlist.
int latency_of(const rtl_design& d) {
    if (d.clocking != ARCHITECTURE_PIPELINED) return 0;
    return d.channels > 1 ? netlist_of(d).latency : plan_of(d.words.order, d.clocking, d.rate).latency;
}

void print_count_lines(std::FILE* out, const rtl_design& d, const char* prefix) {
    const hardware_netlist n = netlist_of(d);
    const hardware_count c = count_of(n);
    std::fprintf(out, ADDERS_LINE, prefix, c.total, c.adaptors, c.quantizers,
                 quantizes_waves(d.format.quantize) ? QUANTIZED_WAVES : QUANTIZED_PRODUCTS, c.outputs);
    char built[160];
    // Among DSP designs, the text for a mixed build is chosen when the netlist still counts adders
    // under the DSP multipliers; both DSP texts take the same three figures.
    if (d.words.multipliers != MULTIPLIERS_DSP)
        std::snprintf(built, sizeof built, "%s", d.words.multipliers == MULTIPLIERS_GRAPH ? BUILT_AS_GRAPHS : BUILT_AS_CSD);
    else
        std::snprintf(built, sizeof built, multiplier_adders(n, MULTIPLIERS_DSP) > 0 ? BUILT_AS_MIXED : BUILT_AS_HARD,
                      c.multipliers, c.multiplier_wave_bits, c.multiplier_word_bits);
    std::fprintf(out, MULTIPLIERS_LINE, prefix, multiplier_adders(n, MULTIPLIERS_GRAPH),
                 multiplier_adders(n, MULTIPLIERS_CSD), built);
    std::fprintf(out, REGISTERS_LINE, prefix, c.delays, internal_bits(d.format), c.delay_bits, c.output_bits);
    if (d.rate == RATE_DECIMATE) {
        char pair[64] = "";
        // The serial module leaves this part empty, and the decimation line is printed without it.
        if (d.clocking != ARCHITECTURE_SERIAL) std::snprintf(pair, sizeof pair, PAIR_PART, d.format.data_bits);
        std::fprintf(out, DECIMATE_LINE, prefix, pair);
    }
    if (d.rate == RATE_INTERPOLATE) std::fprintf(out, INTERPOLATE_LINE, prefix);
    const pipeline_registers p = registers_of(plan_of(d.words.order, d.clocking, d.rate, d.channels), d.format);
    // A plan without registers prints no pipeline line. One without input registers takes the
    // other layout, which has no place for the data width.
    if (p.total > 0) {
        char balancing[64] = "";
        if (p.balancing > 0)
            std::snprintf(balancing, sizeof balancing, BALANCING_PART, p.balancing, d.format.data_bits);
        if (p.input > 0)
            std::fprintf(out, PIPELINE_LINE, prefix, p.total, p.bits, d.format.data_bits, p.sections,
                         internal_bits(d.format), balancing);
        else
            std::fprintf(out, PAIR_PIPELINE_LINE, prefix, p.total, p.bits, p.sections, internal_bits(d.format),
                         balancing);
    }
    if (d.clocking != ARCHITECTURE_SERIAL) return;
    const serial_figures s = serial_figures_of(d.words, d.format, d.outputs, d.rate, d.ports, d.channels);
    std::fprintf(out, SERIAL_LINE, prefix, s.adder_bits, s.operations, s.rom_words, s.rom_bits, s.ram_words,
                 s.ram_bits);
    if (d.rate == RATE_DECIMATE)
        std::fprintf(out, DECIMATED_CYCLES_LINE, prefix, s.cycles, s.cycles - 1, s.clear_cycles);
    else
        std::fprintf(out, CYCLES_LINE, prefix, s.cycles, s.cycles - 1, s.clear_cycles);
}

// Prints nothing for a direct or serial module with one channel. Otherwise come the channels, the
// latency if there is one, and then the path that limits the clock.
void print_clocking_lines(std::FILE* out, const rtl_design& d, const char* prefix) {
    pipeline_plan p = plan_of(d.words.order, d.clocking, d.rate, d.channels);
    // Replaces the plan's own latency, so that with several channels the line shows the netlist's
    // figure.
    p.latency = latency_of(d);
    if (d.channels > 1) print_channel_lines(out, d, prefix);
    if (p.latency == 0 && d.channels == 1) return;
    const int sections = std::max(p.sections[1], p.sections[2]);
    if (p.latency > 0) {
        // The latency line, its closing parenthesis after the channels' steps.
        std::string line = text_of_format(p.input > 0 ? LATENCY_LINE : DECIMATED_LATENCY_LINE, prefix, p, d, sections);
        if (d.channels > 1) {
            char part[48];
            std::snprintf(part, sizeof part, CHANNEL_LATENCY_PART, d.channels);
            // Two characters from the end lies just before the closing parenthesis and the
            // newline. Both latency layouts must keep that ending, or the part lands in the wrong
            // place.
            line.insert(line.size() - 2, part);
        }
        std::fputs(line.c_str(), out);
    }
    // Here the longest stage is the figure to give, and the loop below is not looked at.
    if (d.channels > 1 && d.clocking == ARCHITECTURE_PIPELINED) {
        std::fprintf(out, STAGE_LINE, prefix, longest_stage_of(netlist_of(d)));
        return;
    }
    // The recursion's own path: a channel's chain of delays adds no adder.
    rtl_design one = d;
    // Set on a copy, so d keeps its channels. A direct module with four channels thus reports the
    // same loop as with one, and a serial module that of the direct flow.
    one.channels = 1;
    const longest_loop loop = longest_loop_of(netlist_of(one));
    if (loop.section < 0) {
        std::fprintf(out, NO_LOOP_LINE, prefix);
        return;
    }
    char where[96];
    // Section 0 is the first-order one and has no pair of adaptors to name; a section above 0 is
    // named with its outer and inner adaptor, and a negative one, handled above, means no loop.
    if (loop.section == 0)
        std::snprintf(where, sizeof where, "%s", LOOP_FIRST_ORDER);
    else
        std::snprintf(where, sizeof where, LOOP_SECOND_ORDER, loop.section,
                      outer_adaptor(loop.section), inner_adaptor(loop.section));
    std::fprintf(out, LOOP_LINE, prefix, loop.adders, where);
}

void print_figures(std::FILE* out, const rtl_design& d) {
    print_design_line(out, d, "");
    print_format_line(out, d, "");
    std::fputs(TABLE_HEAD, out);
    const hardware_netlist n = netlist_of(d);
    for (int i = 0; i < d.words.order; ++i) {
        const adaptor_word& a = d.words.adaptor[i];
        // The guard bits each port would need by itself at the chosen data length, so the table
        // shows which adaptor sets the design's need.
        const auto guard = [&](int p) {
            return guard_bits_for(d.gains.input[i][p], d.gains.error_bound[i][p], d.format.data_bits);
        };
        std::fprintf(out, TABLE_ROW, i, a.type, a.terms, adaptor_adders(n, i),
                     d.gains.input[i][0].l1, guard(0), d.gains.input[i][1].l1, guard(1));
    }
    print_count_lines(out, d, "");
    print_clocking_lines(out, d, "");
    // worst_port counts from 1 and the gains from 0: port 2 reads input[...][1]. Unsettled gains
    // get here only with guard bits given, as settle_design refuses them otherwise, and then just
    // the bits in use are printed.
    if (d.gains.settled)
        std::fprintf(out, GUARD_LINE, d.guard_needed, d.worst_adaptor, d.worst_port,
                     d.gains.input[d.worst_adaptor][d.worst_port - 1].l1, d.format.guard_bits);
    else
        std::fprintf(out, GUARD_UNSETTLED_LINE, d.format.guard_bits);
    // A design with both outputs passes both tests and gets two noise reports, lowpass first.
    if (d.outputs != OUTPUT_HP) print_noise(out, d, false);
    if (d.outputs != OUTPUT_LP) print_noise(out, d, true);
    if (d.judged) print_scheme_lines(out, d, d.scheme, d.verdict);
    print_limit_cycles(out, d);
}

}  // namespace wdf
