/* The public headers compiled as C: the sizes and offsets a C host sees, for the C++
   side of the test to compare with its own. */
#include "frame/public_layout.h"

#include "vexlar/vexlar.h"

void PublicLayoutSeenFromC(struct PublicLayout* layout) {
  layout->dataItem = sizeof(DataItem);
  layout->dataSet = sizeof(DataSet);
  layout->lattice = sizeof(LatticeRecord);
  layout->latticeText2 = offsetof(LatticeRecord, text2);
  layout->volume = sizeof(VolumeRecord);
  layout->volumeVoxels = offsetof(VolumeRecord, voxels);
  layout->frequency = sizeof(FrequencyRecord);
  layout->frequencyCoefs2 = offsetof(FrequencyRecord, coefs2);
  layout->moduleDescr = sizeof(ModuleDescr);
  layout->setupBlock = sizeof(SetupBlock);
  layout->filterSetup = sizeof(FilterSetup);
  layout->filePathSetup = sizeof(FilePathSetup);
}
