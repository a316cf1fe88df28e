# Small INTERFACE targets that carry the build's flags, each with its reason.

# The report prints single-precision values to 15 decimals, so every rounding
# shows: no fused multiply-add, no value-changing optimizations, SSE math.
add_library(wdf_numerics INTERFACE)
target_compile_options(wdf_numerics INTERFACE
  -ffp-contract=off     # a*b+c must round twice, as written
  -fno-fast-math        # keep IEEE semantics even if a toolchain default changes
)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  target_compile_options(wdf_numerics INTERFACE -msse2 -mfpmath=sse)  # no x87 excess precision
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

if(WDF_SANITIZE)
  # Every target, so the tests and the program link the same runtime.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
