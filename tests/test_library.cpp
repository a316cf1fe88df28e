// The library as an application links it: only <wdf/wdf.h> and libwdf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wdf/wdf.h>

namespace {

// Holds the wdf library to the behaviour of the command-line programs: the same request goes
// through the C++ API and, by a shell, through a program, and the two texts or files must agree.
// Most comparisons run inside a temporary directory, because the programs take and leave their
// files in the current one; a filter written there as Coeff.dat is what the hardware program then
// reads. Further tests need no program and check the library against itself: streams cut into
// blocks, work on several threads, judging, and refused input.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Goes through the shell, so a command may hold cd, quotes and redirections. Only standard output
// reaches the pipe, and the exit status that pclose returns is dropped: a program that fails shows
// up as text or a file that differs from what the test expects.
std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

// A directory of its own for one test, removed with its contents when the object leaves scope,
// which includes the early return of a failed ASSERT.
struct temp_dir {
    std::string path;
    temp_dir() {
        // mkdtemp overwrites the X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/wdf_library_XXXXXX";
        path = mkdtemp(name);
    }
    ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// In order after the three words: pass edge 1, stop edge 1.2, sampling 8, ripple 0.1 and
// attenuation 60. The closing 0.5 and 16 are what a wdf::answers holds when they are left unset,
// as TheAnswersRecordIsTheirText shows.
const char* const ELLIPTIC = "LP Ellip Normal 1 1.2 8 0.1 60 0.5 16";

TEST(Library, DesignsAsTheDesignerWritesItsReport) {
    // The report of a design is byte for byte wdf_coeff's for the same
    // answers, across the ladder's steps.
    const char* cases[] = {ELLIPTIC, "HP Cheby Birec 2.6 1.4 8 0.5 40 0.5 12", "LP Butter Normal 1 2 8 1 40 0.5 20",
                           "LP Ellip Normal 1 1.00219094 8 0.1 200 0.5 24"};
    for (const char* answers : cases) {
        SCOPED_TRACE(answers);
        temp_dir t;
        // The answers contain spaces, so the quotes keep them one argument. The report is not
        // captured but picked up from Coeff.dat, which the program leaves in the directory it was
        // started in.
        run("cd '" + t.path + "' && " WDF_COEFF_BIN " --answers '" + answers + "' 2>/dev/null >/dev/null");
        const wdf::filter f = wdf::design(answers);
        EXPECT_EQ(f.report(), slurp(t.path + "/Coeff.dat"));
        EXPECT_GE(f.ladder_step(), 1);
        EXPECT_EQ(f.answers_text(), answers);
        f.write(t.path + "/again.dat");
        EXPECT_EQ(slurp(t.path + "/again.dat"), f.report());
        // The round trip is compared with ==, without a tolerance, so the written text must carry
        // the coefficients without loss.
        const wdf::filter back = wdf::read(t.path + "/again.dat");
        EXPECT_EQ(back.gammas(), f.gammas());
        EXPECT_EQ(back.csd_words(), f.csd_words());
    }
}

TEST(Library, TheAnswersRecordIsTheirText) {
    // The fields not set here keep their defaults, and those must spell LP, Ellip, Normal, 0.5 and
    // 16 for the text to match.
    wdf::answers a;
    a.pass_edge = 1;
    a.stop_edge = 1.2;
    a.fs = 8;
    a.ripple_db = 0.1;
    a.attenuation_db = 60;
    EXPECT_EQ(a.text(), ELLIPTIC);
    EXPECT_EQ(wdf::design(a).report(), wdf::design(ELLIPTIC).report());
}

TEST(Library, RefusalsAreErrorsWithTheProgramsMessages) {
    // One bad request in two forms, which must stay the same request: the shell command whose
    // message is the reference, and the library call that has to throw.
    struct refusal {
        std::string command;  // what the program is given
        std::function<void()> call;
    };
    temp_dir t;
    const std::string missing = t.path + "/none.dat";
    const refusal cases[] = {
        {WDF_COEFF_BIN " --answers 'LP Ellip Normal 1 0.5 8 0.1 60 0.5 16'",
         [] { wdf::design("LP Ellip Normal 1 0.5 8 0.1 60 0.5 16"); }},
        {WDF_COEFF_BIN " --answers 'LP Fancy Normal 1 1.2 8 0.1 60 0.5 16'",
         [] { wdf::design("LP Fancy Normal 1 1.2 8 0.1 60 0.5 16"); }},
        {WDF_RESPONSE_BIN " '" + missing + "' --fs 8", [&] { wdf::read(missing); }},
    };
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.command);
        // The order of the redirections matters: standard error is first joined to the pipe, then
        // standard output alone is sent away. Reversed, both would go to /dev/null and there would
        // be no message to compare.
        const std::string printed = run("cd '" + t.path + "' && " + r.command + " 2>&1 >/dev/null");
        try {
            r.call();
            ADD_FAILURE() << "no error";
        } catch (const wdf::error& e) {
            // The program's last line, its name taken off.
            std::string last = printed.substr(0, printed.find_last_not_of('\n') + 1);
            // With a single line find_last_of gives npos, and npos + 1 wraps to 0, so the whole
            // text is kept.
            last = last.substr(last.find_last_of('\n') + 1);
            last = last.substr(last.find(": ") + 2);
            const std::string what = e.what();
            // Containment, not equality: the library may put words of its own around the program's
            // message.
            EXPECT_NE(what.find(last), std::string::npos) << what << "\nprogram: " << last;
        }
    }
    wdf::fixed_point_options o;
    o.quantize = "nearest";
    EXPECT_THROW(wdf::fixed_point(wdf::design(ELLIPTIC), o), wdf::error);
}

