#pragma once
// What a plotted value is read from: the patient the worker steps and the two times the
// worker holds for its current pass.

class PatientModel;

struct PlotSource {
    const PatientModel* patient = nullptr;
    double cyclePeriod = 0; // s, the cycle length the pass runs with
    double tInCycle = 0;    // s, the model's Time after the last step
};
