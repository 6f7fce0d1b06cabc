/* The module registry that Get_Modules hands to the host. */
#ifndef VEXLAR_REGISTRY_H
#define VEXLAR_REGISTRY_H

#include <stddef.h>
#include <stdint.h>

#include "vexlar/platform.h"

/* ModuleDescr.kind. */
typedef enum ModuleKind {
  MODULE_SOURCE = 1,
  MODULE_PROCESS = 2,
  MODULE_SINK = 3
} ModuleKind;

#pragma pack(push, 1)

typedef struct PortDescr {
  int32_t typeId; /* DataTypeId */
  char* text;
} PortDescr;

typedef struct PortList {
  int32_t portCount;
  PortDescr* ports; /* null when portCount is 0 */
} PortList;

typedef struct ModuleDescr {
  int32_t kind; /* ModuleKind */
  char* name;   /* the prefix of the module's six exported entry points */
  char* description;
  PortList* inputs;
  PortList* outputs;
} ModuleDescr;

typedef struct DLL_Descr {
  int32_t moduleCount;
  ModuleDescr* modules;
} DLL_Descr;

#pragma pack(pop)

#if VX_WIRE_LAYOUT
VX_STATIC_ASSERT(sizeof(PortDescr) == 8 && sizeof(PortList) == 8 && sizeof(DLL_Descr) == 8);
VX_STATIC_ASSERT(sizeof(ModuleDescr) == 20 && offsetof(ModuleDescr, name) == 4 &&
                 offsetof(ModuleDescr, description) == 8 && offsetof(ModuleDescr, inputs) == 12 &&
                 offsetof(ModuleDescr, outputs) == 16);
#endif

#endif
