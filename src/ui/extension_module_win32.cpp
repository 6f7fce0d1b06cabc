#include <windows.h>
#include <commctrl.h>

#include "ui/extension_module.h"

namespace {
// The one value the library keeps from load to unload: where its resources are.
HINSTANCE resourceInstance = nullptr;
}  // namespace

int AfxInitExtensionModule(ExtensionModule& module, void* instance) {
  module.instance = instance;
  module.initialised = true;
  INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&controls) ? 1 : 0;
}

CDynLinkLibrary::CDynLinkLibrary(ExtensionModule& module, bool) {
  resourceInstance = static_cast<HINSTANCE>(module.instance);
}

void AfxTermExtensionModule(ExtensionModule& module) {
  module.initialised = false;
  resourceInstance = nullptr;
}

void* ResourceInstance() { return resourceInstance != nullptr ? resourceInstance : GetModuleHandleA(nullptr); }
