#include "pipeline/frequency_chain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "filtering/padding.h"
#include "library/host_lattice.h"
#include "library/host_sets.h"
#include "library/transform_sizes.h"
#include "pipeline/memory_budget.h"
#include "pipeline/painted_mask.h"
#include "spectrum/magnitude_data.h"

namespace cli {
namespace {

template <typename Settings>
bool ReadSettings(const SetupBlock* block, Settings* settings) {
  if (block == nullptr || block->data == nullptr || block->size != static_cast<int32_t>(sizeof(Settings)))
    return false;
  std::memcpy(settings, block->data, sizeof(Settings));
  return true;
}

FrequencyRecord RecordOf(const OwnedSet& frequency) {
  FrequencyRecord record;
  std::memcpy(&record, frequency.FirstRecord(), sizeof record);
  return record;
}

// The host fits the results into their types itself, so InverseTransform is asked for
// float layers whatever the type of the layers that went in (the bytes of a bitmap).
void AskForFloatResults(const OwnedSet& frequency) {
  FrequencyRecord record = RecordOf(frequency);
  for (int k = 0; k < VX_LAYER_SLOTS; ++k)
    if (record.origLayerTypes[k] != ELEM_NONE) record.origLayerTypes[k] = ELEM_F32;
  std::memcpy(frequency.FirstRecord(), &record, sizeof record);
}

// The spectrum pictures and data of one run, drawn on one scale when it is shared.
class SpectrumWriter {
 public:
  SpectrumWriter(const LibrarySession& session, const ChainSettings& settings, const SpectrumTargets& targets,
                 const std::vector<SpectrumPeak>& marks, StepTimes* times)
      : session_(session), settings_(settings), targets_(targets), times_(times) {
    view_.zoom = settings.spectrumZoom;
    for (const SpectrumPeak& peak : marks) view_.marks.emplace_back(peak.fx, peak.fy);
  }

  // The forward transform's output: its picture, its data, and the shared scale.
  bool Transformed(const FrequencyRecord& record, bool fresh, std::string* error) {
    if (targets_.observe && fresh) targets_.observe(record);
    const bool anyPicture = !targets_.transformed.empty() || !targets_.filtered.empty();
    if (!anyPicture && targets_.data.empty()) return true;
    times_->Start();
    // The log magnitudes are made once, for the shared scale and for the picture.
    LogMagnitudes magnitudes;
    const bool drawn = !targets_.transformed.empty() || (anyPicture && settings_.spectrumScaling.shared);
    if (drawn) {
      if (!MakeLogMagnitudes(record, &magnitudes, error)) {
        *error = (targets_.transformed.empty() ? targets_.filtered : targets_.transformed) +
                 ": no spectrum picture (" + *error + ")";
        return false;
      }
      if (settings_.spectrumScaling.linear) ToLinearMagnitudes(&magnitudes);
      if (settings_.spectrumScaling.shared) {
        range_ = SpectrumRange(magnitudes, settings_.spectrumScaling.clip);
        shared_ = true;
      }
    }
    const bool written = Picture(record, targets_.transformed, drawn ? &magnitudes : nullptr, error) &&
                         (targets_.data.empty() || WriteSpectrumData(session_, record, settings_.spectrumPart, targets_.data, error));
    times_->Stop("spectrum");
    return written;
  }

  // The data that goes into the inverse transform.
  bool Filtered(const FrequencyRecord& record, std::string* error) {
    if (targets_.filtered.empty()) return true;
    times_->Start();
    const bool written = Picture(record, targets_.filtered, nullptr, error);
    times_->Stop("spectrum");
    return written;
  }

 private:
  bool Picture(const FrequencyRecord& record, const std::string& path, const LogMagnitudes* known,
               std::string* error) const {
    if (path.empty()) return true;
    return WriteSpectrum(session_, record, settings_.spectrumStyle, shared_ ? &range_ : nullptr,
                         settings_.spectrumScaling, known, view_, path, error);
  }

