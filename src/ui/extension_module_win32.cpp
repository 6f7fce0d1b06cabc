/*
 * Accepts a module only if both dialog templates are found in it, and records the handle only
 * after that check, so a failed start leaves the record unchanged.
 */
#include "res/dialog_ids.h"
#include "ui/extension_module.h"
#include "ui/win_api.h"

namespace {

bool HoldsDialogTemplate(HINSTANCE instance, int id) {
  return FindResourceA(instance, MAKEINTRESOURCEA(id), RT_DIALOG) != nullptr;
}

}  // namespace

int AfxInitExtensionModule(ExtensionModule& module, void* instance) {
  const HINSTANCE handle = static_cast<HINSTANCE>(instance);
  // Null is refused first because FindResourceA would search the program's own executable for it.
  if (handle == nullptr || !HoldsDialogTemplate(handle, IDD_FORWARD_SETUP) ||
      !HoldsDialogTemplate(handle, IDD_FILTER_SETUP))
    return 0;
  module.instance = instance;
  module.initialised = true;
  return 1;
}

CDynLinkLibrary::CDynLinkLibrary(ExtensionModule& linked, bool system) : module(linked), systemLibrary(system) {}

void AfxTermExtensionModule(ExtensionModule& module) {
  module.initialised = false;
  module.instance = nullptr;
}
