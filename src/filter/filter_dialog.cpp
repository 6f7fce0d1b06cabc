#include "frame/entry_points.h"

// Not built yet: refuses every input, as the contract does for a refused input.
SetupBlock* VX_CALL Filter_SETUP_FUNC(SetupBlock*) noexcept { return nullptr; }
