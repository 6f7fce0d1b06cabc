/*
 * Opens a module's own settings dialog through its module entry and puts the answer into words.
 * AskSetup gives the returned block to an OwnedSetupBlock together with the module's freeSetup, so
 * the block is released by the library that made it. DescribeSetupBlock reads such a block back
 * and prints it with the command-line options that would ask for the same.
 */
#include "cli/setup_dialogs.h"

#include <cstring>

#include "cli/options.h"
#include "filtering/band_units.h"
#include "library/transform_sizes.h"
#include "pipeline/frequency_chain.h"

namespace cli {

bool DialogsAvailable() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

bool AskSetup(const LibrarySession& session, ModuleId module, SetupBlock* previous,
              std::unique_ptr<OwnedSetupBlock>* block, std::string* error) {
  const ModuleEntry& entry = session.Module(module);
  SetupBlock* answer = entry.setup(previous);
  if (answer == nullptr) {
    *error = std::string(entry.name) + ": the setup returned no settings (cancelled, or the module has none)";
    return false;
  }
  *block = std::make_unique<OwnedSetupBlock>(answer, entry.freeSetup);
  return true;
}

std::string DescribeSetupBlock(ModuleId module, const SetupBlock* block) {
  const int32_t size = block->size;
  const std::string layout = "a block of " + std::to_string(size) + " bytes";
  switch (module) {
    case ModuleId::Forward: {
      ForwardSetup setup;
      if (!ReadForwardSetup(block, &setup)) return layout + ", not ForwardTransform settings";
      // The mask is printed whole, but only its low four bits are named as layers: 31 prints as 31
      // and lists the layers of 15.
      return "layerMask " + std::to_string(setup.layerMask) + ", kind " + std::to_string(setup.kind) +
             ": --transform " + TransformName(setup.kind) + " --layers " + DescribeLayers(setup.layerMask & 15);
    }
    case ModuleId::Filter: {
      FilterSetup setup;
      if (!ReadFilterSetup(block, &setup)) return layout + ", not Filter settings";
      return "low " + std::to_string(setup.low) + ", high " + std::to_string(setup.high) + ": --band " +
             std::to_string(setup.low) + ":" + std::to_string(setup.high) + " (" +
             DescribeBand({setup.low, setup.high}) + ")";
    }
    case ModuleId::Loader:
    case ModuleId::Saver: {
      if (block->data == nullptr || size != static_cast<int32_t>(sizeof(FilePathSetup)))
        return layout + ", not a file path";
      // One byte longer than the stored data and zeroed, so the text still ends when a path fills
      // the whole field.
      char path[sizeof(FilePathSetup) + 1] = {};
      std::memcpy(path, block->data, sizeof(FilePathSetup));
      return std::string("path ") + path;
    }
    default: return layout;
  }
}

}  // namespace cli
