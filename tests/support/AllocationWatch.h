#pragma once
// Every operator new of a test program that links AllocationWatch.cpp is counted and its
// size noted, so tests can prove a piece of code allocates nothing or nothing large.

#include <cstddef>

long AllocationCount();
std::size_t LargestAllocation();
void ResetLargestAllocation();
