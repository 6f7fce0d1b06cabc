#include "ui/extension_module.h"

// The headless dialogs take their templates from the library's own control tables.
int AfxInitExtensionModule(ExtensionModule& module, void* instance) {
  module.instance = instance;
  module.initialised = true;
  return 1;
}

CDynLinkLibrary::CDynLinkLibrary(ExtensionModule& linked, bool system) : module(linked), systemLibrary(system) {}

void AfxTermExtensionModule(ExtensionModule& module) { module.initialised = false; }