  const LibrarySession& session_;
  const ChainSettings& settings_;
  const SpectrumTargets& targets_;
  StepTimes* times_;
  SpectrumView view_;
  DisplayRange range_;
  bool shared_ = false;
};

// Weighs `frequency` by the host's gain: in place, when the set is the chain's own (the
// previous module's output), which no one reads again and whose weighed copy would touch
// as much fresh memory again; from `source`, a kept transform, when there is one.
bool ApplyHostGain(const LibrarySession& session, const ChainSettings& settings, const SpectrumTargets& spectra,
                   const std::string& subject, const OwnedSet& frequency, const OwnedSet* source, StepTimes* times,
                   std::string* error) {
  times->Start();
  const FrequencyRecord record = RecordOf(frequency);
  FrequencyGrid grid;
  if (!grid.Build(record)) {
    *error = subject + ": the frequency data's kind or grid is not one a forward transform makes";
    return false;
  }
  const GainField field(grid, settings.gain);
  std::vector<float> plane;
  const FrequencyRecord kept = source != nullptr ? RecordOf(*source) : record;
  ApplyGain(field, record, spectra.gain.empty() ? nullptr : &plane, source != nullptr ? &kept : nullptr);
  times->Stop("gain");
  return spectra.gain.empty() || WriteGainPicture(session, record, plane, spectra.gain, error);
}

int TransformedLayerCount(const LatticeRecord& lattice, uint32_t layerMask) {
  int count = 0;
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer)
    if (lattice.layers[layer] != nullptr && (layerMask & (1u << layer)) != 0) ++count;
  return count;
}

void SizesOf(const LatticeRecord& lattice, int64_t from[3]) {
  int16_t sizes[3];
  std::memcpy(sizes, lattice.sizes, sizeof sizes);
  for (int axis = 0; axis < 3; ++axis) from[axis] = sizes[axis];
}

PaddingPlan PlanFor(const LatticeRecord& lattice, const ForwardSetup& forward, const ChainSettings& settings) {
  int64_t from[3];
  SizesOf(lattice, from);
  double reach[3];
  GainReach(settings.gain, reach);
  return PlanPadding(forward.kind, from, settings.pad, reach);
}

// Whether the host pads the lattice itself: its mode asks for it and the grid is larger.
bool HostPads(const LatticeRecord& lattice, const PaddingPlan& plan, PadMode pad) {
  int64_t from[3];
  SizesOf(lattice, from);
  bool grows = false;
  for (int axis = 0; axis < 3; ++axis) grows = grows || plan.grid[axis] != from[axis];
  return pad != PadMode::Zero && grows;
}

// The lattice padded by the host to the plan's grid when it pads; an empty set when the
// forward transform's own zeros will do.
bool PadForTransform(const LatticeRecord& lattice, const ForwardSetup& forward, const ChainSettings& settings,
                     const PaddingPlan& plan, const std::string& subject, const StepTimes& times, OwnedSet* padded,
                     std::string* error) {
  int64_t from[3];
  SizesOf(lattice, from);
  const JobSeconds job{times.Elapsed(), times.expectedLater()};
  const std::string note =
      PaddingNote(forward.kind, from, plan.grid, TransformedLayerCount(lattice, forward.layerMask), job);
  if (!note.empty() && settings.paddingNotes) std::fprintf(stderr, "vexlar: %s: %s\n", subject.c_str(), note.c_str());
  if (plan.shortened && settings.paddingNotes)
    std::fprintf(stderr,
                 "vexlar: %s: note: the largest grid leaves the filter a margin of only %lld x %lld x %lld "
                 "samples; the far edges may show through\n",
                 subject.c_str(), static_cast<long long>(plan.margin[0]), static_cast<long long>(plan.margin[1]),
                 static_cast<long long>(plan.margin[2]));
  if (!HostPads(lattice, plan, settings.pad)) return true;
  *padded = PadLattice(lattice, plan.grid, settings.pad);
  if (*padded) return true;
  *error = subject + ": a layer has an element type the host cannot pad";
  return false;
}

// The gain's spacing from the lattice's scales, for a band in physical units.
bool TakeSpacing(const LatticeRecord& lattice, const std::string& subject, GainSettings* gain, std::string* error) {
  int16_t sizes[3];
  float scales[3];
  std::memcpy(sizes, lattice.sizes, sizeof sizes);
  std::memcpy(scales, lattice.scales, sizeof scales);
  for (int axis = 0; axis < 3; ++axis) {
    if (sizes[axis] <= 1) continue;
    if (!std::isfinite(scales[axis]) || scales[axis] <= 0.0f) {
      *error = subject + ": --units physical needs the spacing of every axis, and axis " + std::to_string(axis + 1) +
               " has none";
      return false;
    }
    gain->spacing[axis] = scales[axis];
  }
  return true;
}

int64_t Elements(const int16_t sizes[3]) {
  return static_cast<int64_t>(sizes[0]) * static_cast<int64_t>(sizes[1]) * static_cast<int64_t>(sizes[2]);
}

// What a module is expected to allocate for `input`: a transform's output and working
// arrays, or a converter's copy; 0 when the input is not one the host describes.
uint64_t StepNeed(ModuleId module, const SetupBlock* setup, const DataSet* input) {
  if (input == nullptr || input->itemCount < 1 || input->items == nullptr || input->items[0].record == nullptr)
    return 0;
  const DataItem& item = input->items[0];
  if (item.typeId == DATA_LATTICE) {
    LatticeRecord lattice;
    std::memcpy(&lattice, item.record, sizeof lattice);
    int16_t sizes[3];
    std::memcpy(sizes, lattice.sizes, sizeof sizes);
    ForwardSetup forward;
    if (module == ModuleId::Forward && ReadForwardSetup(setup, &forward)) {
      double grid = 1.0;
      for (int axis = 0; axis < 3; ++axis) grid *= static_cast<double>(PaddedSize(forward.kind, sizes[axis]));
      return EstimateTransformStep(grid, TransformedLayerCount(lattice, forward.layerMask));
    }
    // A converter's 16-bit voxels, or a saver's rows.
    return static_cast<uint64_t>(Elements(sizes)) * 2;
  }
  if (item.typeId == DATA_FREQUENCY) {
    FrequencyRecord frequency;
    std::memcpy(&frequency, item.record, sizeof frequency);
    int16_t sizes[3];
    std::memcpy(sizes, frequency.sizes, sizeof sizes);
    int layers = 0;
    for (int k = 0; k < VX_LAYER_SLOTS; ++k) layers += frequency.coefs[k] != nullptr ? 1 : 0;
    return EstimateTransformStep(static_cast<double>(Elements(sizes)), layers);
  }
  if (item.typeId == DATA_VOLUME) {
    VolumeRecord volume;
    std::memcpy(&volume, item.record, sizeof volume);
    int16_t sizes[3];
    std::memcpy(sizes, volume.sizes, sizeof sizes);
    return static_cast<uint64_t>(Elements(sizes)) * 4;  // a float layer
  }
  return 0;
}

bool CropToInput(const LatticeRecord& input, OwnedSet* restored) {
  LatticeRecord record;
  std::memcpy(&record, restored->FirstRecord(), sizeof record);
  int16_t sizes[3];
  std::memcpy(sizes, input.sizes, sizeof sizes);
  OwnedSet cropped = CropLattice(record, sizes);
  if (!cropped) return false;
  *restored = std::move(cropped);
  return true;
}

// Every z slice of `input` through the chain as a 2-D lattice of its own (its layers
// point into the input's), the results copied into one lattice of float layers.
bool RunSliceBySlice(const LibrarySession& session, const LatticeRecord& input, uint32_t layerMask,
                     const ChainSettings& settings, const SpectrumTargets& spectra, const std::string& subject,
                     OwnedSet* result, StepTimes* times, std::string* error) {
  int16_t sizes[3];
  std::memcpy(sizes, input.sizes, sizeof sizes);
  void* layers[VX_LAYER_SLOTS];
  int16_t types[VX_LAYER_SLOTS];
  std::memcpy(layers, input.layers, sizeof layers);
  std::memcpy(types, input.layerTypes, sizeof types);
  const size_t sliceCount = static_cast<size_t>(sizes[0]) * static_cast<size_t>(sizes[1]);
  auto whole = std::make_unique<HostSet>(DATA_LATTICE, &input, sizeof input);
  void* results[VX_LAYER_SLOTS] = {};
  int16_t resultTypes[VX_LAYER_SLOTS] = {ELEM_NONE, ELEM_NONE, ELEM_NONE, ELEM_NONE};
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    if (layers[k] == nullptr || (layerMask & (1u << k)) == 0) continue;
    if (ElementBytes(types[k]) == 0) {
      *error = subject + ": a layer has an element type the host cannot slice";
      return false;
    }
    results[k] = whole->AddBuffer(sliceCount * static_cast<size_t>(sizes[2]) * sizeof(float));
    resultTypes[k] = ELEM_F32;
  }
  ChainSettings sliceSettings = settings;
  sliceSettings.perSlice = false;
  sliceSettings.forwardCache = nullptr;  // every slice holds other samples
  const SpectrumTargets noSpectra;
  const int64_t sliceSizes[3] = {sizes[0], sizes[1], 1};
  times->Start();
  for (int16_t z = 0; z < sizes[2]; ++z) {
    LatticeRecord slice;
    std::memcpy(&slice, &input, sizeof slice);
    const int16_t planeSizes[3] = {sizes[0], sizes[1], 1};
    std::memcpy(slice.sizes, planeSizes, sizeof planeSizes);
    void* sliceLayers[VX_LAYER_SLOTS] = {};
    for (int k = 0; k < VX_LAYER_SLOTS; ++k)
      if (layers[k] != nullptr)
        sliceLayers[k] = static_cast<unsigned char*>(layers[k]) + sliceCount * static_cast<size_t>(z) * ElementBytes(types[k]);
    std::memcpy(slice.layers, sliceLayers, sizeof sliceLayers);
    DataItem item{};
    DataSet set{};
    MakeOneItemSet(DATA_LATTICE, &slice, sizeof slice, &item, &set);
    sliceSettings.paddingNotes = settings.paddingNotes && z == 0;
    OwnedSet restored;
    StepTimes sliceTimes;
    const std::string sliceName = subject + ": slice " + std::to_string(z + 1);
    if (!RunFrequencyChain(session, &set, sliceSettings, z == sizes[2] / 2 ? spectra : noSpectra, sliceName, &restored,
                           &sliceTimes, error))
      return false;
    for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
      if (results[k] == nullptr) continue;
      if (!TakeFloatLayer(restored, k, sliceSizes, static_cast<float*>(results[k]) + sliceCount * static_cast<size_t>(z),
                          error)) {
        *error = sliceName + ": " + *error;
        return false;
      }
    }
  }
  times->Stop("slices");
  LatticeRecord record;
  std::memcpy(&record, &input, sizeof record);
  std::memcpy(record.layers, results, sizeof results);
  std::memcpy(record.layerTypes, resultTypes, sizeof resultTypes);
  std::memcpy(whole->record(), &record, sizeof record);
  *result = HostSet::Own(std::move(whole));
  return true;
}

