// Counts the C runtime allocations of a codec test program: malloc, calloc, realloc and free are wrapped at
// link time (-Wl,--wrap), so the blocks of libpng, libjpeg and zlib are seen as well as ours, and the n-th
// allocation can be made to fail to walk the libraries' out-of-memory paths.
#pragma once

#include <cstddef>

namespace malloc_count {

// Starts tracking the blocks allocated from now on; the failAt-th allocation (counted from 1) fails, -1 none.
void Arm(long failAt = -1);
// Stops tracking new blocks and failing; blocks already tracked are still taken off when freed.
void Disarm();
// Tracked blocks not yet freed.
long Live();
// Allocations asked for since the last Arm, failed ones included.
long Allocations();
// True when more blocks were live at once than the tracker holds, so Live cannot be trusted.
bool Overflowed();

} // namespace malloc_count
