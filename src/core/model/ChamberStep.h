#pragma once
// The fourth-order Runge-Kutta step of the chambers' membrane patches, for one chamber
// or for four side by side in the lanes of a vector (the same operations bit for bit).

#include "CCirculationModel.h"
#include "CHeartChamber.h"

#include <array>

// Steps the four chambers given, in their order for the cycle-start work; independent of
// one another, they are integrated together.
void StepChambers(const std::array<CHeartChamber*, 4>& chambers);

// The model's step, then its chambers' (given in the run's order), as the model's Step
// and StepChambers in turn compute them. On the vector paths the model's four stages run
// between the chambers' four, whose work is independent of theirs: the model takes what
// it reads of the chambers when its step begins.
void StepModelAndChambers(CCirculationModel& model, const std::array<CHeartChamber*, 4>& chambers);