// With --despike or --mark-peaks, the peaks of the input; with --despike, the settings with
// a notch for each (`own`, which the returned reference then names).
const ChainSettings& FoundPeaks(const LibrarySession& session, const LatticeRecord& input, uint32_t layerMask,
                                const ChainSettings& given, const std::string& subject,
                                std::vector<SpectrumPeak>* peaks, ChainSettings* own, std::string* error) {
  if (!given.despike && !given.markPeaks) return given;
  GreyPlane grey;
  if (!GreyOfLattice(input, layerMask, &grey)) {
    *error = subject + ": --despike and --mark-peaks search a picture, not a stack";
    return given;
  }
  if (!FindPeaks(session, grey, given.peakSearch, peaks, error)) {
    *error = subject + ": " + *error;
    return given;
  }
  error->clear();
  if (!given.despike) return given;
  *own = given;
  std::string used;
  for (const SpectrumPeak& peak : *peaks) {
    const NotchMask notch = DespikeNotch(peak, grey.width, grey.height);
    own->gain.notches.push_back(notch);
    used += " " + NotchOption(notch);
  }
  if (given.notchReport != nullptr) {
    if (peaks->empty())
      std::fprintf(given.notchReport, "%s: despike: no peak %.4g dB above the background\n", subject.c_str(),
                   given.peakSearch.threshold);
    else
      std::fprintf(given.notchReport, "%s: despike:%s\n", subject.c_str(), used.c_str());
  }
  return *own;
}

