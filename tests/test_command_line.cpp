// Both tools' command lines and output files: every option's --opt=value
// form, outputs that would overwrite the report read (by name, symbolic link
// or hard link), and writes that fail.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "program_runner.h"

namespace wdf {
namespace {

const char* const DESIGN = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";
const std::string SCHEME = "--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 40";
const std::string SAMPLES = "0\n1000\n-1000\n32767\n-32768\n5\n0\n0\n";

class CommandLine : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_EQ(run_coeff(dir, DESIGN).status, 0);
        earlier = report();
        write_text(dir + "/in.txt", SAMPLES);
    }
    program_result run(const char* program, const std::string& args, const std::string& prefix = "") {
        return run_in(dir, program, std::string(DESIGN) + "\n", args, prefix);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string earlier;  // the report
};

TEST_F(CommandLine, EqualsFormsReadAsSpacedOnes) {
    struct {
        const char* program;
        std::string spaced, equals;
        const char* file;  // an output file both must write alike, or ""
    } const rows[] = {
        {WDF_RTL_BIN, "--data-bits 12", "--data-bits=12", ""},
        {WDF_RTL_BIN, "--data-bits 12 --guard-bits 3 --quantize truncate --overflow wrap --output both",
         "--data-bits=12 --guard-bits=3 --quantize=truncate --overflow=wrap --output=both", ""},
        {WDF_RTL_BIN, "--simulate in.txt --output hp", "--simulate=in.txt --output=hp", ""},
        {WDF_RTL_BIN, "--verilog out.v --module lat", "--verilog=out.v --module=lat", "out.v"},
        {WDF_RTL_BIN, "--testbench tb --data-bits 10", "--testbench=tb --data-bits=10", "tb/wdf_lattice.v"},
        {WDF_RESPONSE_BIN, SCHEME + " --min-bits --points 256",
         "--fs=8 --pass=1 --stop=1.5 --ripple=0.5 --atten=40 --min-bits --points=256", ""},
        {WDF_RESPONSE_BIN, "--answers - --json out.json", "--answers=- --json=out.json", "out.json"},
        {WDF_RESPONSE_BIN, "--fs 8 --svg plot.svg --log-freq", "--fs=8 --svg=plot.svg --log-freq", "plot.svg"},
        {WDF_RESPONSE_BIN, "--fs 8 --pass 1 --stop 1.5 --csv c.csv --group-delay",
         "--fs=8 --pass=1 --stop=1.5 --csv=c.csv --group-delay", "c.csv"},
        {WDF_RESPONSE_BIN, SCHEME + " --fewest-adders chosen.dat", SCHEME + " --fewest-adders=chosen.dat",
         "chosen.dat"},
    };
    for (const auto& row : rows) {
        const program_result spaced = run(row.program, row.spaced);
        EXPECT_NE(spaced.status, 2) << row.spaced << ": " << spaced.err;
        const std::string written = *row.file ? read_text(path(row.file)) : "";
        if (*row.file) {
            EXPECT_FALSE(written.empty()) << row.spaced;
            ASSERT_EQ(unlink(path(row.file).c_str()), 0) << row.file;
        }
        const program_result equals = run(row.program, row.equals);
        EXPECT_EQ(equals.status, spaced.status) << row.equals;
        EXPECT_EQ(equals.out, spaced.out) << row.equals;
        EXPECT_EQ(equals.err, spaced.err) << row.equals;
        if (*row.file) {
            EXPECT_EQ(read_text(path(row.file)), written) << row.equals;
        }
    }
    // The figures a golden file holds for the spaced form.
    const program_result golden_run = run(WDF_RTL_BIN, "--data-bits=12 --quantize=round --output=both");
    EXPECT_EQ(golden_run.out, golden("rtl_ellip_lp_12.txt"));
}

TEST_F(CommandLine, EqualsFormsAreRefusedAsSpacedOnes) {
    struct {
        const char* program;
        std::string args, err;
    } const rows[] = {
        {WDF_RTL_BIN, "--help=1", "wdf_rtl: --help: expected no value, read '1'\n"},
        {WDF_RTL_BIN, "--data-bits=", "wdf_rtl: --data-bits: expected a whole number from 2 to 60 or auto, read ''\n"},
        {WDF_RTL_BIN, "--data-bits=61", "wdf_rtl: --data-bits: expected a whole number from 2 to 60 or auto, read '61'\n"},
        {WDF_RTL_BIN, "--guard-bits=60", "wdf_rtl: --guard-bits: expected a whole number from 0 to 59, read '60'\n"},
        {WDF_RTL_BIN, "--quantize=up", "wdf_rtl: --quantize: expected truncate, round or magnitude, read 'up'\n"},
        {WDF_RTL_BIN, "--overflow=clip", "wdf_rtl: --overflow: expected saturate or wrap, read 'clip'\n"},
        {WDF_RTL_BIN, "--output=bp", "wdf_rtl: --output: expected lp, hp or both, read 'bp'\n"},
        {WDF_RTL_BIN, "--module=1bad",
         "wdf_rtl: --module: expected a Verilog name: a letter or _, then letters, digits or _ (at most 64), not a "
         "Verilog or SystemVerilog keyword, read '1bad'\n"},
        {WDF_RTL_BIN, "--module=module",
         "wdf_rtl: --module: expected a Verilog name: a letter or _, then letters, digits or _ (at most 64), not a "
         "Verilog or SystemVerilog keyword, read 'module'\n"},
        {WDF_RTL_BIN, "--verilog=", "wdf_rtl: --verilog: expected a file name, read ''\n"},
        {WDF_RTL_BIN, "--testbench=", "wdf_rtl: --testbench: expected a directory name, read ''\n"},
        {WDF_RTL_BIN, "--bogus=1", "wdf_rtl: option: expected one listed by --help, read '--bogus=1'\n"},
        {WDF_RESPONSE_BIN, "--fs=8 --help=1", "wdf_response: --help: expected no value, read '1'\n"},
        {WDF_RESPONSE_BIN, "--fs=x", "wdf_response: --fs: expected a finite number, read 'x'\n"},
        {WDF_RESPONSE_BIN, "--fs=8 --points=8",
         "wdf_response: --points: expected a whole number from 16 to 262144, read '8'\n"},
        {WDF_RESPONSE_BIN, "--fs=8 --svg=", "wdf_response: --svg: expected a file name, read ''\n"},
    };
    for (const auto& row : rows) {
        const program_result r = run(row.program, row.args);
        EXPECT_EQ(r.status, 2) << row.args;
        EXPECT_EQ(r.err, row.err) << row.args;
        EXPECT_EQ(r.out, "") << row.args;
    }
}

// How an output comes to be the report read.
enum class sameness { name, symbolic_link, hard_link };

TEST_F(CommandLine, OutputThatIsTheReportReadIsRefusedBeforeAnythingIsWritten) {
    ASSERT_EQ(mkdir(path("tb").c_str(), 0755), 0);
    struct {
        const char* program;
        const char* option;
        std::string args;  // before the output's own argument
        const char* output;  // the file that is the report
        std::string given;   // the option's own argument
    } const rows[] = {
        {WDF_RTL_BIN, "--verilog", "--verilog", "out.v", "out.v"},
        {WDF_RTL_BIN, "--testbench", "--testbench", "tb/wdf_lattice.x.mem", "tb"},
        {WDF_RTL_BIN, "--testbench", "--module lat --testbench", "tb/lat.v", "tb"},
        {WDF_RTL_BIN, "--testbench", "--output both --testbench", "tb/wdf_lattice.y_hp.mem", "tb"},
        {WDF_RTL_BIN, "--testbench", "--testbench", "tb/wdf_lattice.y.mem", "tb"},
        {WDF_RESPONSE_BIN, "--svg", "--fs 8 --svg", "plot.svg", "plot.svg"},
        {WDF_RESPONSE_BIN, "--csv", "--fs 8 --csv", "c.csv", "c.csv"},
        {WDF_RESPONSE_BIN, "--json", "--fs 8 --json", "out.json", "out.json"},
        {WDF_RESPONSE_BIN, "--fewest-adders", SCHEME + " --fewest-adders", "chosen.dat", "chosen.dat"},
    };
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string report_path = std::string(cwd) + "/" + dir + "/Coeff.dat";
    for (const sameness how : {sameness::name, sameness::symbolic_link, sameness::hard_link}) {
        for (const auto& row : rows) {
            const std::string what = std::string(row.output) + " by " +
                                     (how == sameness::name ? "name" : how == sameness::symbolic_link ? "link" : "hard link");
            std::string report_argument;
            switch (how) {
                case sameness::name:
                    write_text(path(row.output), earlier);
                    report_argument = row.output;
                    break;
                case sameness::symbolic_link: ASSERT_EQ(symlink(report_path.c_str(), path(row.output).c_str()), 0); break;
                case sameness::hard_link: ASSERT_EQ(link(path("Coeff.dat").c_str(), path(row.output).c_str()), 0); break;
            }
            // The message quotes the file the option would write.
            const program_result r = run(row.program, report_argument + " " + row.args + " " + row.given);
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.err, std::string(row.program == std::string(WDF_RTL_BIN) ? "wdf_rtl" : "wdf_response") +
                                 ": " + row.option + ": expected a file other than the report it reads, read '" +
                                 row.output + "'\n")
                << what;
            EXPECT_EQ(read_text(path(row.output)), earlier) << what;
            EXPECT_EQ(report(), earlier) << what;
            struct stat st {};
            ASSERT_EQ(lstat(path(row.output).c_str(), &st), 0) << what;
            EXPECT_EQ(S_ISLNK(st.st_mode), how == sameness::symbolic_link) << what;
            // Nothing else was written, beside the report or in the bench's directory.
            const std::string output = row.output;
            const bool in_tb = output.compare(0, 3, "tb/") == 0;
            std::vector<std::string> expected{"in.txt", "tb"};
            if (!in_tb) expected.push_back(output);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(leftovers(), expected) << what;
            EXPECT_EQ(leftovers(path("tb")), in_tb ? std::vector<std::string>{output.substr(3)} : std::vector<std::string>{})
                << what;
            ASSERT_EQ(unlink(path(row.output).c_str()), 0) << what;
        }
    }
}

