/*
 * Turns a constant table of modules into a tree of heap blocks for the host, and takes such a tree
 * apart again. Get_Modules grows the module array one entry at a time, and FillModule copies the
 * texts and builds a port list for each side. Both counts are raised before the new element is
 * filled, so Free_DLL_Descr can also release a half-built tree after a failed allocation.
 */
#include "vexlar/registry.h"

#include <cstring>

#include "vexlar/entry_points.h"
#include "frame/heap.h"

namespace {

struct PortEntry {
  int32_t typeId;
  const char* text;
};

struct ModuleEntry {
  const char* name;
  ModuleKind kind;
  const char* description;
  PortEntry input;   // typeId 0: no port
  PortEntry output;  // typeId 0: no port
};

// The texts are the host's and kept exactly, trailing blanks included.
constexpr ModuleEntry kModules[] = {
    {"ForwardTransform", MODULE_PROCESS, "Forward discrete transforms. (FFT,FHT,DCT) ",
     {DATA_LATTICE, "Input lattice data "}, {DATA_FREQUENCY, "Output frequency data "}},
    {"InverseTransform", MODULE_PROCESS, "Inverse discrete transforms. (FFT,FHT,DCT) ",
     {DATA_FREQUENCY, "Input frequency data"}, {DATA_LATTICE, "Output lattice data"}},
    {"Filter", MODULE_PROCESS, "Simple radius filter of any (FFT,FHT,DCT) frequency data.",
     {DATA_FREQUENCY, "Input frequency data "}, {DATA_FREQUENCY, "Output filtered frequency data "}},
    {"LatticeLoader", MODULE_SOURCE, "Lattice Loader (BMP)", {0, nullptr}, {DATA_LATTICE, "Lattice data"}},
    {"LatticeSaver", MODULE_SINK, "Lattice Saver (BMP)", {DATA_LATTICE, "Lattice data"}, {0, nullptr}},
    {"Volume2Lattice", MODULE_PROCESS, "Volumetric to Lattice data converter",
     {DATA_VOLUME, "Volumetric data"}, {DATA_LATTICE, "Lattice data"}},
    {"Lattice2Volume", MODULE_PROCESS, "Lattice to Volumetric data converter",
     {DATA_LATTICE, "Lattice data"}, {DATA_VOLUME, "Volumetric data"}},
};

// The size includes the terminator, so "Lattice data" takes 13 bytes. The caller owns the copy;
// null means the allocation failed.
char* CopyString(const char* text) {
  const size_t bytes = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(VxAlloc(bytes));
  if (copy != nullptr) std::memcpy(copy, text, bytes);
  return copy;
}

// The texts go before the array that holds their pointers, and the array before the list.
void ReleasePortList(PortList* list) {
  if (list == nullptr) return;
  if (list->ports != nullptr)
    for (int p = 0; p < list->portCount; ++p) VxFree(list->ports[p].text);
  VxFree(list->ports);
  VxFree(list);
}

void ReleaseModule(ModuleDescr& module) {
  ReleasePortList(module.inputs);
  ReleasePortList(module.outputs);
  VxFree(module.description);
  VxFree(module.name);
}

bool AddPort(PortList* list, const PortEntry& port) {
  auto* grown = static_cast<PortDescr*>(
      VxResize(list->ports, static_cast<size_t>(list->portCount + 1) * sizeof(PortDescr)));
  if (grown == nullptr) return false;
  // Replaced only once the resize has succeeded; on failure the list keeps its earlier pointer and
  // count for ReleasePortList.
  list->ports = grown;
  PortDescr& added = list->ports[list->portCount++];
  added.typeId = port.typeId;
  added.text = CopyString(port.text);
  return added.text != nullptr;
}

// A typeId of 0 gives an allocated list with portCount 0 rather than null, so null can only mean a
// failed allocation.
PortList* NewPortList(const PortEntry& port) {
  auto* list = static_cast<PortList*>(VxAlloc(sizeof(PortList)));
  if (list == nullptr) return nullptr;
  list->portCount = 0;
  list->ports = nullptr;
  if (port.typeId != 0 && !AddPort(list, port)) {
    ReleasePortList(list);
    return nullptr;
  }
  return list;
}

// Fills a zeroed descriptor; on failure the parts built so far stay for the caller to
// release.
bool FillModule(ModuleDescr& module, const ModuleEntry& entry) {
  module.kind = entry.kind;
  module.inputs = NewPortList(entry.input);
  module.outputs = NewPortList(entry.output);
  module.name = CopyString(entry.name);
  module.description = CopyString(entry.description);
  // All four parts are attempted before this one test, so after a failure each pointer is either
  // null or a block the module owns.
  return module.inputs && module.outputs && module.name && module.description;
}

}  // namespace

// Works from the leaves up, because the counts and pointers are read from blocks that are freed
// later. A null descriptor also returns 0.
int VX_CALL Free_DLL_Descr(DLL_Descr* descr) noexcept {
  if (descr == nullptr) return 0;
  if (descr->modules != nullptr)
    for (int m = 0; m < descr->moduleCount; ++m) ReleaseModule(descr->modules[m]);
  VxFree(descr->modules);
  VxFree(descr);
  return 0;
}

DLL_Descr* VX_CALL Get_Modules() noexcept {
  auto* descr = static_cast<DLL_Descr*>(VxAlloc(sizeof(DLL_Descr)));
  if (descr == nullptr) return nullptr;
  descr->moduleCount = 0;
  descr->modules = nullptr;
  for (const ModuleEntry& entry : kModules) {
    // With moduleCount 2 this asks for room for 3. The array may move, so the reference to the new
    // module is taken only afterwards.
    auto* grown = static_cast<ModuleDescr*>(
        VxResize(descr->modules, static_cast<size_t>(descr->moduleCount + 1) * sizeof(ModuleDescr)));
    if (grown == nullptr) {
      Free_DLL_Descr(descr);
      return nullptr;
    }
    descr->modules = grown;
    ModuleDescr& module = descr->modules[descr->moduleCount++];
    std::memset(&module, 0, sizeof module);
    if (!FillModule(module, entry)) {
      Free_DLL_Descr(descr);
      return nullptr;
    }
  }
  return descr;
}
