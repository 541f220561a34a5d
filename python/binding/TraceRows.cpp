/*
 * Gives the names of the traced signals and the addresses their values are read from. Names come
 * from the headers of the value files, addresses from the arrays and chambers of a patient, and
 * both walk kValueFiles in the same order. Entry i of SignalSources therefore belongs to entry i
 * of SignalNames, and a trace picks its signals by that shared index.
 */
#include "TraceRows.h"

#include "run/ValueFiles.h"

#include <string_view>

namespace {

std::vector<std::string> MakeSignalNames() {
    std::vector<std::string> names;
    for (const ValueFile& file : kValueFiles) {
        std::string_view stem = file.fileName;
        // The file name up to its first dot leads each signal name, so stem "flow" and column
        // "LV->Ao" give "flow.LV->Ao".
        stem = stem.substr(0, stem.find('.'));
        // The file's own header, past its "time" column.
        std::string_view header = ValueFileHeader(file.array);
        header.remove_prefix(header.find(';') + 1);
        while (!header.empty()) {
            const size_t end = header.find(';');
            names.push_back(std::string(stem) + "." + std::string(header.substr(0, end)));
            // The last column has no ';' after it: find then returns npos, substr takes the whole
            // rest, and the header is emptied to end the loop.
            header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
        }
    }
    return names;
}

template <class Values>
void AddValues(const Values& values, std::vector<const double*>& out) {
    // The loop variable must stay a reference, as the address kept is that of the patient's own
    // element and not of a copy.
    for (const double& v : values) {
        out.push_back(&v);
    }
}

void AddChambers(const PatientModel& patient, double ChamberState::*field,
                 std::vector<const double*>& out) {
    // This chamber order has to match the column order in the headers of the membrane files, or
    // values would appear under another chamber's name.
    for (const CHeartChamber* chamber : {&patient.RA, &patient.RV, &patient.LA, &patient.LV}) {
        out.push_back(&(chamber->State.*field));
    }
}

} // namespace

const std::vector<std::string>& SignalNames() {
    static const std::vector<std::string> names = MakeSignalNames();
    return names;
}

const std::vector<std::string>& TraceColumnNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all{"time", "cycle", "cycle_time"};
        all.insert(all.end(), SignalNames().begin(), SignalNames().end());
        return all;
    }();
    return names;
}

int TraceColumnCount() {
    return static_cast<int>(TraceColumnNames().size());
}

TraceSignals TraceSignals::All() {
    TraceSignals all;
    // Index i stands for signal i, and a scale of 1 leaves each value in the model's units.
    for (int i = 0; i < static_cast<int>(SignalNames().size()); ++i) {
        all.signals.push_back(i);
        all.scales.push_back(1);
    }
    return all;
}

std::vector<const double*> SignalSources(const PatientModel& patient) {
    // The pointers lead into this patient and are valid only as long as it lives at the same
    // address; reading through them gives the values of the moment.
    const ModelState& state = patient.Model.State;
    std::vector<const double*> sources;
    for (const ValueFile& file : kValueFiles) {
        // A new kind of value array needs a case here. Without one its names would exist but no
        // sources, and every later signal would be read from the wrong place.
        switch (file.array) {
        case ValueArray::Flow:
            AddValues(state.F, sources);
            break;
        case ValueArray::Volume:
            AddValues(state.V, sources);
            break;
        case ValueArray::Pressure:
            AddValues(state.P, sources);
            break;
        case ValueArray::INa:
            AddChambers(patient, &ChamberState::INa, sources);
            break;
        case ValueArray::Is:
            AddChambers(patient, &ChamberState::Is, sources);
            break;
        case ValueArray::IK:
            AddChambers(patient, &ChamberState::IK, sources);
            break;
        case ValueArray::Ix:
            AddChambers(patient, &ChamberState::Ix, sources);
            break;
        case ValueArray::Ist:
            AddChambers(patient, &ChamberState::Ist, sources);
            break;
        case ValueArray::Vm:
            AddChambers(patient, &ChamberState::Vm, sources);
            break;
        case ValueArray::CCa:
            AddChambers(patient, &ChamberState::CCa, sources);
            break;
        }
    }
    return sources;
}
