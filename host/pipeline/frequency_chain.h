// The middle of every pipeline: a lattice through ForwardTransform, Filter (for a hard
// band) and InverseTransform, each output passed on to the next module and handed back
// to the FREE_DATA of the module that made it. Between the transforms the host may pad
// the lattice itself, weigh the coefficients of the forward transform's (or filter's)
// output in place by a gain (smooth bands, stripe masks, notches) and crop the result
// back. Spectrum pictures are taken on the
// way.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "filtering/band_units.h"
#include "filtering/filter_request.h"
#include "filtering/frequency_gain.h"
#include "library/host_setup.h"
#include "library/library_session.h"
#include "pipeline/step_times.h"
#include "spectrum/magnitude_picture.h"
#include "spectrum/magnitude_scale.h"
#include "spectrum/peak_finder.h"
#include "spectrum/coefficient_view.h"

namespace cli {

// The forward transform of one picture, kept between runs of the chain that change only
// what comes after it (the filter, the gain, the output): a run whose transform, padding
// and padded grid are the kept ones reuses it instead of transforming again. The caller
// keeps one cache for the samples of one lattice.
struct ForwardCache {
  struct Key {
    int32_t kind = 0;
    uint32_t layerMask = 0;
    PadMode pad = PadMode::Zero;
    int64_t grid[3] = {0, 0, 0};  // the host's padded grid; zeros when the transform pads
    bool operator==(const Key& other) const;
  };
  Key key;
  OwnedSet spectrum;  // empty until a run keeps one
  // The kept transform weighed by a run's gain: allocated by the first run that weighs
  // it and overwritten by each later one, which then faults no fresh pages for it.
  OwnedSet weighed;
};

struct ChainSettings {
  SetupBlock* forward = nullptr;  // a ForwardSetup block (from the options or the dialog)
  SetupBlock* filter = nullptr;   // a FilterSetup block, or null for no filter step
  GainSettings gain;              // applied by the host after the filter; empty: none
  PadMode pad = PadMode::Zero;
  bool physicalUnits = false;  // the band in cycles per unit of the lattice's scales
  bool perSlice = false;       // every slice of a 3-D lattice on its own, in 2-D
  bool paddingNotes = true;    // notes about the padding's cost on standard error
  SpectrumStyle spectrumStyle = SpectrumStyle::Colour;
  SpectrumScaling spectrumScaling;
  int spectrumZoom = 1;            // the pictures show their centre enlarged this many times
  SpectrumPart spectrumPart = SpectrumPart::Magnitude;  // what the spectrum data holds
  bool markPeaks = false;          // found peaks ringed on the spectrum pictures
  bool despike = false;            // every found peak notched
  PeakSearch peakSearch;           // the threshold of both
  std::FILE* notchReport = nullptr;  // where the notches of --despike are printed; null: nowhere
  std::string mask;                // a painted gain picture, or empty
  ForwardCache* forwardCache = nullptr;  // a forward transform to reuse and keep; null: none
  // Asked before each step; true stops the chain there, with kStoppedMessage.
  std::function<bool()> stopAsked;
};

// The end of the message of a chain that stopped because it was asked to.
constexpr const char* kStoppedMessage = "stopped: a later change replaced it";

// The blocks of a chain the host builds itself: the transform of `layerMask` by `kind`,
// the Filter module for a hard band in its own units (`--band`) and the host's gain for
// the rest of `request`. `filter` holds the band in the module's units whenever there is
// a band, for a dialog to start from. `settings` points into this object.
struct HostChainSetup {
  HostChainSetup(uint32_t layerMask, int32_t kind, const FilterRequest& request);
  HostSetup<ForwardSetup> forward;
  HostSetup<FilterSetup> filter;
  ChainSettings settings;
};

struct SpectrumTargets {
  std::string transformed;  // the forward transform's output, before any filter
  std::string filtered;     // the data that goes into the inverse transform
  std::string gain;         // the host's gain, as a picture
  std::string data;         // the forward transform's magnitudes as floating-point data
  // Shown the forward transform's output in memory as it is made (not again when the
  // forward cache gives it), for a caller that draws it itself.
  std::function<void(const FrequencyRecord&)> observe;
};

// Reads a ForwardSetup out of a block; false when the block does not hold one.
bool ReadForwardSetup(const SetupBlock* block, ForwardSetup* setup);
bool ReadFilterSetup(const SetupBlock* block, FilterSetup* setup);

// Runs the chain on `lattice`; `subject` names the input in messages. On success
// `result` holds a lattice set of the input's sizes with a float layer for every
// transformed one. With physical units the band's frequencies are per unit of the
// lattice's scales, which must then be positive and finite along every axis longer than
// 1. Slice by slice, every z slice runs the chain alone (the spectra are the middle
// slice's) into one lattice the host owns.
bool RunFrequencyChain(const LibrarySession& session, DataSet* lattice, const ChainSettings& settings,
                       const SpectrumTargets& spectra, const std::string& subject, OwnedSet* result,
                       StepTimes* times, std::string* error);

// Runs one module and checks that it answered with a set of `typeId`; else a message
// "<subject>: <Module> refused its input".
bool RunStep(const LibrarySession& session, ModuleId module, SetupBlock* setup, DataSet* input, int32_t typeId,
             const std::string& subject, OwnedSet* output, std::string* error);

// The layers of a mask, "1,2,3".
std::string DescribeLayers(uint32_t mask);

}  // namespace cli
