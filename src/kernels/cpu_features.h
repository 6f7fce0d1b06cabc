// What the processor the library runs on offers beyond the build's SSE2 floor.
#pragma once

// True when the processor and the operating system support AVX2 code.
bool CpuHasAvx2();