TEST_F(CommandLine, FailedWriteLeavesTheEarlierOutput) {
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    write_text(path("folder/kept.txt"), "kept\n");
    ASSERT_EQ(mkdir(path("tb").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("tb/wdf_lattice.x.mem").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("sealed").c_str(), 0755), 0);
    const std::string old_output = "an earlier output\n";
    write_text(path("sealed/out.v"), old_output);
    ASSERT_EQ(chmod(path("sealed").c_str(), 0555), 0);
    // A directory the user may not write to is one the system lets this
    // user (root, say) write to all the same.
    const bool sealed = access(path("sealed").c_str(), W_OK) != 0;
    const std::string too_large = std::strerror(EFBIG), is_directory = std::strerror(EISDIR),
                      denied = std::strerror(EACCES);
    struct {
        const char* program;
        std::string args;
        const char* prefix;  // a limit for the run
        const char* output;  // the output refused, with an earlier one there
        bool earlier_file;   // false: a directory is in the way
        std::string err;
    } const rows[] = {
        {WDF_RTL_BIN, "--verilog out.v", "ulimit -f 1;", "out.v", true, "wdf_rtl: cannot write out.v: " + too_large},
        {WDF_RTL_BIN, "--testbench bench", "ulimit -f 1;", "bench/wdf_lattice.v", true,
         "wdf_rtl: cannot write bench/wdf_lattice.v: " + too_large},
        {WDF_RESPONSE_BIN, "--fs 8 --svg plot.svg", "ulimit -f 1;", "plot.svg", true,
         "wdf_response: cannot write plot.svg: " + too_large},
        {WDF_RESPONSE_BIN, "--fs 8 --csv c.csv", "ulimit -f 1;", "c.csv", true,
         "wdf_response: cannot write c.csv: " + too_large},
        {WDF_RTL_BIN, "--verilog folder", "", "folder", false, "wdf_rtl: cannot write folder: " + is_directory},
        {WDF_RTL_BIN, "--testbench tb", "", "tb/wdf_lattice.x.mem", false, "wdf_rtl: cannot write tb/wdf_lattice.x.mem: " + is_directory},
        {WDF_RESPONSE_BIN, "--fs 8 --json folder", "", "folder", false,
         "wdf_response: cannot write folder: " + is_directory},
        {WDF_RESPONSE_BIN, SCHEME + " --fewest-adders folder", "", "folder", false,
         "wdf_response: cannot write folder: " + is_directory},
        {WDF_RTL_BIN, "--verilog sealed/out.v", "", "sealed/out.v", true,
         "wdf_rtl: cannot write sealed/out.v: " + denied},
    };
    ASSERT_EQ(mkdir(path("bench").c_str(), 0755), 0);
    for (const auto& row : rows) {
        if (std::string(row.output).compare(0, 7, "sealed/") == 0 && !sealed) continue;
        if (row.earlier_file && std::string(row.output).compare(0, 7, "sealed/") != 0)
            write_text(path(row.output), old_output);
        const program_result r = run(row.program, row.args, row.prefix);
        EXPECT_EQ(r.status, 2) << row.args;
        EXPECT_EQ(r.err, row.err + "\n") << row.args;
        if (row.earlier_file) {
            EXPECT_EQ(read_text(path(row.output)), old_output) << row.args;
        } else {
            struct stat st {};
            EXPECT_TRUE(stat(path(row.output).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << row.args;
            EXPECT_EQ(read_text(path("folder/kept.txt")), "kept\n") << row.args;
        }
        EXPECT_EQ(report(), earlier) << row.args;
        // No temporary file (the output's name and ".XXXXXX") is left beside it.
        const std::string output = row.output;
        const std::size_t slash = output.rfind('/');
        const std::string where = slash == std::string::npos ? dir : path(output.substr(0, slash));
        const std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
        for (const std::string& name : leftovers(where))
            EXPECT_FALSE(name.size() == base.size() + 7 && name.compare(0, base.size() + 1, base + ".") == 0)
                << row.args << ": " << name;
    }
}

// An output may be neither an input of the run (the report, an answers
// file, the samples) nor another of its outputs, whether it exists yet or not.
TEST_F(CommandLine, OutputsStayApartFromInputsAndEachOther) {
    write_text(path("answers.txt"), std::string(DESIGN) + "\n");
    ASSERT_EQ(mkdir(path("tb").c_str(), 0755), 0);
    struct {
        const char* program;
        std::string args, err;
    } const rows[] = {
        {WDF_RESPONSE_BIN, "--answers answers.txt --fewest-adders same.out --csv same.out",
         "wdf_response: --fewest-adders: expected a file other than the one --csv writes, read 'same.out'"},
        {WDF_RESPONSE_BIN, "--answers answers.txt --svg ./p.svg --json p.svg",
         "wdf_response: --json: expected a file other than the one --svg writes, read 'p.svg'"},
        {WDF_RESPONSE_BIN, "--answers answers.txt --fewest-adders answers.txt",
         "wdf_response: --fewest-adders: expected a file other than the answers it reads, read 'answers.txt'"},
        {WDF_RTL_BIN, "--simulate in.txt --verilog in.txt",
         "wdf_rtl: --verilog: expected a file other than the samples it reads, read 'in.txt'"},
        {WDF_RTL_BIN, "--verilog tb/wdf_lattice.v --testbench tb",
         "wdf_rtl: --testbench: expected a file other than the one --verilog writes, read 'tb/wdf_lattice.v'"},
    };
    for (const auto& row : rows) {
        const program_result r = run(row.program, row.args);
        EXPECT_EQ(r.status, 2) << row.args;
        EXPECT_EQ(r.err, row.err + "\n") << row.args;
        EXPECT_EQ(read_text(path("answers.txt")), std::string(DESIGN) + "\n") << row.args;
        EXPECT_EQ(read_text(path("in.txt")), SAMPLES) << row.args;
        EXPECT_EQ(report(), earlier) << row.args;
        EXPECT_EQ(leftovers(path("tb")), std::vector<std::string>{}) << row.args;
        for (const char* name : {"same.out", "p.svg"}) EXPECT_FALSE(exists(path(name))) << row.args;
    }
}

// What a tool prints reaches the standard output, or the run fails with the
// system's reason: a full device, a closed descriptor. A mode that prints
// nothing there does not care.
TEST_F(CommandLine, StandardOutputThatCannotBeWrittenFailsTheRun) {
    const std::string full = std::strerror(ENOSPC), closed = std::strerror(EBADF);
    struct {
        const char* program;
        std::string args;
    } const printing[] = {
        {WDF_RTL_BIN, ""},
        {WDF_RTL_BIN, "--help"},
        {WDF_RTL_BIN, "--simulate in.txt"},
        {WDF_RESPONSE_BIN, SCHEME},
        {WDF_RESPONSE_BIN, SCHEME + " --min-bits"},
        {WDF_RESPONSE_BIN, SCHEME + " --json -"},
        {WDF_RESPONSE_BIN, "--help"},
    };
    for (const auto& row : printing) {
        const std::string name = row.program == std::string(WDF_RTL_BIN) ? "wdf_rtl" : "wdf_response";
        for (const auto& redirect : {std::make_pair(std::string("> /dev/full"), full),
                                     std::make_pair(std::string(">&-"), closed)}) {
            const std::string script = "cd '" + dir + "' && '" + row.program + "' " + row.args + " " +
                                       redirect.first + " 2> err.txt; echo $? > status.txt\n";
            write_text(path("run.sh"), script);
            ASSERT_NE(std::system(("bash '" + path("run.sh") + "'").c_str()), -1);
            EXPECT_EQ(read_text(path("status.txt")), "2\n") << row.args << " " << redirect.first;
            EXPECT_EQ(read_text(path("err.txt")), name + ": cannot write standard output: " + redirect.second + "\n")
                << row.args << " " << redirect.first;
        }
    }
    const std::string script = "cd '" + dir + "' && '" + WDF_RTL_BIN +
                               "' --verilog v.v >&- 2> err.txt; echo $? > status.txt\n";
    write_text(path("run.sh"), script);
    ASSERT_NE(std::system(("bash '" + path("run.sh") + "'").c_str()), -1);
    EXPECT_EQ(read_text(path("status.txt")), "0\n");
    EXPECT_EQ(read_text(path("err.txt")), "");
}

// A run that fails writes none of its files: every earlier one stays, even
// those whose own write would have succeeded.
TEST_F(CommandLine, FailedRunLeavesEveryEarlierFile) {
    write_text(path("design.txt"), std::string(DESIGN) + "\n");
    write_text(path("not_a_directory"), "a file\n");
    ASSERT_EQ(mkdir(path("blocker").c_str(), 0755), 0);
    struct {
        const char* program;
        std::string args;
        std::vector<std::string> kept;
    } const rows[] = {
        {WDF_RTL_BIN, "--verilog v.v --testbench not_a_directory", {"v.v"}},
        {WDF_RESPONSE_BIN, "--answers design.txt --fewest-adders chosen.dat --csv c.csv --svg blocker",
         {"chosen.dat", "c.csv"}},
        {WDF_RESPONSE_BIN, "--answers design.txt --csv c.csv --json blocker", {"c.csv"}},
    };
    for (const auto& row : rows) {
        for (const std::string& name : row.kept) write_text(path(name), "earlier\n");
        const program_result r = run(row.program, row.args);
        EXPECT_EQ(r.status, 2) << row.args;
        for (const std::string& name : row.kept) EXPECT_EQ(read_text(path(name)), "earlier\n") << row.args << ": " << name;
    }
}

// A symbolic link that leads nowhere yet names the file a write through it
// would make: two outputs through it and its target are one file.
TEST_F(CommandLine, DanglingLinkIsTheFileItLeadsTo) {
    ASSERT_EQ(symlink("a.csv", path("link.svg").c_str()), 0);
    const program_result r = run(WDF_RESPONSE_BIN, SCHEME + " --csv a.csv --svg link.svg");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "wdf_response: --csv: expected a file other than the one --svg writes, read 'a.csv'\n");
    EXPECT_FALSE(exists(path("a.csv")));
}

// An option that names a file takes no value beginning with "--" unless it
// is written into it: a forgotten name is refused, not taken from the next
// option. Numbers are read in decimal only.
TEST_F(CommandLine, MissingValueIsNotTakenFromTheNextOption) {
    struct {
        const char* program;
        std::string args, err;
    } const rows[] = {
        {WDF_RTL_BIN, "--verilog --help", "wdf_rtl: --verilog: expected a file name, read nothing\n"},
        {WDF_RTL_BIN, "--verilog --module x", "wdf_rtl: --verilog: expected a file name, read nothing\n"},
        {WDF_RESPONSE_BIN, SCHEME + " --svg --csv c.csv", "wdf_response: --svg: expected a file name, read nothing\n"},
        {WDF_RTL_BIN, "--data-bits 0x10", "wdf_rtl: --data-bits: expected a whole number from 2 to 60 or auto, read '0x10'\n"},
    };
    for (const auto& row : rows) {
        const program_result r = run(row.program, row.args);
        EXPECT_EQ(r.status, 2) << row.args;
        EXPECT_EQ(r.err, row.err) << row.args;
    }
    for (const char* name : {"--help", "--module", "x", "c.csv"}) EXPECT_FALSE(exists(path(name))) << name;
    // Written into the option, it is a name like any other.
    EXPECT_EQ(run(WDF_RTL_BIN, "--verilog=--odd.v").status, 0);
    EXPECT_TRUE(exists(path("--odd.v")));
}

// A name as long as the system allows is written: the temporary file then
// takes a short name of its own beside it.
TEST_F(CommandLine, LongestOutputNameIsWritten) {
    for (const std::size_t length : {std::size_t{248}, std::size_t{249}, std::size_t{255}}) {
        const std::string name = std::string(length - 2, 'y') + ".v";
        const program_result r = run(WDF_RTL_BIN, "--verilog " + name);
        EXPECT_EQ(r.status, 0) << length << ": " << r.err;
        EXPECT_TRUE(exists(path(name))) << length;
        EXPECT_EQ(leftovers(), (std::vector<std::string>{"in.txt", name})) << length;
        ASSERT_EQ(unlink(path(name).c_str()), 0);
    }
}

// --simulate beside --verilog and --testbench does all three: the files as
// they are written alone, and the stream.
TEST_F(CommandLine, SimulateBesideFilesDoesBoth) {
    ASSERT_EQ(run(WDF_RTL_BIN, "--verilog alone.v --testbench alone").status, 0);
    const program_result alone = run(WDF_RTL_BIN, "--simulate in.txt");
    const program_result both = run(WDF_RTL_BIN, "--simulate in.txt --verilog v.v --testbench tb");
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, alone.out);
    EXPECT_EQ(std::count(both.out.begin(), both.out.end(), '\n'), 8);
    EXPECT_EQ(read_text(path("v.v")), read_text(path("alone.v")));
    EXPECT_EQ(leftovers(path("tb")), leftovers(path("alone")));
}

