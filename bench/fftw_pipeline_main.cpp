// The FFTW pipeline as a program of its own, the peer of the `vexlar run` process: one
// job from start to exit, planning from FFTW's wisdom as a user's program would.
//   vexlar_fftw_pipeline SIDE RADIUS IN.bmp OUT.bmp
#include <cstdio>
#include <cstdlib>

#include "fftw_pipeline.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: vexlar_fftw_pipeline SIDE RADIUS IN.bmp OUT.bmp\n");
    return 2;
  }
  FftwPipeline pipeline(std::atoi(argv[1]), std::atol(argv[2]));
  return pipeline.Run(argv[3], argv[4]) ? 0 : 1;
}
