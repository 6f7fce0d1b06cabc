/*
 * Checks the module registry's contents and that building it survives a failure of any of its
 * allocations.
 */
#include "vexlar/entry_points.h"
#include "support/alloc_sweep.h"
#include "support/expected_registry.h"

TEST(Registry, DescribesTheSevenModules) {
  DLL_Descr* descr = Get_Modules();
  ExpectRegistryTable(descr);
  EXPECT_EQ(Free_DLL_Descr(descr), 0);
}

TEST(Registry, FailedAllocationReleasesWhatWasBuilt) {
  const long requests = SweepAllocations([] { return static_cast<void*>(Get_Modules()); },
                                         [](void* d) { Free_DLL_Descr(static_cast<DLL_Descr*>(d)); });
  // More than four requests for each of seven modules, so over 28.
  EXPECT_GT(requests, 7 * 4);
}