// A test bench is written whole or not at all: a run that cannot write
// every file leaves an earlier bench exactly as it was, and benches of two
// modules share a directory without touching each other's files.
TEST_F(CommandLine, TestBenchIsWrittenWholeOrNotAtAll) {
    ASSERT_EQ(run(WDF_RTL_BIN, "--data-bits 12 --testbench tb").status, 0);
    std::vector<std::string> names = leftovers(path("tb"));
    std::vector<std::string> before;
    for (const std::string& name : names) before.push_back(read_text(path("tb/" + name)));
    // Room for the small files but not the large ones.
    const program_result r = run(WDF_RTL_BIN, "--data-bits 16 --testbench tb", "ulimit -f 21;");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::strerror(EFBIG)), std::string::npos) << r.err;
    EXPECT_EQ(leftovers(path("tb")), names);
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(read_text(path("tb/" + names[k])), before[k]) << names[k];
    // A bench that fails in a directory it made takes the directory away.
    EXPECT_EQ(run(WDF_RTL_BIN, "--testbench fresh", "ulimit -f 21;").status, 2);
    EXPECT_FALSE(exists(path("fresh")));

    // A second module beside the first, one whose name holds the first's
    // and the bench's prefix too.
    ASSERT_EQ(run(WDF_RTL_BIN, "--data-bits 16 --output both --module other --testbench tb").status, 0);
    ASSERT_EQ(run(WDF_RTL_BIN, "--module tb_wdf_lattice --testbench tb").status, 0);
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(read_text(path("tb/" + names[k])), before[k]) << names[k];
    const std::vector<std::string> all = leftovers(path("tb"));
    EXPECT_EQ(all.size(), 2 * names.size() + 6);
    for (const std::string& name : all) {
        const bool first = std::find(names.begin(), names.end(), name) != names.end();
        EXPECT_TRUE(first || name.find("other") != std::string::npos || name.compare(0, 3, "tb_") == 0) << name;
    }
}

