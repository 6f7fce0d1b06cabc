/*
 * Runs a lattice through the forward module, an optional filter and the inverse module, writing
 * spectra along the way if paths are given. Each step's output is checked for its data type before
 * the next step takes it. The setup blocks that steer the modules are built and read back here
 * too.
 */
#include "frequency_chain.h"

#include <cstring>

namespace cli {
namespace {

// The block's size must equal that of the settings type exactly; otherwise the settings stay
// untouched.
template <typename Settings>
bool ReadSettings(const SetupBlock* block, Settings* settings) {
  if (block == nullptr || block->data == nullptr || block->size != static_cast<int32_t>(sizeof(Settings)))
    return false;
  std::memcpy(settings, block->data, sizeof(Settings));
  return true;
}

bool WriteSpectrumOf(const LibrarySession& session, const OwnedSet& frequency, const std::string& path,
                     SpectrumStyle style, StepTimes* times, std::string* error) {
  // An empty path means no spectrum was asked for, which is success and isn't timed.
  if (path.empty()) return true;
  FrequencyRecord record;
  std::memcpy(&record, frequency.FirstRecord(), sizeof record);
  times->Start("spectrum");
  const bool written = WriteSpectrum(session, record, style, path, error);
  times->Stop();
  return written;
}

}  // namespace

HostChainSetup::HostChainSetup(uint32_t layerMask, int32_t kind, const Band* band) {
  forward.settings.layerMask = layerMask;
  forward.settings.kind = kind;
  // Points into this object, so the settings are usable only while it stays alive and in place.
  settings.forward = &forward.block;
  if (band == nullptr) return;
  filter.settings.low = band->low;
  filter.settings.high = band->high;
  settings.filter = &filter.block;
}

bool ReadForwardSetup(const SetupBlock* block, ForwardSetup* setup) { return ReadSettings(block, setup); }
bool ReadFilterSetup(const SetupBlock* block, FilterSetup* setup) { return ReadSettings(block, setup); }

bool RunStep(const LibrarySession& session, ModuleId module, SetupBlock* setup, DataSet* input, int32_t typeId,
             const std::string& subject, OwnedSet* output, std::string* error) {
  *output = session.Run(module, setup, input);
  if (!*output) {
    *error = subject + ": " + ModuleName(module) + " refused its input";
    return false;
  }
  if (output->FirstTypeId() != typeId) {
    *error = subject + ": " + ModuleName(module) + " returned " + DataTypeName(output->FirstTypeId()) + " data, not " +
             DataTypeName(typeId) + " data";
    // Drops the wrongly typed result so that the caller isn't left holding it after a failure.
    output->Reset();
    return false;
  }
  return true;
}

bool RunFrequencyChain(const LibrarySession& session, DataSet* lattice, const ChainSettings& settings,
                       const SpectrumTargets& spectra, const std::string& subject, OwnedSet* result,
                       StepTimes* times, std::string* error) {
  OwnedSet transformed;
  times->Start("forward");
  if (!RunStep(session, ModuleId::Forward, settings.forward, lattice, DATA_FREQUENCY, subject, &transformed, error))
    return false;
  times->Stop();
  if (!WriteSpectrumOf(session, transformed, spectra.transformed, settings.spectrumStyle, times, error)) return false;

  OwnedSet filtered;
  if (settings.filter != nullptr) {
    times->Start("filter");
    if (!RunStep(session, ModuleId::Filter, settings.filter, transformed.get(), DATA_FREQUENCY, subject, &filtered,
                 error))
      return false;
    times->Stop();
    // Released only now because the filter step needed it as input; the inverse works from the
    // filtered set.
    transformed.Reset();
  }
  // Without a filter the unfiltered set is inverted, and the "filtered" spectrum target receives
  // that same data.
  const OwnedSet& toInvert = filtered ? filtered : transformed;
  if (!WriteSpectrumOf(session, toInvert, spectra.filtered, settings.spectrumStyle, times, error)) return false;

  times->Start("inverse");
  if (!RunStep(session, ModuleId::Inverse, nullptr, toInvert.get(), DATA_LATTICE, subject, result, error))
    return false;
  times->Stop();
  return true;
}

}  // namespace cli