TEST(Library, TheStreamKeepsItsStateAsSimulateDoes) {
    temp_dir t;
    // Edges 1 and 3 lie mirrored about 2, a quarter of the sampling rate 8. The decimating and
    // interpolating modes below need such a half-band filter.
    const wdf::filter f = wdf::design("LP Ellip Birec 1 3 8 0.1 60 0.5 16");
    f.write(t.path + "/Coeff.dat");
    // The fixed seed repeats the same input on each run, and the samples span the full signed
    // 16-bit range.
    std::mt19937 random(3);
    std::uniform_int_distribution<long long> sample(-32768, 32767);
    std::vector<std::int64_t> x(3000);
    for (auto& v : x) v = sample(random);
    {
        // The file must be closed before the program is started, or samples still in the buffer
        // would be missing from what it reads.
        std::FILE* in = std::fopen((t.path + "/x.txt").c_str(), "w");
        for (auto v : x) std::fprintf(in, "%lld\n", static_cast<long long>(v));
        std::fclose(in);
    }
    struct mode {
        const char* options;
        wdf::fixed_point_options o;
    };
    // A flag that a row leaves out stands for the program's default, so the row must pass that
    // default here: magnitude, direct, full and an empty output.
    const auto with = [](const char* q, const char* arch, const char* rate, const char* output) {
        wdf::fixed_point_options o;
        o.quantize = q;
        o.architecture = arch;
        o.rate = rate;
        o.output = output;
        return o;
    };
    const mode modes[] = {
        {"--quantize truncate", with("truncate", "direct", "full", "")},
        {"--quantize round --architecture pipelined", with("round", "pipelined", "full", "")},
        {"--architecture serial --output both", with("magnitude", "serial", "full", "both")},
        {"--rate decimate --quantize round", with("round", "direct", "decimate", "")},
        {"--rate interpolate --architecture pipelined", with("magnitude", "pipelined", "interpolate", "")},
        // Each channel's decimator may hold the first of a pair from the call before.
        {"--rate decimate --channels 5", [&] {
             wdf::fixed_point_options o = with("magnitude", "direct", "decimate", "");
             o.channels = 5;
             return o;
         }()},
    };
    for (const mode& m : modes) {
        SCOPED_TRACE(m.options);
        const std::string expected =
            run("cd '" + t.path + "' && " WDF_RTL_BIN " Coeff.dat " + m.options + " --simulate x.txt");
        wdf::fixed_point p(f, m.o);
        std::string got;
        // Blocks of 1, 6, 993, 1 and 1999 samples through one object. The odd lengths end inside a
        // decimator's pair, and with five channels the first block ends before each channel has
        // had a sample, so state lost between calls would change the output.
        const std::size_t cut[] = {0, 1, 7, 1000, 1001, 3000};
        for (std::size_t k = 0; k + 1 < std::size(cut); ++k) {
            const std::vector<std::int64_t> part(x.begin() + static_cast<std::ptrdiff_t>(cut[k]),
                                                 x.begin() + static_cast<std::ptrdiff_t>(cut[k + 1]));
            const std::vector<std::int64_t> y = p.process(part);
            // Rebuilds the program's line format: with two outputs per sample, the values 3, 4, 5,
            // 6 become "3 4" and "5 6" on two lines; with one output each value has its own line.
            for (std::size_t i = 0; i < y.size(); ++i)
                got += std::to_string(y[i]) + (p.outputs_per_sample() == 2 && i % 2 == 0 ? " " : "\n");
        }
        EXPECT_EQ(got, expected);
        // After 3000 samples a reset object must answer like a new one. Ten samples are one pair
        // for each of five channels, so the decimator with channels completes a step as well.
        p.reset();
        EXPECT_EQ(p.process(std::vector<std::int64_t>(x.begin(), x.begin() + 10)),
                  wdf::fixed_point(f, m.o).process(std::vector<std::int64_t>(x.begin(), x.begin() + 10)));
    }
}

