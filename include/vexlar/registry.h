/* The module registry that Get_Modules hands to the host: the seven modules, each with
   its kind, name, description and typed ports. Every call builds a new, independent
   registry; every block and text in it is the library's and goes back, all at once,
   to Free_DLL_Descr. Texts are NUL-terminated; some end with a blank, kept as is. */
#ifndef VEXLAR_REGISTRY_H
#define VEXLAR_REGISTRY_H

#include <stddef.h>
#include <stdint.h>

#include "vexlar/platform.h"

/* ModuleDescr.kind. */
typedef enum ModuleKind {
  MODULE_SOURCE = 1,  /* makes data, has no input port (LatticeLoader) */
  MODULE_PROCESS = 2, /* turns its input into a new output */
  MODULE_SINK = 3     /* takes data, has no output port (LatticeSaver) */
} ModuleKind;

#pragma pack(push, 1)

/* One input or output: the kind of record that passes through it. */
typedef struct PortDescr {
  int32_t typeId; /* DataTypeId */
  char* text;     /* what the port carries, for people */
} PortDescr;

typedef struct PortList {
  int32_t portCount; /* 0 or 1 */
  PortDescr* ports;  /* portCount ports; null when portCount is 0 */
} PortList;

typedef struct ModuleDescr {
  int32_t kind;      /* ModuleKind */
  char* name;        /* the prefix of the module's six exported entry points, e.g.
                        "ForwardTransform" for ForwardTransform_MAIN_MODULE_FUNC */
  char* description; /* one line, for people */
  PortList* inputs;  /* never null; portCount 0 for the source */
  PortList* outputs; /* never null; portCount 0 for the sink */
} ModuleDescr;

typedef struct DLL_Descr {
  int32_t moduleCount;  /* 7 */
  ModuleDescr* modules; /* moduleCount modules, in the order of entry_points.h */
} DLL_Descr;

#pragma pack(pop)

#if VX_WIRE_LAYOUT
VX_STATIC_ASSERT(sizeof(PortDescr) == 8 && sizeof(PortList) == 8 && sizeof(DLL_Descr) == 8);
VX_STATIC_ASSERT(sizeof(ModuleDescr) == 20 && offsetof(ModuleDescr, name) == 4 &&
                 offsetof(ModuleDescr, description) == 8 && offsetof(ModuleDescr, inputs) == 12 &&
                 offsetof(ModuleDescr, outputs) == 16);
#endif

#endif
