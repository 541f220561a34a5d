#pragma once
// The parameters of the parameter list by kind and slot: their labels, where each lives in
// the edited parameter sets, how a value is shown and how typed text is taken.

#include "model/ChamberParameters.h"
#include "model/ModelParameters.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace parameter_kind {
inline constexpr int gNa = 0;
inline constexpr int V0 = 10; // the last of the eleven chamber kinds, gNa to V0
inline constexpr int C = 11;
inline constexpr int VU = 12;
inline constexpr int ViscosityCoef = 13;
inline constexpr int Speed = 14;
inline constexpr int R = 15;
inline constexpr int L = 16;
inline constexpr int ValveTime = 17;
inline constexpr int Incompetence = 18;
inline constexpr int InertiaCoef = 19;
inline constexpr int FlowArea = 20;
inline constexpr int Frequency = 21;
inline constexpr int Consistency = 22;
inline constexpr int Weight = 23;
inline constexpr int Height = 24;
inline constexpr int Activate = 25;
inline constexpr int PAmpl = 26;
inline constexpr int DialysisPeriod = 27;
inline constexpr int Count = 28;
} // namespace parameter_kind

extern const std::array<const char*, parameter_kind::Count> ParameterLabels;

// Where one value lives: exactly one pointer is set, or none for a kind or slot that does
// not exist.
struct ParameterField {
    double* real = nullptr;
    int32_t* integer = nullptr;
    explicit operator bool() const { return real != nullptr || integer != nullptr; }
};

ParameterField ModelField(ModelParameters& parameters, int kind, int slot);
ParameterField ChamberField(ChamberParameters& parameters, int kind);

// The value as the list shows it: a whole number for the pump speed, the fraction in
// percent for an incompetence, "On"/"Off" for a switch, "%.*g" with precision 6 otherwise.
std::string FormatParameter(int kind, const ParameterField& field);

enum class StoreOutcome { Changed, Unchanged, Refused };

// Takes typed text into the field. Refused: the text is not a number the kind takes (see
// ParseDecimal and ParseInteger32; a switch takes "On" or "Off" in any case), and the
// field is left alone. A real value counts as changed unless it is within 1e-15 of the
// stored one, so that a stored NaN can be edited away.
StoreOutcome StoreParameter(int kind, const ParameterField& field, std::string_view text);
