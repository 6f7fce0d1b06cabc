// Start-up and shut-down of the library as an extension of the host's user interface.
// Dialogs find their templates in the module that holds the dialog code (the library, or
// a program linked with its sources), so linking needs no list kept between calls.
#pragma once

struct ExtensionModule {
  void* instance = nullptr;  // the library's module handle
  bool initialised = false;
};

// Records the module's instance handle. Fails (returns 0) when the module does not hold
// the dialog templates, which the library cannot work without.
int AfxInitExtensionModule(ExtensionModule& module, void* instance);

// Links the module's resources and classes into the host's user interface; created once
// on load and never deleted by the library.
class CDynLinkLibrary {
 public:
  CDynLinkLibrary(ExtensionModule& module, bool systemLibrary);

  ExtensionModule& module;
  bool systemLibrary;
};

void AfxTermExtensionModule(ExtensionModule& module);
