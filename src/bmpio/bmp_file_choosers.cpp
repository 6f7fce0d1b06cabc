#include "frame/entry_points.h"

// Not built yet: behaves as a cancelled file dialog.
SetupBlock* VX_CALL LatticeLoader_SETUP_FUNC(SetupBlock*) noexcept { return nullptr; }
SetupBlock* VX_CALL LatticeSaver_SETUP_FUNC(SetupBlock*) noexcept { return nullptr; }