// True, with the message, when the caller asked the chain to stop.
bool Stopped(const ChainSettings& settings, const std::string& subject, std::string* error) {
  if (!settings.stopAsked || !settings.stopAsked()) return false;
  *error = subject + ": " + kStoppedMessage;
  return true;
}

// The padding and the forward transform, its output asked for float results.
bool Transform(const LibrarySession& session, DataSet* lattice, const LatticeRecord& input, const ForwardSetup& forward,
               const ChainSettings& settings, const PaddingPlan& plan, const std::string& subject, OwnedSet* frequency,
               StepTimes* times, std::string* error) {
  OwnedSet padded;
  times->Start();
  if (!PadForTransform(input, forward, settings, plan, subject, *times, &padded, error)) return false;
  if (padded) times->Stop("pad");
  if (Stopped(settings, subject, error)) return false;
  times->Start();
  if (!RunStep(session, ModuleId::Forward, settings.forward, padded ? padded.get() : lattice, DATA_FREQUENCY, subject,
               frequency, error))
    return false;
  times->Stop("forward");
  AskForFloatResults(*frequency);
  return true;
}

}  // namespace

HostChainSetup::HostChainSetup(uint32_t layerMask, int32_t kind, const FilterRequest& request) {
  forward.settings.layerMask = layerMask;
  forward.settings.kind = kind;
  settings.forward = &forward.block;
  settings.pad = request.EffectivePad();
  settings.physicalUnits = request.physicalUnits;
  settings.perSlice = request.perSlice;
  settings.gain.shape = request.shape;
  settings.gain.stripes = request.stripes;
  settings.gain.notches = request.notches;
  if (!request.hasBand) return;
  // The Filter module's block is filled for every band, as the dialog's starting point.
  const Band band = FilterUnits(request.band, kind);
  filter.settings.low = band.low;
  filter.settings.high = band.high;
  // A band in the module's own units runs the module, which compares radii by its own
  // rule. Every other band is the host's gain: a hard one then keeps exactly the
  // frequencies of the closed interval on the grid that is transformed, which no choice
  // of the module's integer bounds gives on every grid.
  if (request.band.form == BandForm::Units && !request.shape.smooth()) {
    settings.filter = &filter.block;
    return;
  }
  settings.gain.hasBand = true;
  settings.gain.band = BandFractions(request.band, kind);
}

