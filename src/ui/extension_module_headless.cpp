#include "ui/extension_module.h"

int AfxInitExtensionModule(ExtensionModule& module, void* instance) {
  module.instance = instance;
  module.initialised = true;
  return 1;
}

CDynLinkLibrary::CDynLinkLibrary(ExtensionModule&, bool) {}

void AfxTermExtensionModule(ExtensionModule& module) { module.initialised = false; }

void* ResourceInstance() { return nullptr; }
