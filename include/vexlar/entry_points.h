/* The exported entry points: Get_Modules, Free_DLL_Descr and six per module, with the
   standard Windows calling convention on 32-bit Windows and undecorated names. A host
   may link the library and call them directly, or load it at run time and look each
   name up, casting the address to the matching function type below. */
#ifndef VEXLAR_ENTRY_POINTS_H
#define VEXLAR_ENTRY_POINTS_H

#include "vexlar/platform.h"
#include "vexlar/records.h"
#include "vexlar/registry.h"
#include "vexlar/setup_blocks.h"

/* The types of the entry points, for hosts that resolve them by name. */
typedef DLL_Descr*(VX_CALL* VxGetModulesFunc)(void);
typedef int(VX_CALL* VxFreeDllDescrFunc)(DLL_Descr* descr);
typedef SetupBlock*(VX_CALL* VxSetupFunc)(SetupBlock* previous);
typedef DataSet*(VX_CALL* VxMainModuleFunc)(SetupBlock* setup, DataSet* input, void* state);
typedef const char*(VX_CALL* VxHelpFunc)(void);
typedef int(VX_CALL* VxFreeDataFunc)(DataSet* set);
typedef int(VX_CALL* VxFreeSetupDataFunc)(SetupBlock* block);
typedef int(VX_CALL* VxFreeStateFunc)(void* state);

/* The registry of the seven modules; handed back to Free_DLL_Descr. */
VX_API DLL_Descr* VX_CALL Get_Modules(void) VX_NOEXCEPT;
VX_API int VX_CALL Free_DLL_Descr(DLL_Descr* descr) VX_NOEXCEPT;

/* Each module's six entry points: its setup (a dialog where the module has one), its
   main function (a new output set, or null on any failure), its help text, and the
   releases of what it handed out. */
#define VX_DECLARE_MODULE(Module)                                                          \
  VX_API SetupBlock* VX_CALL Module##_SETUP_FUNC(SetupBlock* previous) VX_NOEXCEPT;       \
  VX_API DataSet* VX_CALL Module##_MAIN_MODULE_FUNC(SetupBlock* setup, DataSet* input,    \
                                                    void* state) VX_NOEXCEPT;            \
  VX_API const char* VX_CALL Module##_HELP_FUNC(void) VX_NOEXCEPT;                        \
  VX_API int VX_CALL Module##_FREE_DATA(DataSet* set) VX_NOEXCEPT;                        \
  VX_API int VX_CALL Module##_FREE_SETUP_DATA(SetupBlock* block) VX_NOEXCEPT;             \
  VX_API int VX_CALL Module##_FREE_STATE(void* state) VX_NOEXCEPT;

VX_DECLARE_MODULE(ForwardTransform)
VX_DECLARE_MODULE(InverseTransform)
VX_DECLARE_MODULE(Filter)
VX_DECLARE_MODULE(LatticeLoader)
VX_DECLARE_MODULE(LatticeSaver)
VX_DECLARE_MODULE(Volume2Lattice)
VX_DECLARE_MODULE(Lattice2Volume)

#undef VX_DECLARE_MODULE

#endif
