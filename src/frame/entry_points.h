// The exported entry points: Get_Modules, Free_DLL_Descr and six per module, with the
// standard Windows calling convention on 32-bit Windows and undecorated names.
#pragma once

#include "frame/records.h"
#include "frame/registry.h"
#include "frame/setup_blocks.h"

#if defined(_WIN32) && !defined(_WIN64)
// The called function removes the arguments from the stack under this convention, so host and
// library must agree on it.
#define VX_CALL __stdcall
#else
#define VX_CALL
#endif

#if defined(_WIN32)
#define VX_EXPORT extern "C"  // exported through vexlar.def
#else
// Default visibility keeps the symbol exported even when the library is compiled with hidden
// visibility.
#define VX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// An exception that reached this boundary would end the process through std::terminate instead of
// unwinding into the host.
VX_EXPORT DLL_Descr* VX_CALL Get_Modules() noexcept;
VX_EXPORT int VX_CALL Free_DLL_Descr(DLL_Descr* descr) noexcept;

// Token pasting builds the names: Filter yields Filter_SETUP_FUNC, Filter_FREE_STATE and so on.
// The last declaration brings its own semicolon, so the uses need none.
#define VX_DECLARE_MODULE(Module)                                                          \
  VX_EXPORT SetupBlock* VX_CALL Module##_SETUP_FUNC(SetupBlock* previous) noexcept;       \
  VX_EXPORT DataSet* VX_CALL Module##_MAIN_MODULE_FUNC(SetupBlock* setup, DataSet* input, \
                                                       void* state) noexcept;            \
  VX_EXPORT const char* VX_CALL Module##_HELP_FUNC() noexcept;                           \
  VX_EXPORT int VX_CALL Module##_FREE_DATA(DataSet* set) noexcept;                       \
  VX_EXPORT int VX_CALL Module##_FREE_SETUP_DATA(SetupBlock* block) noexcept;            \
  VX_EXPORT int VX_CALL Module##_FREE_STATE(void* state) noexcept;

VX_DECLARE_MODULE(ForwardTransform)
VX_DECLARE_MODULE(InverseTransform)
VX_DECLARE_MODULE(Filter)
VX_DECLARE_MODULE(LatticeLoader)
VX_DECLARE_MODULE(LatticeSaver)
VX_DECLARE_MODULE(Volume2Lattice)
VX_DECLARE_MODULE(Lattice2Volume)

#undef VX_DECLARE_MODULE
