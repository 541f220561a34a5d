#include "ChamberStep.h"

#include "ChamberStepLanes.h"

void CHeartChamber::Step() {
    CHeartChamber* self[1] = {this};
    StepChamberLanes<double>(self);
}

namespace {

// The same four-lane step compiled twice: with AVX2 one instruction per vector
// operation, for any x86-64 two. No fused multiply-add is enabled in either, so both
// compute the same operations bit for bit.
[[gnu::target("avx2")]] void StepChambersAvx2(const std::array<CHeartChamber*, 4>& chambers) {
    StepChamberLanes<Vec4>(chambers.data());
}

void StepChambersBaseline(const std::array<CHeartChamber*, 4>& chambers) {
    StepChamberLanes<Vec4>(chambers.data());
}

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace

void StepChambers(const std::array<CHeartChamber*, 4>& chambers) {
    static const bool hasAvx2 = ProcessorHasAvx2();
    if (hasAvx2) {
        StepChambersAvx2(chambers);
    } else {
        StepChambersBaseline(chambers);
    }
}
