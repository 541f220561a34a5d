#include "ChamberStep.h"

#include "ChamberStepLanes.h"
#include "CodePath.h"

void CHeartChamber::Step() {
    CHeartChamber* self[1] = {this};
    StepChamberLanes<double>(self);
}

namespace {

// The four chambers in the lanes of one AVX2 vector, one instruction per vector
// operation; no fused multiply-add is enabled, so every lane computes exactly the
// operations of the plain one-chamber step.
[[gnu::target("avx2")]] void StepChambersAvx2(const std::array<CHeartChamber*, 4>& chambers) {
    StepChamberLanes<Vec4>(chambers.data());
}

} // namespace

void StepChambers(const std::array<CHeartChamber*, 4>& chambers) {
    if (CurrentModelCodePath() == ModelCodePath::Vector) {
        StepChambersAvx2(chambers);
    } else {
        for (CHeartChamber* chamber : chambers) {
            chamber->Step();
        }
    }
}
