#pragma once
// The vector step (ModelCodePath::Vector): the model's step as straight-line code for
// AVX2, the laws of CirculationLaws.h with independent divisions paired in one
// instruction and what stays fixed during a step taken once. Needs a processor with AVX2
// and FMA (ProcessorHasVectorPath).

#include <array>

class CCirculationModel;
class CHeartChamber;

namespace circulation {

// One step of the model alone, without the cycle-start work and the outflow valves
// (BeginStep, EndStep).
void VectorStep(CCirculationModel& m);

// The same step with the chambers' four-lane step, one stage of each in turn.
void VectorStepWithChambers(CCirculationModel& m, const std::array<CHeartChamber*, 4>& chambers);

} // namespace circulation
