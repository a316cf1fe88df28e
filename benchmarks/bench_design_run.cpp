// A whole design run as a process, beside a process that only reads the
// answers and writes a report of the same size. Run with
//   --benchmark_enable_random_interleaving=true --benchmark_repetitions=301
// Each repetition is one run, so the two alternate run by run and share the
// machine's noise (repetitions of many runs each saw different loads on a
// shared machine, and one slow sync moved a repetition's mean); their
// medians' ratio is what the design itself costs on top of reading and
// writing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const ANSWERS = "LP Butter Normal 1 1.5 8 0.01 100 0.5 29\n";

// Runs `argv` in `dir` with `input` on standard input, output discarded.
void run_process(const char* dir, const char* input_path, char* const* argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir) != 0) _exit(127);
        const int in = open(input_path, O_RDONLY);
        const int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0) _exit(127);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

struct scratch {
    std::string dir, input;
    scratch() {
        char tmpl[] = "/tmp/bench_design_run.XXXXXX";
        dir = mkdtemp(tmpl);
        input = dir + "/answers.txt";
        std::FILE* f = std::fopen(input.c_str(), "w");
        std::fputs(ANSWERS, f);
        std::fclose(f);
    }
};

scratch& work() {
    static scratch s;
    return s;
}

// The size of the report the design run writes.
long report_size() {
    static long size = -1;
    if (size < 0) {
        char* argv[] = {const_cast<char*>(WDF_COEFF_PATH), nullptr};
        run_process(work().dir.c_str(), work().input.c_str(), argv);
        struct stat st {};
        size = stat((work().dir + "/Coeff.dat").c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
    }
    return size;
}

void BM_DesignRunProcess(benchmark::State& state) {
    char* argv[] = {const_cast<char*>(WDF_COEFF_PATH), nullptr};
    for (auto _ : state) run_process(work().dir.c_str(), work().input.c_str(), argv);
}
BENCHMARK(BM_DesignRunProcess)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1);

void BM_ReadWriteProcess(benchmark::State& state) {
    std::string bytes = std::to_string(report_size());
    char* argv[] = {const_cast<char*>(READ_WRITE_RUN_PATH), &bytes[0], nullptr};
    for (auto _ : state) run_process(work().dir.c_str(), work().input.c_str(), argv);
}
BENCHMARK(BM_ReadWriteProcess)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