// Runs `command` in the shell in `dir`; what it printed (standard error too).
std::string shell_in(const std::string& dir, const std::string& command) {
    const std::string full = "cd '" + dir + "' && (" + command + ") > .shell_out 2>&1";
    if (std::system(full.c_str()) == -1) return "[no shell]";
    return read_text(dir + "/.shell_out");
}

// A file size limit on standard output is the write error it is, with its
// reason and a failing status, in every program; standard error is a pipe
// here (the limit would stop its file too).
TEST_F(CommandLine, FileSizeLimitOnStandardOutputIsReportedWithItsReason) {
    struct {
        const char* program;
        std::string args;
        const char* message;
        int status;
    } const rows[] = {
        {WDF_RTL_BIN, "--guard-bits 8", "wdf_rtl: cannot write standard output: File too large\n", 2},
        {WDF_RTL_BIN, "--help", "wdf_rtl: cannot write standard output: File too large\n", 2},
        {WDF_RTL_BIN, "--simulate in.txt", "wdf_rtl: cannot write standard output: File too large\n", 2},
        {WDF_RESPONSE_BIN, SCHEME, "wdf_response: cannot write standard output: File too large\n", 2},
        {WDF_RESPONSE_BIN, "--help", "wdf_response: cannot write standard output: File too large\n", 2},
        {WDF_COEFF_BIN, "--help", "wdf_coeff: cannot write to standard output: File too large\n", 1},
        {WDF_COEFF_BIN, "< answers.txt", "wdf_coeff: cannot write to standard output: File too large\n", 1},
    };
    write_text(path("answers.txt"), std::string(DESIGN) + "\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.program) + " " + row.args);
        const std::string log = shell_in(dir, "( (ulimit -f 0; exec '" + std::string(row.program) + "' " + row.args +
                                                  " > s.txt); echo \"status $?\" ) 2>&1 | cat");
        EXPECT_EQ(log, row.message + std::string("status ") + std::to_string(row.status) + "\n");
        EXPECT_EQ(report(), earlier);
    }
}

