/* What the C side of the layout test reports. */
#ifndef VEXLAR_TESTS_PUBLIC_LAYOUT_H
#define VEXLAR_TESTS_PUBLIC_LAYOUT_H

#include <stddef.h>

struct PublicLayout {
  size_t dataItem, dataSet, lattice, latticeText2, volume, volumeVoxels, frequency, frequencyCoefs2;
  size_t moduleDescr, setupBlock, filterSetup, filePathSetup;
};

#ifdef __cplusplus
extern "C"
#endif
    void
    PublicLayoutSeenFromC(struct PublicLayout* layout);

#endif
