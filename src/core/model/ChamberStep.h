#pragma once
// The fourth-order Runge-Kutta step of the chambers' membrane patches, for one chamber
// or for four side by side in the lanes of a vector (the same operations bit for bit).

#include "CCirculationModel.h"
#include "CHeartChamber.h"

#include <array>

// Steps the four chambers given, in their order for the cycle-start work; independent of
// one another, they are integrated together.
void StepChambers(const std::array<CHeartChamber*, 4>& chambers);