// Names of a descriptor (/dev/stdout, /dev/fd/N), pipes and devices are
// written where they lead, as a stream; one that is the file or pipe the
// run's own standard output goes to is refused before anything is written.
TEST_F(CommandLine, DescriptorNamesPipesAndDevicesAreWrittenInPlace) {
    ASSERT_EQ(run(WDF_RTL_BIN, "--verilog m.v").status, 0);
    ASSERT_EQ(run(WDF_RESPONSE_BIN, SCHEME + " --svg p.svg").status, 0);
    const std::string module = read_text(path("m.v")), svg = read_text(path("p.svg"));
    const std::string rtl = "'" + std::string(WDF_RTL_BIN) + "'", response = "'" + std::string(WDF_RESPONSE_BIN) + "' " + SCHEME;
    struct {
        std::string command;
        const char* file;  // what the output holds, or null
        const std::string* want;
    } const rows[] = {
        {rtl + " --verilog /dev/stdout | cat > got", "got", &module},
        {rtl + " --verilog /dev/stdout > got", "got", &module},
        {rtl + " --verilog /dev/fd/3 3> got", "got", &module},
        {rtl + " --verilog /proc/self/fd/1 | cat > got", "got", &module},
        {response + " --svg /dev/fd/3 3> got > /dev/null", "got", &svg},
        {response + " --svg /dev/stdout --json - > /dev/null", nullptr, nullptr},
        {"rm -f fifo && mkfifo fifo && (cat fifo > got &) && " + response + " --svg fifo > /dev/null && sleep 0.2",
         "got", &svg},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        std::remove(path("got").c_str());
        const std::string log = shell_in(dir, row.command + "; echo \"status $?\"");
        EXPECT_NE(log.find("status 0\n"), std::string::npos) << log;
        if (row.file) {
            EXPECT_EQ(read_text(path(row.file)), *row.want);
        }
    }
    // The SVG and the summary on one standard output: refused, nothing written.
    const char* const refusal = "wdf_response: --svg: expected a file other than the standard output the run "
                                "writes, read '/dev/stdout'\n";
    for (const std::string& to : {std::string("> got"), std::string("| cat > got")}) {
        SCOPED_TRACE(to);
        std::remove(path("got").c_str());
        EXPECT_EQ(shell_in(dir, response + " --svg /dev/stdout 2> err " + to + "; cat err"), refusal);
        EXPECT_EQ(read_text(path("got")), "");
    }
    EXPECT_EQ(shell_in(dir, rtl + " --verilog /dev/stdout --simulate in.txt > got 2> err; cat err"),
              "wdf_rtl: --verilog: expected a file other than the standard output the run writes, read "
              "'/dev/stdout'\n");
}

}  // namespace
}  // namespace wdf
