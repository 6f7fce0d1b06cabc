// Fuzzes the bitmap saver with lattice sets as a hostile host may pass them: any sizes,
// element codes, null layers, short records, items of another type. The saver must
// write a file exactly for a writable picture, of the right size, and read no sample
// beyond the buffers the declared sizes imply.
#include <cstdint>

#include "host_record_builder.h"
#include "saver_check.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes bytes(data, size);
  FuzzLatticeSet input(bytes, 64, size_t{1} << 19);
  if (!input.Valid()) return 0;
  const bool writable = input.Whole() && IsWritablePicture(input.Intended());
  SaveAndCheck(ScratchBitmapPath("lattice_saver_fuzz"), input.Set(), input.Intended(), writable);
  return 0;
}
