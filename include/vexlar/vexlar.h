/* Vexlar, a plug-in module library of fast discrete transforms: everything a host needs,
   in C or C++. The records, sets and setup blocks are the wire format the host and the
   modules share; every output set goes back to the FREE_DATA of the module that made it. */
#ifndef VEXLAR_VEXLAR_H
#define VEXLAR_VEXLAR_H

#include "vexlar/entry_points.h"
#include "vexlar/platform.h"
#include "vexlar/records.h"
#include "vexlar/registry.h"
#include "vexlar/setup_blocks.h"

#endif
