/* Vexlar, a plug-in module library of fast discrete transforms: everything a host needs,
   in C or C++. The records, sets and setup blocks are the wire format the host and the
   modules share; every output set goes back to the FREE_DATA of the module that made it.

   records.h       data sets, items and the lattice, volume and frequency records: the
                   sample order, the element types, the coefficient layouts, ownership
   setup_blocks.h  the settings of each module and who frees them
   registry.h      the module list that Get_Modules returns
   entry_points.h  the 44 exported functions, their types and their contract
   platform.h      calling convention, linkage, layout checks

   A chain of modules, e.g. LatticeLoader -> ForwardTransform -> Filter ->
   InverseTransform -> LatticeSaver: each main function takes the previous module's
   output set as its input, and each output set goes back to its own module's FREE_DATA
   once the next module has run. The modules' data: LatticeLoader makes a picture
   lattice of three unsigned 8-bit layers (blue, green, red) from a BMP file;
   ForwardTransform makes frequency data of the chosen layers; Filter keeps or clears a
   band of radii; InverseTransform rebuilds the lattice, each layer in its original
   element type and size (integers truncated toward zero and saturated, not-a-number as
   0); LatticeSaver writes a picture lattice as a 24-bit BMP; Volume2Lattice and
   Lattice2Volume turn a volume into a scalar lattice (imageFlag 0) of one signed
   16-bit layer (layer 0) and back; Lattice2Volume takes no other lattice, nor one with
   an axis of size 1. */
#ifndef VEXLAR_VEXLAR_H
#define VEXLAR_VEXLAR_H

#include "vexlar/entry_points.h"
#include "vexlar/platform.h"
#include "vexlar/records.h"
#include "vexlar/registry.h"
#include "vexlar/setup_blocks.h"

#endif
