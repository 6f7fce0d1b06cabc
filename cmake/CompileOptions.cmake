# Options shared by every target of the project.
add_library(vexlar_options INTERFACE)
target_compile_options(vexlar_options INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wformat=2 -Werror)

if(WIN32)
  # The host may call with a 4-byte aligned stack; SSE2 arithmetic keeps float results
  # identical to the native build.
  target_compile_options(vexlar_options INTERFACE -msse2 -mfpmath=sse -mstackrealign)
  # No MinGW runtime DLLs: the library and the test programs import system DLLs only.
  target_link_options(vexlar_options INTERFACE -static -static-libgcc -static-libstdc++)
else()
  target_compile_options(vexlar_options INTERFACE -fvisibility=hidden -fvisibility-inlines-hidden)
endif()

if(VEXLAR_SANITIZE)
  target_compile_options(vexlar_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vexlar_options INTERFACE -fsanitize=address,undefined)
endif()
