// FFTW doing the job of one transform call on every layer of a lattice, as well as a
// user of FFTW would do it: single precision, FFTW_MEASURE plans made here (outside any
// timing), the same conversions and normalisation as the module, the output arrays of
// every call allocated fresh when a module's are, from the heap the library's outputs
// come from. The peers of the kinds:
//   real FFT     r2c; inverse: the stored half spectrum copied (c2r destroys its input), c2r
//   complex FFT  in-place complex DFT of the converted samples; inverse: out of place
//   DCT          REDFT10 / REDFT01 with the orthonormal weights
//   block DCT    8-point REDFT10 / REDFT01 along every axis of each block, one plan
//                for a row of blocks that stays in cache, weights applied there
//   Hartley      the true multi-dimensional transform: r2c, then Re - Im of each
//                value, mirrored values for the half that r2c leaves out
// Wisdom is read from and written to the file VEXLAR_FFTW_WISDOM names, if any, so
// that repeated runs skip the measuring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PeerConfig {
  int32_t kind;        // TRANSFORM_FFT ... TRANSFORM_FHT
  bool forward;
  int sizes[3];        // axis 0 fastest; axes of size 1 last
  int16_t sampleType;  // element type of the lattice: ELEM_U8, ELEM_S16 or ELEM_F32
  // Module call: fresh outputs, and the inverse scales and converts to sampleType.
  // Otherwise (a kernel procedure): outputs reused, the inverse leaves floats unscaled
  // (the DCTs orthonormal) as the procedures do.
  bool moduleCall;
};

class FftwPeer {
 public:
  // `samples` are the lattice's layers; an inverse peer transforms them forward once
  // here to have stored coefficients to start from.
  FftwPeer(const PeerConfig& config, const std::vector<const void*>& samples);
  ~FftwPeer();
  FftwPeer(const FftwPeer&) = delete;
  FftwPeer& operator=(const FftwPeer&) = delete;

  // One call on every layer.
  void Run();
  // Frees what the last call allocated (module calls), to be done outside the timing;
  // every Run of a module call is followed by this.
  void ReleaseOutputs();
  // Layer k's result of the last call, in FFTW's layout (r2c: n0/2 + 1 values per row).
  const void* Output(size_t k) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
