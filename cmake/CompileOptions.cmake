# Options shared by every target of the project.
add_library(vexlar_options INTERFACE)
target_compile_options(vexlar_options INTERFACE
  -Wall -Wextra -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor> -Wcast-align -Wformat=2 -Werror)
# A multiply and an add stay two roundings on targets with fused multiply-add (aarch64),
# so every kernel path, and every target, gives the same results as the plain loops.
target_compile_options(vexlar_options INTERFACE -ffp-contract=off)

# The library's and the host's own sources are held to stricter rules than the tests:
# no silent narrowing and no compiler extensions.
add_library(vexlar_strict_options INTERFACE)
# clang's -Wconversion also covers signedness, which gcc's leaves out: both compilers
# then hold the sources to the same rule.
target_compile_options(vexlar_strict_options INTERFACE -Wconversion -Wpedantic
  $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)

if(WIN32)
  # The host may call with a 4-byte aligned stack; SSE2 arithmetic keeps float results
  # identical to the native build.
  target_compile_options(vexlar_options INTERFACE -msse2 -mfpmath=sse -mstackrealign)
  # No MinGW runtime DLLs: the library and the test programs import system DLLs only.
  target_link_options(vexlar_options INTERFACE -static -static-libgcc -static-libstdc++)
else()
  target_compile_options(vexlar_options INTERFACE -fvisibility=hidden $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)
endif()

if(VEXLAR_SANITIZE)
  target_compile_options(vexlar_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vexlar_options INTERFACE -fsanitize=address,undefined)
endif()
