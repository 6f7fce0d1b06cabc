#include "frame/entry_points.h"

// Not built yet: refuses every input, as the contract does for a refused input.
DataSet* VX_CALL LatticeSaver_MAIN_MODULE_FUNC(SetupBlock*, DataSet*, void*) noexcept { return nullptr; }
