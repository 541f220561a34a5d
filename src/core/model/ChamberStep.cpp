#include "ChamberStep.h"

#include "ChamberStepLanes.h"

void CHeartChamber::Step() {
    CHeartChamber* self[1] = {this};
    StepChamberLanes<double>(self);
}

// All four chambers in the four lanes of one vector: on a processor with AVX2 one
// instruction each, elsewhere two. The clones compute the same operations bit for bit.
__attribute__((target_clones("avx2", "default"))) void
StepChambers(const std::array<CHeartChamber*, 4>& chambers) {
    StepChamberLanes<Vec4>(chambers.data());
}
