// The transform modules' entry points looked up by name in a loaded library, the way a
// host calls them: the benchmarks time the library as it ships (its own heap included).
#pragma once

#include "library/library_loader.h"
#include "vexlar/entry_points.h"

struct TransformEntryPoints {
  VxMainModuleFunc forward;
  VxFreeDataFunc freeForward;
  VxMainModuleFunc inverse;
  VxFreeDataFunc freeInverse;

  explicit TransformEntryPoints(const LibraryHandle& library)
      : forward(Resolve<VxMainModuleFunc>(library, "ForwardTransform_MAIN_MODULE_FUNC")),
        freeForward(Resolve<VxFreeDataFunc>(library, "ForwardTransform_FREE_DATA")),
        inverse(Resolve<VxMainModuleFunc>(library, "InverseTransform_MAIN_MODULE_FUNC")),
        freeInverse(Resolve<VxFreeDataFunc>(library, "InverseTransform_FREE_DATA")) {}
  bool Resolved() const { return forward && freeForward && inverse && freeInverse; }
};
