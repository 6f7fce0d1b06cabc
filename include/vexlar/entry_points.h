/* The exported entry points: Get_Modules, Free_DLL_Descr and six per module, with the
   standard Windows calling convention on 32-bit Windows and undecorated names. A host
   may link the library and call them directly, or load it at run time and look each
   name up, casting the address to the matching function type below.

   Calling order for one module instance: SETUP_FUNC whenever the user sets it up
   (again with the previous block to change it), MAIN_MODULE_FUNC with the current block
   whenever it runs, FREE_DATA for each result once it is no longer needed (it may go as
   soon as the next module has run), FREE_SETUP_DATA for each block from SETUP_FUNC,
   FREE_STATE at the end.

   The library keeps no state between calls and starts no threads; it has no mutable
   global data, so calls on different data may run on different threads at once. The
   dialogs of SETUP_FUNC are modal and run on the calling thread. Failures are reported
   by a null result alone: no message, no log. */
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

/* Get_Modules: a new registry of the seven modules (registry.h), or null when memory
   runs out; hand it back to Free_DLL_Descr, which frees all of it and returns 0. */
VX_API DLL_Descr* VX_CALL Get_Modules(void) VX_NOEXCEPT;
VX_API int VX_CALL Free_DLL_Descr(DLL_Descr* descr) VX_NOEXCEPT;

/* Each module's six entry points:
   - SETUP_FUNC(previous): a new setup block (setup_blocks.h), or null when the user
     cancels or the module has no settings (InverseTransform and both converters). A
     dialog opens where the module has one (ForwardTransform, Filter, and the file
     choosers of LatticeLoader and LatticeSaver), pre-filled from `previous` (may be
     null). `previous` is only read and stays the caller's in either case.
   - MAIN_MODULE_FUNC(setup, input, state): runs the module on the first item of `input`
     with `setup` (null: the defaults) and returns a new one-item set of the output
     port's type, or null when it refuses the input or setup or fails (nothing is then
     allocated or owed). The input stays the caller's and unchanged but for `pending`
     (records.h). LatticeLoader ignores `input` and reads the file its setup names;
     LatticeSaver writes its input to the file its setup names and always returns null,
     whether or not a file was written. `state` is used by no module: pass null.
   - HELP_FUNC(): the module's help text, static text of the library (CR LF line ends):
     the same pointer on every call, never to be freed or changed.
   - FREE_DATA(set): frees a set that this module's MAIN_MODULE_FUNC returned, with its
     items, record and buffers. Only the producing module's FREE_DATA knows the record
     type it must free.
   - FREE_SETUP_DATA(block): frees a block that this module's SETUP_FUNC returned, with
     its `data`.
   - FREE_STATE(state): does nothing; there is no state.
   Every FREE_* returns 1, whatever it is given; a null argument is ignored. */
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
