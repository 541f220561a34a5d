#pragma once
// Which code computes a step: the plain scalar code, or the vector code that computes
// the same values bit for bit, faster. The vector code needs AVX2; without it the plain
// code runs. Tests set the path to compare the two.

enum class ModelCodePath { Plain, Vector };

// The path every model and chamber step takes from now on; by default the fastest the
// processor allows.
ModelCodePath CurrentModelCodePath();
void SetModelCodePath(ModelCodePath path);
bool ProcessorHasVectorPath();
