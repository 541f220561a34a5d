#pragma once
// The largest single allocation the program has made since the last reset; linking
// LargestAllocation.cpp routes every operator new through the count.

#include <cstddef>

std::size_t LargestAllocation();
void ResetLargestAllocation();
