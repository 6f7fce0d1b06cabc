// The module registry that Get_Modules hands to the host.
#pragma once

#include <cstddef>
#include <cstdint>

enum ModuleKind : int32_t {
  MODULE_SOURCE = 1,
  MODULE_PROCESS = 2,
  MODULE_SINK = 3,
};

#pragma pack(push, 1)

struct PortDescr {
  int32_t typeId;
  char* text;
};

// A module without a port on one side still gets a list, with portCount 0.
struct PortList {
  int32_t portCount;
  PortDescr* ports;  // null when portCount is 0
};

// The two texts and two lists are separate heap blocks belonging to this one module.
struct ModuleDescr {
  int32_t kind;
  char* name;
  char* description;
  PortList* inputs;
  PortList* outputs;
};

struct DLL_Descr {
  int32_t moduleCount;
  ModuleDescr* modules;
};

#pragma pack(pop)

#if defined(_WIN32) && !defined(_WIN64)
// With 4-byte pointers and no padding, an int32_t plus one pointer takes 8 bytes, and the five
// fields of ModuleDescr take 20.
static_assert(sizeof(PortDescr) == 8 && sizeof(PortList) == 8 && sizeof(DLL_Descr) == 8);
static_assert(sizeof(ModuleDescr) == 20 && offsetof(ModuleDescr, name) == 4 &&
              offsetof(ModuleDescr, description) == 8 && offsetof(ModuleDescr, inputs) == 12 &&
              offsetof(ModuleDescr, outputs) == 16);
#endif