TEST(Library, FiguresAndVerilogAreTheProgramsOwn) {
    temp_dir t;
    const wdf::filter f = wdf::design(ELLIPTIC);
    f.write(t.path + "/Coeff.dat");
    wdf::fixed_point p(f, {});
    const wdf::fixed_point_summary s = p.summary();
    // A design holds its scheme, as the program does given the answers.
    const std::string summary = run("cd '" + t.path + "' && " WDF_RTL_BIN " Coeff.dat --answers '" + ELLIPTIC + "'");
    // The same lines but the first, which names the report by its path.
    EXPECT_EQ(s.text.substr(s.text.find('\n')), summary.substr(summary.find('\n')));
    // The space after the number keeps a count of 12 from matching 123.
    EXPECT_NE(summary.find("adders and subtractors: " + std::to_string(s.adders) + " "), std::string::npos) << summary;
    run("cd '" + t.path + "' && " WDF_RTL_BIN " Coeff.dat --verilog m.v --module m");
    // The same module; its header names the design, not a report file.
    std::string v = p.verilog("m");
    // The length 11 is that of "// design: " with its trailing space; the two must change
    // together.
    v.replace(v.find("// design: "), 11, "// Coeff.dat: ");
    EXPECT_EQ(v, slurp(t.path + "/m.v"));
    // Not a Verilog identifier: it starts with a digit and contains a space.
    EXPECT_THROW(p.verilog("9 lives"), wdf::error);
}

TEST(Library, JudgesAndSearchesAsTheResponseTool) {
    const wdf::filter f = wdf::design(ELLIPTIC);
    const wdf::verdict v = f.judge();
    EXPECT_TRUE(v.exact.meets);
    // The limits 0.1 and 60 are the ripple and attenuation that ELLIPTIC asks for.
    EXPECT_LE(v.exact.pass_loss_db, 0.1);
    EXPECT_GE(v.exact.stop_attenuation_db, 60);
    const wdf::length_search l = f.word_lengths(f.held_scheme());
    ASSERT_GT(l.fewest, 0);
    EXPECT_LE(l.fewest, l.fewest_safe);
    // The shorter words meet the scheme; the chosen ones too.
    const wdf::filter chosen = f.fewest_adders(f.held_scheme());
    EXPECT_TRUE(chosen.judge().words.meets);
    // Only the flag is flipped, so the edges stay 1 and 1.2, while a high-pass needs its stop edge
    // below its pass edge.
    wdf::scheme wrong = f.held_scheme();
    wrong.highpass = true;
    EXPECT_THROW(f.judge(wrong), wdf::error);
}

