// The modules' own setup dialogs (Windows): `vexlar setup MODULE` and `run --ask`.
#pragma once

#include <memory>
#include <string>

#include "library/library_session.h"

namespace cli {

// Whether this build shows the library's dialogs.
bool DialogsAvailable();

// Runs the module's SETUP_FUNC with `previous` (may be null) to pre-fill it. False with
// a message when the module answers null (cancelled, or a module without settings).
bool AskSetup(const LibrarySession& session, ModuleId module, SetupBlock* previous,
              std::unique_ptr<OwnedSetupBlock>* block, std::string* error);

// One line describing a block as the module stores it, with the matching options,
// e.g. "layerMask 15 kind 0: --transform fft --layers 1,2,3,4".
std::string DescribeSetupBlock(ModuleId module, const SetupBlock* block);

}  // namespace cli
