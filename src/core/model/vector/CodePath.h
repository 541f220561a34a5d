#pragma once
// Which code computes a step. All of them compute the same values bit for bit:
// - Plain: the scalar code on the baseline instructions; the exponential's fused
//   multiply-adds are the library's fma, slow where the processor has no FMA.
// - PlainFused: the same scalar code with those fused multiply-adds as instructions.
// - Vector: the four chambers in the lanes of AVX2 vectors and the model's laws as
//   straight-line code; needs AVX2 and FMA.
// Tests set the path to compare them.

enum class ModelCodePath { Plain, PlainFused, Vector };

// The path every model and chamber step takes from now on; by default the fastest the
// processor allows.
ModelCodePath CurrentModelCodePath();
// Sets the path, or the fastest below it where the processor lacks its instructions.
void SetModelCodePath(ModelCodePath path);
bool ProcessorHasVectorPath();
bool ProcessorHasFusedMultiplyAdd();
