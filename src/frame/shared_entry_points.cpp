// Routines that several modules export under their own names. Each name is a symbol
// alias of the shared routine, so the library, the export table and programs that link
// the sources directly all see one routine.
#include "frame/data_set.h"
#include "frame/setup_blocks.h"
#include "vexlar/entry_points.h"

extern "C" {

int VX_CALL FreeNothing(void*) noexcept { return 1; }
SetupBlock* VX_CALL NoSetup(SetupBlock*) noexcept { return nullptr; }
int VX_CALL FreeFrequencySet(DataSet* set) noexcept {
  ReleaseDataSet(set, DATA_FREQUENCY);
  return 1;
}
int VX_CALL FreeLatticeSet(DataSet* set) noexcept {
  ReleaseDataSet(set, DATA_LATTICE);
  return 1;
}
int VX_CALL FreeSetupBlock(SetupBlock* block) noexcept {
  ReleaseSetupBlock(block);
  return 1;
}

}  // extern "C"

// Aliases of one routine under another entry point's parameter type: the routines
// ignore or only release their single pointer argument, so the types agree in use.
// On 32-bit Windows the target is the decorated stdcall name (one pointer: 4 bytes).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
#if defined(_WIN32) && !defined(_WIN64)
#define VX_ALIAS_TARGET(Target) #Target "@4"
#else
#define VX_ALIAS_TARGET(Target) #Target
#endif
#define VX_ALIAS(Name, Target, Ret, Param) \
  VX_API Ret VX_CALL Name(Param) noexcept __attribute__((alias(VX_ALIAS_TARGET(Target))));

VX_ALIAS(ForwardTransform_FREE_STATE, FreeNothing, int, void*)
VX_ALIAS(InverseTransform_FREE_STATE, FreeNothing, int, void*)
VX_ALIAS(Filter_FREE_STATE, FreeNothing, int, void*)
VX_ALIAS(LatticeLoader_FREE_STATE, FreeNothing, int, void*)
VX_ALIAS(LatticeSaver_FREE_STATE, FreeNothing, int, void*)
VX_ALIAS(Volume2Lattice_FREE_STATE, FreeNothing, int, void*)
VX_ALIAS(Lattice2Volume_FREE_STATE, FreeNothing, int, void*)
VX_ALIAS(InverseTransform_FREE_SETUP_DATA, FreeNothing, int, SetupBlock*)
VX_ALIAS(Volume2Lattice_FREE_SETUP_DATA, FreeNothing, int, SetupBlock*)
VX_ALIAS(Lattice2Volume_FREE_SETUP_DATA, FreeNothing, int, SetupBlock*)
VX_ALIAS(LatticeSaver_FREE_DATA, FreeNothing, int, DataSet*)
VX_ALIAS(InverseTransform_SETUP_FUNC, NoSetup, SetupBlock*, SetupBlock*)
VX_ALIAS(Volume2Lattice_SETUP_FUNC, NoSetup, SetupBlock*, SetupBlock*)
VX_ALIAS(Lattice2Volume_SETUP_FUNC, NoSetup, SetupBlock*, SetupBlock*)
VX_ALIAS(ForwardTransform_FREE_DATA, FreeFrequencySet, int, DataSet*)
VX_ALIAS(Filter_FREE_DATA, FreeFrequencySet, int, DataSet*)
VX_ALIAS(InverseTransform_FREE_DATA, FreeLatticeSet, int, DataSet*)
VX_ALIAS(LatticeLoader_FREE_DATA, FreeLatticeSet, int, DataSet*)
VX_ALIAS(Volume2Lattice_FREE_DATA, FreeLatticeSet, int, DataSet*)
// Every setup block the library hands out holds a heap settings block, the file
// choosers' path buffer included.
VX_ALIAS(ForwardTransform_FREE_SETUP_DATA, FreeSetupBlock, int, SetupBlock*)
VX_ALIAS(Filter_FREE_SETUP_DATA, FreeSetupBlock, int, SetupBlock*)
VX_ALIAS(LatticeLoader_FREE_SETUP_DATA, FreeSetupBlock, int, SetupBlock*)
VX_ALIAS(LatticeSaver_FREE_SETUP_DATA, FreeSetupBlock, int, SetupBlock*)
