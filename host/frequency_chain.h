// The middle of every pipeline: a lattice through ForwardTransform, Filter (when a band
// is set) and InverseTransform, each output passed on to the next module and handed
// back to the FREE_DATA of the module that made it. Spectrum pictures are taken on the
// way.
#pragma once

#include <string>

#include "band_units.h"
#include "host_setup.h"
#include "library_session.h"
#include "magnitude_picture.h"
#include "step_times.h"

namespace cli {

struct ChainSettings {
  SetupBlock* forward = nullptr;  // a ForwardSetup block (from the options or the dialog)
  SetupBlock* filter = nullptr;   // a FilterSetup block, or null for no filter step
  SpectrumStyle spectrumStyle = SpectrumStyle::Colour;
};

// The blocks of a chain the host builds itself: the transform of `layerMask` by `kind`
// and, when a band is given, the filter. `settings` points into this object.
struct HostChainSetup {
  HostChainSetup(uint32_t layerMask, int32_t kind, const Band* band);
  HostSetup<ForwardSetup> forward;
  HostSetup<FilterSetup> filter;
  ChainSettings settings;
};

struct SpectrumTargets {
  std::string transformed;  // the forward transform's output, before any filter
  std::string filtered;     // the data that goes into the inverse transform
};

// Reads a ForwardSetup out of a block; false when the block does not hold one.
bool ReadForwardSetup(const SetupBlock* block, ForwardSetup* setup);
bool ReadFilterSetup(const SetupBlock* block, FilterSetup* setup);

// Runs the chain on `lattice`; `subject` names the input in messages. On success
// `result` holds InverseTransform's lattice set.
bool RunFrequencyChain(const LibrarySession& session, DataSet* lattice, const ChainSettings& settings,
                       const SpectrumTargets& spectra, const std::string& subject, OwnedSet* result,
                       StepTimes* times, std::string* error);

// Runs one module and checks that it answered with a set of `typeId`; else a message
// "<subject>: <Module> refused its input".
bool RunStep(const LibrarySession& session, ModuleId module, SetupBlock* setup, DataSet* input, int32_t typeId,
             const std::string& subject, OwnedSet* output, std::string* error);

}  // namespace cli
