# Small INTERFACE targets that carry the build's flags, each with its reason.

# The report prints single-precision values to 15 decimals, so every rounding
# shows: no fused multiply-add, no value-changing optimizations, SSE math.
add_library(wdf_numerics INTERFACE)
target_compile_options(wdf_numerics INTERFACE
  -ffp-contract=off     # a*b+c must round twice, as written
  -fno-fast-math        # keep IEEE semantics even if a toolchain default changes
)
# (Emscripten's toolchain calls WebAssembly x86; its doubles are IEEE already.)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" AND NOT EMSCRIPTEN)
  target_compile_options(wdf_numerics INTERFACE -msse2 -mfpmath=sse)  # no x87 excess precision
endif()

# The stages throw and catch nothing. Built without exception tables, the
# designer needs no C++ runtime library at all, and loading that library is
# most of what a process start costs beside a design.
add_library(wdf_no_exceptions INTERFACE)
target_compile_options(wdf_no_exceptions INTERFACE -fno-exceptions)

# Every program binds its library calls when it starts and keeps its
# relocation tables read-only from then on (full RELRO). Lazy binding would
# resolve the same calls on first use, each through a trampoline that saves
# the whole vector register state: the designer's first scheme check paid
# that for every maths function it calls.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

add_library(wdf_warnings INTERFACE)
target_compile_options(wdf_warnings INTERFACE
  -Wall -Wextra -pedantic
  -Wconversion          # a double silently narrowed into a float field
  -Wshadow
  -Wformat=2            # printf formats checked against their arguments
  -Wcast-qual
  -Wold-style-cast
)
# GCC's form flags a float mixed into a double operation; clang's also flags
# every deliberate widening of a field into a double local, which is how the
# stages evaluate their formulas.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(wdf_warnings INTERFACE -Wdouble-promotion)
endif()
if(WDF_WERROR)
  target_compile_options(wdf_warnings INTERFACE -Werror)
endif()

# What the stage libraries are built with beyond the numerics: the
# sanitizers, or the fuzzer's coverage instrumentation. Every target that
# links a stage gets the same runtime through it.
add_library(wdf_instrumented INTERFACE)
if(WDF_SANITIZE)
  target_compile_options(wdf_instrumented INTERFACE
    -fsanitize=address,undefined  # out-of-bounds access, use after free, leaks, undefined arithmetic
    -fno-sanitize-recover=all     # the first finding fails the test instead of scrolling past
    -fno-omit-frame-pointer       # readable stacks in the reports
    -O1)                          # the checks at a speed the batteries can run at
  target_link_options(wdf_instrumented INTERFACE -fsanitize=address,undefined)
endif()
if(WDF_FUZZ)
  target_compile_options(wdf_instrumented INTERFACE
    -fsanitize=fuzzer-no-link     # coverage feedback for libFuzzer, without its main
    -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage_ignore.txt
    -fsanitize=address,undefined  # a memory or arithmetic fault is a finding
    -fno-sanitize-recover=all)
  target_link_options(wdf_instrumented INTERFACE -fsanitize=address,undefined)
endif()

# A fuzz target: libFuzzer's main on top of the instrumented stages.
add_library(wdf_fuzzer INTERFACE)
target_compile_options(wdf_fuzzer INTERFACE -fsanitize=fuzzer)  # libFuzzer's driver and main
target_link_options(wdf_fuzzer INTERFACE -fsanitize=fuzzer)