bool ForwardCache::Key::operator==(const Key& other) const {
  return kind == other.kind && layerMask == other.layerMask && pad == other.pad && grid[0] == other.grid[0] &&
         grid[1] == other.grid[1] && grid[2] == other.grid[2];
}

bool ReadForwardSetup(const SetupBlock* block, ForwardSetup* setup) { return ReadSettings(block, setup); }
bool ReadFilterSetup(const SetupBlock* block, FilterSetup* setup) { return ReadSettings(block, setup); }

bool RunStep(const LibrarySession& session, ModuleId module, SetupBlock* setup, DataSet* input, int32_t typeId,
             const std::string& subject, OwnedSet* output, std::string* error) {
  *output = session.Run(module, setup, input);
  if (!*output) {
    // The host checked every input before it reached a module; what is left for the
    // module to refuse is, almost always, memory it could not allocate.
    const uint64_t need = StepNeed(module, setup, input);
    *error = subject + ": " + ModuleName(module) + " refused its input" +
             (need > 0 ? ", which the host had checked: it most likely ran out of memory (the step needs about " +
                             DescribeBytes(need) + ")"
                       : std::string());
    return false;
  }
  if (output->FirstTypeId() != typeId) {
    *error = subject + ": " + ModuleName(module) + " returned " + DataTypeName(output->FirstTypeId()) + " data, not " +
             DataTypeName(typeId) + " data";
    output->Reset();
    return false;
  }
  return true;
}

