/*
 * Filters a series one volume at a time, each result replacing its samples before the next begins;
 * a failure leaves earlier volumes filtered.
 */
#include "pipeline/volume_series.h"

#include "library/host_lattice.h"

namespace cli {

bool FilterVolumeSeries(const LibrarySession& session, const int64_t sizes[3], const float scales[3], int64_t volumes,
                        float* samples, const ChainSettings& settings, const SpectrumTargets& spectra,
                        const std::string& subject, StepTimes* times, std::string* error) {
  const auto count = static_cast<size_t>(sizes[0] * sizes[1] * sizes[2]);
  for (int64_t t = 0; t < volumes; ++t) {
    // With 4 x 3 x 2 voxels, count is 24 and t = 2 starts at float 48.
    float* volume = samples + static_cast<size_t>(t) * count;
    OwnedSet restored;
    {
      float* layers[VX_LAYER_SLOTS] = {volume, nullptr, nullptr, nullptr};
      HostLattice lattice(sizes, scales, 0, layers);
      if (!RunFrequencyChain(session, &lattice.set, settings, spectra, subject, &restored, times, error)) return false;
    }
    // TakeFloatLayer is not given the subject, so its message gets it here.
    if (!TakeFloatLayer(restored, 0, sizes, volume, error)) {
      *error = subject + ": " + *error;
      return false;
    }
  }
  return true;
}

}  // namespace cli
