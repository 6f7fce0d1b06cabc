// The library's entry routine on Windows: start-up and shut-down as an extension of the
// host's user interface. Nothing else is initialised; the library keeps no state.
#include <windows.h>

#include <new>

#include "ui/extension_module.h"

namespace {
ExtensionModule vexlarModule;
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (!AfxInitExtensionModule(vexlarModule, instance)) return FALSE;
    // Lives until the process ends; the library never deletes it.
    if (new (std::nothrow) CDynLinkLibrary(vexlarModule, false) == nullptr) return FALSE;
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(vexlarModule);
  }
  return TRUE;
}
