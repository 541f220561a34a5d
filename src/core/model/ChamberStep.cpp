#include "ChamberStep.h"

#include "vector/ChamberStepLanes.h"
#include "vector/CodePath.h"

namespace {

// The plain step, compiled twice: for the baseline instructions, where the exponential's
// fused multiply-adds are calls of the library's fma, and for FMA, where they are single
// instructions. Both give the same bits.
void StepChamberPlain(CHeartChamber* chamber) {
    StepChamberLanes<double>(&chamber);
}

[[gnu::target("fma")]] void StepChamberPlainFused(CHeartChamber* chamber) {
    StepChamberLanes<double>(&chamber);
}

// The four chambers in the lanes of one AVX2 vector, one instruction per vector
// operation. Only the exponential fuses a multiply and an add, where it asks for it
// (MulAdd); every other operation is exactly that of the plain one-chamber step.
[[gnu::target("avx2,fma")]] void StepChambersAvx2(const std::array<CHeartChamber*, 4>& chambers) {
    StepChamberLanes<Vec4>(chambers.data());
}

} // namespace

void CHeartChamber::Step() {
    if (CurrentModelCodePath() == ModelCodePath::Plain) {
        StepChamberPlain(this);
    } else {
        StepChamberPlainFused(this);
    }
}

void StepChambers(const std::array<CHeartChamber*, 4>& chambers) {
    if (CurrentModelCodePath() == ModelCodePath::Vector) {
        StepChambersAvx2(chambers);
    } else {
        for (CHeartChamber* chamber : chambers) {
            chamber->Step();
        }
    }
}
