#include "frame/entry_points.h"

// Not built yet: refuses every input, as the contract does for a refused input.
DataSet* VX_CALL LatticeLoader_MAIN_MODULE_FUNC(SetupBlock*, DataSet*, void*) noexcept { return nullptr; }