// Two designs on two threads share nothing: eight threads, each its own
// designs, searches and streams, give what one thread gives.
TEST(Library, EightThreadsGiveWhatOneGives) {
    const char* answers[] = {ELLIPTIC, "HP Cheby Normal 2.5 1.5 8 0.5 50 0.5 14", "LP Butter Birec 1 3 8 0.1 40 0.5 16",
                             "LP Ellip Normal 1 1.05 8 0.1 80 0.5 20"};
    // A pure function of k, so that runs can be compared: k and k + 4 take the same design but
    // inputs shifted by 4.
    const auto work = [&](int k) {
        const wdf::filter f = wdf::design(answers[k % 4]);
        std::string out = f.report();
        wdf::fixed_point p(f, {});
        std::vector<std::int64_t> x(5000);
        // A fixed sequence between -30000 and 30000 that needs no generator shared by threads. For
        // k = 0 it starts -30000, -22081.
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<std::int64_t>((i * 7919 + static_cast<std::size_t>(k)) % 60001) - 30000;
        for (auto y : p.process(x)) out += std::to_string(y) + ",";
        // The adder graphs' cache is the one thing the threads share.
        if (k % 4 == 0) out += std::to_string(f.fewest_adders(f.held_scheme()).bits());
        out += std::to_string(f.word_lengths(f.held_scheme()).fewest);
        return out;
    };
    // Sized before a thread starts, so the vectors never reallocate and each thread writes only
    // its own element without a lock.
    std::vector<std::string> alone(8), together(8);
    for (int k = 0; k < 8; ++k) alone[static_cast<std::size_t>(k)] = work(k);
    std::vector<std::thread> threads;
    // k is captured by value because the loop goes on changing it; the rest is by reference and
    // outlives the threads, which are joined below.
    for (int k = 0; k < 8; ++k) threads.emplace_back([&, k] { together[static_cast<std::size_t>(k)] = work(k); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(together, alone);
}

TEST(Library, WritesAsTheToolsWrite) {
    temp_dir t;
    const wdf::filter f = wdf::design(ELLIPTIC);
    // A device is written in place, never replaced.
    f.write("/dev/null");
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // A failure names the path, and leaves no file.
    const std::string missing = t.path + "/no/such/dir/r.dat";
    try {
        f.write(missing);
        ADD_FAILURE() << "written";
    } catch (const wdf::error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // A text a C string would cut short is refused, not cut.
    EXPECT_THROW(f.write(t.path + std::string("/a\0b", 4)), wdf::error);
    // The explicit length counts the zero byte, the space, 1 and 6. Without it the string would
    // end at the zero and the call would get plain ELLIPTIC, which is accepted.
    EXPECT_THROW(wdf::design(std::string(ELLIPTIC) + std::string("\0 16", 4)), wdf::error);
    EXPECT_THROW(wdf::fixed_point(f, {}).verilog(std::string("a\0b", 3)), wdf::error);
}

TEST(Library, ChainsAsTheChainDesignerAndTheTools) {
    temp_dir t;
    // Leaves chain.json and one chain_stage file per stage in the directory; the record below must
    // repeat these flags value for value.
    run("cd '" + t.path + "' && " WDF_CHAIN_BIN " --rate 48000 --factor 4 --interpolate --pass 20000 --ripple 0.01 --alias 100 >/dev/null");
    wdf::chain_answers a;
    a.rate = 48000;
    a.factor = 4;
    a.interpolate = true;
    a.pass_edge = 20000;
    a.ripple_db = 0.01;
    a.alias_db = 100;
    const wdf::chain c = wdf::design_chain(a);
    ASSERT_EQ(c.stages().size(), 2u);
    // The stage files take their names from the path given, so mine.json brings mine_stage1.dat
    // and mine_stage2.dat.
    c.write(t.path + "/mine.json");
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(slurp(t.path + "/mine_stage" + std::to_string(i) + ".dat"),
                  slurp(t.path + "/chain_stage" + std::to_string(i) + ".dat"));
    EXPECT_TRUE(c.judge().words.meets);
    std::vector<std::int64_t> x(300);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<std::int64_t>((i * 7919) % 65536) - 32768;
    {
        std::FILE* in = std::fopen((t.path + "/x.txt").c_str(), "w");
        for (auto v : x) std::fprintf(in, "%lld\n", static_cast<long long>(v));
        std::fclose(in);
    }
    // The program streams the chain it designed itself, not mine.json, so this compares the two
    // designs as well as the two streams.
    std::string expected = run("cd '" + t.path + "' && " WDF_RTL_BIN " chain.json --simulate x.txt");
    wdf::fixed_point_chain p(c, {});
    std::string got;
    for (auto v : p.process(x)) got += std::to_string(v) + "\n";
    EXPECT_EQ(got, expected);
    // Factor 4 took two stages; 12 is not a power of two and is refused.
    a.factor = 12;
    EXPECT_THROW(wdf::design_chain(a), wdf::error);
}

// Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
TEST(Library, VersionIsTheProjects) { EXPECT_STREQ(wdf::version(), WDF_PROJECT_VERSION); }

}  // namespace
