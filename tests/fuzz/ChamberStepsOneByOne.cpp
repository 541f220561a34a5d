// clang 14 emits a function with target_clones only under its clone names, so callers
// in other files do not link. The fuzzer is built with clang and only needs the chambers
// to step, not to step fast: it steps them one after another instead.

#include "model/CHeartChamber.h"
#include "model/ChamberStep.h"

void StepChambers(const std::array<CHeartChamber*, 4>& chambers) {
    for (CHeartChamber* chamber : chambers) {
        chamber->Step();
    }
}
