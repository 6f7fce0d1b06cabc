/* A minimal Vexlar host in plain C: it lists the library's modules, then runs a small
   lattice through ForwardTransform and InverseTransform and checks that the picture
   comes back. Everything the library hands out goes back to it: the registry through
   Free_DLL_Descr, each result set through the FREE_DATA of the module that made it.

   The program links the library directly. A host that loads it at run time instead
   looks each entry point up by name and casts it to the types of vexlar/entry_points.h:
       void* library = dlopen("libvexlar.so.1", RTLD_NOW);     (LoadLibraryA("Vexlar.dll"))
       VxMainModuleFunc forward =
           (VxMainModuleFunc)dlsym(library, "ForwardTransform_MAIN_MODULE_FUNC");  */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vexlar/vexlar.h>

enum { kWidth = 16, kHeight = 8, kPixels = kWidth * kHeight };

static int ListModules(void) {
  DLL_Descr* descr = Get_Modules();
  if (descr == NULL) {
    fprintf(stderr, "Get_Modules returned no descriptor\n");
    return 0;
  }
  printf("%d modules\n", (int)descr->moduleCount);
  for (int32_t m = 0; m < descr->moduleCount; ++m) {
    const ModuleDescr* module = &descr->modules[m];
    printf("  %s: %s\n", module->name, module->description);
  }
  Free_DLL_Descr(descr);
  return 1;
}

/* A one-layer lattice of 8-bit samples, described the way a host hands it over. */
typedef struct Lattice {
  uint8_t samples[kPixels];
  LatticeRecord record;
  DataItem item;
  DataSet set;
} Lattice;

static void BuildLattice(Lattice* lattice) {
  memset(lattice, 0, sizeof *lattice);
  for (int i = 0; i < kPixels; ++i) lattice->samples[i] = (uint8_t)((i % kWidth) * 13 + (i / kWidth) * 29);
  lattice->record.sizes[0] = kWidth;
  lattice->record.sizes[1] = kHeight;
  lattice->record.sizes[2] = 1;
  for (int axis = 0; axis < 3; ++axis) lattice->record.scales[axis] = 1.0f;
  lattice->record.layers[0] = lattice->samples;
  lattice->record.layerTypes[0] = ELEM_U8;
  lattice->item.typeId = DATA_LATTICE;
  lattice->item.record = &lattice->record;
  lattice->item.recordSize = (int32_t)sizeof lattice->record;
  lattice->set.itemCount = 1;
  lattice->set.items = &lattice->item;
}

/* A host marks a set as new data before each call; the module clears the mark. */
static void MarkPending(DataSet* set) { set->items[0].pending = 1; }

/* The largest difference between the samples and the returned layer, or -1 when the
   returned set is not a lattice of the same shape and element type. */
static int LargestDifference(const Lattice* original, const DataSet* returned) {
  if (returned->itemCount != 1 || returned->items[0].typeId != DATA_LATTICE) return -1;
  const LatticeRecord* record = (const LatticeRecord*)returned->items[0].record;
  if (record->sizes[0] != kWidth || record->sizes[1] != kHeight || record->layerTypes[0] != ELEM_U8) return -1;
  const uint8_t* samples = (const uint8_t*)record->layers[0];
  int largest = 0;
  for (int i = 0; i < kPixels; ++i) {
    const int difference = abs((int)samples[i] - (int)original->samples[i]);
    if (difference > largest) largest = difference;
  }
  return largest;
}

static int RoundTrip(void) {
  static Lattice lattice;
  BuildLattice(&lattice);
  ForwardSetup settings = {1u /* layer 1 */, TRANSFORM_FFT};
  SetupBlock setup = {&settings, (int32_t)sizeof settings};

  MarkPending(&lattice.set);
  DataSet* spectrum = ForwardTransform_MAIN_MODULE_FUNC(&setup, &lattice.set, NULL);
  if (spectrum == NULL) {
    fprintf(stderr, "ForwardTransform refused the lattice\n");
    return 0;
  }
  MarkPending(spectrum);
  DataSet* returned = InverseTransform_MAIN_MODULE_FUNC(NULL, spectrum, NULL);
  ForwardTransform_FREE_DATA(spectrum);
  if (returned == NULL) {
    fprintf(stderr, "InverseTransform refused the spectrum\n");
    return 0;
  }
  const int largest = LargestDifference(&lattice, returned);
  InverseTransform_FREE_DATA(returned);
  /* The inverse truncates toward zero, so a sample may come back one lower. */
  printf("round trip of a %d x %d lattice: largest difference %d (expected 0 or 1: the inverse truncates\n"
         "its float results toward zero, so a sample that comes back a hair below its value loses 1)\n",
         kWidth, kHeight, largest);
  return largest >= 0 && largest <= 1;
}

int main(void) {
  if (!ListModules()) return 1;
  return RoundTrip() ? 0 : 1;
}
