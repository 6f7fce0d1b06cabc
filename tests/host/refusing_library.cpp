// A library with every entry point of the real one whose modules refuse everything: the
// host must then name the file and the module that answered null.
#include "vexlar/entry_points.h"

DLL_Descr* VX_CALL Get_Modules() noexcept { return nullptr; }
int VX_CALL Free_DLL_Descr(DLL_Descr*) noexcept { return 0; }

#define VX_REFUSING_MODULE(Module)                                                          \
  SetupBlock* VX_CALL Module##_SETUP_FUNC(SetupBlock*) noexcept { return nullptr; }         \
  DataSet* VX_CALL Module##_MAIN_MODULE_FUNC(SetupBlock*, DataSet*, void*) noexcept {      \
    return nullptr;                                                                         \
  }                                                                                         \
  const char* VX_CALL Module##_HELP_FUNC() noexcept { return "refuses everything\r\n"; }   \
  int VX_CALL Module##_FREE_DATA(DataSet*) noexcept { return 1; }                           \
  int VX_CALL Module##_FREE_SETUP_DATA(SetupBlock*) noexcept { return 1; }                  \
  int VX_CALL Module##_FREE_STATE(void*) noexcept { return 1; }

VX_REFUSING_MODULE(ForwardTransform)
VX_REFUSING_MODULE(InverseTransform)
VX_REFUSING_MODULE(Filter)
VX_REFUSING_MODULE(LatticeLoader)
VX_REFUSING_MODULE(LatticeSaver)
VX_REFUSING_MODULE(Volume2Lattice)
VX_REFUSING_MODULE(Lattice2Volume)
