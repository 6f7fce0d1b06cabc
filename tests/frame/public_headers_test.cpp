// The public headers give a C host and the C++ library the same layouts.
#include <gtest/gtest.h>

#include <cstddef>

#include "frame/public_layout.h"
#include "vexlar/vexlar.h"

// The C function fills `c` with the numbers its own compiler saw, and each is compared with sizeof
// or offsetof as evaluated here.
TEST(PublicHeaders, CAndCppSeeTheSameLayouts) {
  PublicLayout c{};
  PublicLayoutSeenFromC(&c);
  EXPECT_EQ(c.dataItem, sizeof(DataItem));
  EXPECT_EQ(c.dataSet, sizeof(DataSet));
  EXPECT_EQ(c.lattice, sizeof(LatticeRecord));
  // An offset is checked besides the size because fields can shift inside a record while its total
  // size stays the same.
  EXPECT_EQ(c.latticeText2, offsetof(LatticeRecord, text2));
  EXPECT_EQ(c.volume, sizeof(VolumeRecord));
  EXPECT_EQ(c.volumeVoxels, offsetof(VolumeRecord, voxels));
  EXPECT_EQ(c.frequency, sizeof(FrequencyRecord));
  EXPECT_EQ(c.frequencyCoefs2, offsetof(FrequencyRecord, coefs2));
  EXPECT_EQ(c.moduleDescr, sizeof(ModuleDescr));
  EXPECT_EQ(c.setupBlock, sizeof(SetupBlock));
  EXPECT_EQ(c.filterSetup, sizeof(FilterSetup));
  EXPECT_EQ(c.filePathSetup, sizeof(FilePathSetup));
}

// Compiling is the main check: an initialisation fails to compile if a function's signature no
// longer matches its pointer type. The final expectation just puts the pointers to use.
TEST(PublicHeaders, EntryPointTypesMatchTheDeclarations) {
  VxGetModulesFunc getModules = &Get_Modules;
  VxFreeDllDescrFunc freeDescr = &Free_DLL_Descr;
  VxSetupFunc setup = &Filter_SETUP_FUNC;
  VxMainModuleFunc main = &Filter_MAIN_MODULE_FUNC;
  VxHelpFunc help = &Filter_HELP_FUNC;
  VxFreeDataFunc freeData = &Filter_FREE_DATA;
  VxFreeSetupDataFunc freeSetup = &Filter_FREE_SETUP_DATA;
  VxFreeStateFunc freeState = &Filter_FREE_STATE;
  EXPECT_TRUE(getModules && freeDescr && setup && main && help && freeData && freeSetup && freeState);
}