bool RunFrequencyChain(const LibrarySession& session, DataSet* lattice, const ChainSettings& given,
                       const SpectrumTargets& spectra, const std::string& subject, OwnedSet* result,
                       StepTimes* times, std::string* error) {
  error->clear();
  ChainSettings own;
  ForwardSetup forward;
  if (lattice == nullptr || lattice->itemCount < 1 || lattice->items[0].typeId != DATA_LATTICE ||
      !ReadForwardSetup(given.forward, &forward)) {
    *error = subject + ": the chain needs a lattice and a ForwardTransform settings block";
    return false;
  }
  LatticeRecord input;
  std::memcpy(&input, lattice->items[0].record, sizeof input);
  if (given.perSlice && input.sizes[2] > 1)
    return RunSliceBySlice(session, input, forward.layerMask, given, spectra, subject, result, times, error);
  if (given.physicalUnits) {
    ChainSettings physical = given;
    physical.physicalUnits = false;
    if (!TakeSpacing(input, subject, &physical.gain, error)) return false;
    return RunFrequencyChain(session, lattice, physical, spectra, subject, result, times, error);
  }
  if (Stopped(given, subject, error)) return false;
  std::vector<SpectrumPeak> peaks;
  const ChainSettings& settings = FoundPeaks(session, input, forward.layerMask, given, subject, &peaks, &own, error);
  if (!error->empty() || Stopped(settings, subject, error)) return false;
  const PaddingPlan plan = PlanFor(input, forward, settings);
  ForwardCache::Key key;
  key.kind = forward.kind;
  key.layerMask = forward.layerMask;
  if (HostPads(input, plan, settings.pad)) {
    key.pad = settings.pad;
    std::memcpy(key.grid, plan.grid, sizeof key.grid);
  }
  ForwardCache* cache = settings.forwardCache;
  const bool reused = cache != nullptr && cache->spectrum && cache->key == key;
  OwnedSet frequency;  // the chain's own latest frequency set; empty while the cache's is the latest
  if (!reused && !Transform(session, lattice, input, forward, settings, plan, subject, &frequency, times, error))
    return false;
  if (cache != nullptr && !reused) {
    cache->key = key;
    cache->spectrum = std::move(frequency);
    cache->weighed.Reset();
  }
  bool keptWeighed = false;  // the cache's weighed set is the latest
  const auto latest = [&]() -> const OwnedSet& {
    return frequency ? frequency : keptWeighed ? cache->weighed : cache->spectrum;
  };
  SpectrumWriter spectrumWriter(session, settings, spectra, settings.markPeaks ? peaks : std::vector<SpectrumPeak>(),
                                times);
  if (!spectrumWriter.Transformed(RecordOf(latest()), !reused, error)) return false;

  if (settings.filter != nullptr) {
    OwnedSet filtered;
    if (Stopped(settings, subject, error)) return false;
    times->Start();
    if (!RunStep(session, ModuleId::Filter, settings.filter, latest().get(), DATA_FREQUENCY, subject, &filtered, error))
      return false;
    times->Stop("filter");
    frequency = std::move(filtered);
  }
  // A painted mask is read against the spectrum of this job's grid.
  ChainSettings masked;
  const ChainSettings* gained = &settings;
  if (!settings.mask.empty()) {
    masked = settings;
    bool painted = false;
    if (!ReadSpectrumMask(session, settings.mask, RecordOf(latest()), settings.spectrumStyle, settings.spectrumScaling,
                          subject, &masked.gain.mask, &painted, error))
      return false;
    if (settings.notchReport != nullptr)
      std::fprintf(settings.notchReport, "%s: mask %s read as %s\n", subject.c_str(), settings.mask.c_str(),
                   painted ? "spots painted on its spectrum picture" : "gains");
    gained = &masked;
  }
  if (!gained->gain.empty()) {
    // The gain weighs the chain's own set in place, and the kept forward transform into
    // the cache's weighed set.
    const bool fromKept = !frequency;
    if (fromKept && !cache->weighed) cache->weighed = CopyOfFrequencySet(RecordOf(cache->spectrum));
    keptWeighed = fromKept;
    if (Stopped(settings, subject, error) ||
        !ApplyHostGain(session, *gained, spectra, subject, fromKept ? cache->weighed : frequency,
                       fromKept ? &cache->spectrum : nullptr, times, error))
      return false;
  }
  if (!spectrumWriter.Filtered(RecordOf(latest()), error)) return false;

  if (Stopped(settings, subject, error)) return false;
  times->Start();
  if (!RunStep(session, ModuleId::Inverse, nullptr, latest().get(), DATA_LATTICE, subject, result, error)) return false;
  times->Stop("inverse");
  frequency.Reset();
  LatticeRecord restored;
  std::memcpy(&restored, result->FirstRecord(), sizeof restored);
  if (std::memcmp(restored.sizes, input.sizes, sizeof input.sizes) == 0) return true;
  times->Start();
  if (!CropToInput(input, result)) {
    *error = subject + ": InverseTransform returned a layer the host cannot crop";
    return false;
  }
  times->Stop("crop");
  return true;
}

std::string DescribeLayers(uint32_t mask) {
  std::string text;
  for (int layer = 0; layer < 4; ++layer) {
    if ((mask & (1u << layer)) == 0) continue;
    if (!text.empty()) text += ",";
    text += std::to_string(layer + 1);
  }
  return text.empty() ? "none" : text;
}

}  // namespace cli
