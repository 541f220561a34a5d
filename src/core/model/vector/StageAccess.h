#pragma once
// The model's and the chambers' Runge-Kutta stage increments are private to them; the
// steps that fill and combine them reach them through here.

#include "model/CCirculationModel.h"
#include "model/CHeartChamber.h"

namespace circulation {

struct StageAccess {
    static auto& StageV(CCirculationModel& m) { return m.stageV; }
    static auto& StageF(CCirculationModel& m) { return m.stageF; }
    static auto& StageY(CHeartChamber& c) { return c.stageY; }
};

} // namespace circulation
