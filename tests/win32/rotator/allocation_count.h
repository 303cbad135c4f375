#pragma once

// The number of blocks from operator new not yet given back, over the
// whole test program (allocation_count.cpp replaces the global operators):
// a leak shows as a count that does not come back.
long long LiveAllocations();
