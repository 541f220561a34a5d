#pragma once
// What an attempt to read a patient may have made active before it failed. A block read
// in full performs its after-load steps at once, so when a later block fails, the
// values of the earlier ones are already in Active and State. Undo puts those back;
// DiscardLoad then rebuilds Edited and CycleStart from them.

#include "model/PatientModel.h"

#include <array>

class LoadRollback {
public:
    explicit LoadRollback(const PatientModel& patient);
    void Undo(PatientModel& patient) const;

private:
    struct Model {
        ModelParameters Active;
        ModelState State;
        ModelState Initial;
        std::array<double, kValveCount> ValveOpen;
    };
    struct Chamber {
        ChamberParameters Active;
        ChamberState State;
        ChamberState Initial;
    };

    Model m_model;
    std::array<Chamber, 4> m_chambers; // RA, RV, LA, LV
};
