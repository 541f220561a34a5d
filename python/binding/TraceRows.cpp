/*
 * Flattens a patient's state into rows of doubles and names the columns. MakeNames and
 * AppendTraceRow both walk kValueFiles, which is what keeps each name over its value. The names
 * are built on first use and their count fixes the row width, so a new kind of array needs its
 * case in the switch as well.
 */
#include "TraceRows.h"

#include "model/RunPass.h"
#include "run/ValueFiles.h"

#include <string_view>

namespace {

std::vector<std::string> MakeNames() {
    std::vector<std::string> names{"time"};
    for (const ValueFile& file : kValueFiles) {
        std::string_view stem = file.fileName;
        stem = stem.substr(0, stem.find('.'));
        // The file's own header, past its "time" column.
        std::string_view header = ValueFileHeader(file.array);
        header.remove_prefix(header.find(';') + 1);
        // Takes one column per turn: stem "flow" with "a;b" left gives "flow.a", then "flow.b".
        // The last column has no ';' after it and empties the header.
        while (!header.empty()) {
            const size_t end = header.find(';');
            names.push_back(std::string(stem) + "." + std::string(header.substr(0, end)));
            header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
        }
    }
    return names;
}

template <class Values>
double* CopyValues(const Values& values, double* out) {
    for (const double v : values) {
        *out++ = v;
    }
    return out;
}

// The chamber order RA, RV, LA, LV must match the columns in the header of the membrane value
// files.
double* CopyChambers(const PatientModel& patient, double ChamberState::*field, double* out) {
    for (const CHeartChamber* chamber : {&patient.RA, &patient.RV, &patient.LA, &patient.LV}) {
        *out++ = chamber->State.*field;
    }
    return out;
}

} // namespace

const std::vector<std::string>& TraceColumnNames() {
    static const std::vector<std::string> names = MakeNames();
    return names;
}

int TraceColumnCount() {
    return static_cast<int>(TraceColumnNames().size());
}

void AppendTraceRow(const PatientModel& patient, std::vector<double>& rows) {
    const ModelState& state = patient.Model.State;
    const size_t at = rows.size();
    // Grows the buffer by exactly one row. The writes below go through a bare pointer with no
    // bounds check, so they must add up to the number of names.
    rows.resize(at + static_cast<size_t>(TraceColumnCount()));
    double* out = rows.data() + at;
    // The time as the value files compute it.
    *out++ = state.CycleStartTime + state.StepInCycle * kRunStepLength;
    for (const ValueFile& file : kValueFiles) {
        // There is no default case: an array without a case would write nothing and shift every
        // later column to the left.
        switch (file.array) {
        case ValueArray::Flow:
            out = CopyValues(state.F, out);
            break;
        case ValueArray::Volume:
            out = CopyValues(state.V, out);
            break;
        case ValueArray::Pressure:
            out = CopyValues(state.P, out);
            break;
        case ValueArray::INa:
            out = CopyChambers(patient, &ChamberState::INa, out);
            break;
        case ValueArray::Is:
            out = CopyChambers(patient, &ChamberState::Is, out);
            break;
        case ValueArray::IK:
            out = CopyChambers(patient, &ChamberState::IK, out);
            break;
        case ValueArray::Ix:
            out = CopyChambers(patient, &ChamberState::Ix, out);
            break;
        case ValueArray::Ist:
            out = CopyChambers(patient, &ChamberState::Ist, out);
            break;
        case ValueArray::Vm:
            out = CopyChambers(patient, &ChamberState::Vm, out);
            break;
        case ValueArray::CCa:
            out = CopyChambers(patient, &ChamberState::CCa, out);
            break;
        }
    }
}
