// 8-point block DCT: every run of 8 samples along each transformed axis becomes its
// orthonormal DCT-II (to the precision of fixed single-precision constants), computed
// with a scaled flow graph; the inverse restores the samples. Transformed axes are the
// first `dims` of the grid and have lengths that are multiples of 8.
//
// A grid is worked through one row of blocks at a time: the grid rows that hold one row
// of 8 (x 8) blocks side by side along axis 0 are transformed along axis 0 as they are
// read into a compact scratch, along the other axes while they are in cache there, and
// (forward) along the last axis as they are written out. Each block sees the operations
// of an axis-by-axis walk, so the results are those of that walk.
#pragma once

#include <cstddef>
#include <cstdint>

// The rows of blocks of a grid of `sizes` with `dims` transformed axes.
class BlockDctRows {
 public:
  BlockDctRows(const int16_t sizes[3], int dims);

  // A grid row: its indices along axes 1 and 2, and its first element.
  struct Row {
    int y, z;
    size_t first;
  };

  int Count() const { return count_; }
  int RowsPerBlock() const { return rows_ * planes_; }
  int Length() const { return n0_; }
  int Dims() const { return dims_; }
  // Floats between planes of the grid.
  size_t PlaneFloats() const { return static_cast<size_t>(n0_) * n1_; }
  // Scratch floats for one row of blocks.
  size_t ScratchFloats() const { return static_cast<size_t>(n0_) * RowsPerBlock(); }
  // Grid row of scratch row j of row of blocks i.
  Row RowOf(int i, int j) const;

 private:
  int n0_, n1_, dims_, rows_, planes_;
  int blocksAcross_ = 0, count_ = 0;
};

// The stored real layer `source` of `type` and `origSizes` (zero beyond them) into the
// coefficients `out` of the grid, through `scratch` of rows.ScratchFloats().
void ForwardBlockDctLayer(const void* source, int16_t type, const int16_t origSizes[3], const BlockDctRows& rows,
                          float* out, float* scratch);

// Row of blocks i of the coefficients back to samples: scratch row j holds grid row
// rows.RowOf(i, j).
void InverseBlockDctRows(const float* coefficients, const BlockDctRows& rows, int i, float* scratch);
