// Start-up and shut-down of the library as an extension of the host's user interface:
// the library's instance handle is recorded so that its dialog templates are found, and
// the common controls are registered once. On the headless backend these do nothing.
#pragma once

struct ExtensionModule {
  void* instance = nullptr;  // the library's module handle
  bool initialised = false;
};

// Records the module's instance handle; returns non-zero on success.
int AfxInitExtensionModule(ExtensionModule& module, void* instance);

// Links the module's resources into the chain that dialogs search (created once on
// load, never deleted by the library).
class CDynLinkLibrary {
 public:
  CDynLinkLibrary(ExtensionModule& module, bool systemLibrary);
};

void AfxTermExtensionModule(ExtensionModule& module);

// The instance handle whose resources hold the dialog templates: the library's once
// it is loaded, else the running program's.
void* ResourceInstance();
