#include "panels/ParameterFields.h"

#include "plot/NumberText.h"

#include <cmath>
#include <optional>

namespace pk = parameter_kind;

const std::array<const char*, pk::Count> ParameterLabels = {
    "gNa [mS/cm2]",
    "gNaC [mS/cm2]",
    "gS [mS/cm2]",
    "gK [mS/cm2]",
    "gX [mS/cm2]",
    "cIst [mA]",
    "h [m]",
    "r [m]",
    "E [J/m3]",
    "kChem [Js/kmol]",
    "V0 [m3]",
    "C [m3/Pa]",
    "VU [m3]",
    "Viscosity coefficient [1]",
    "Speed [rot/min]",
    "R [Pa*s/m3]",
    "L [Pa*s2/m3]",
    "O/C Valve Time [s]",
    "Incompetence [%]",
    "Inertia coefficient [1]",
    "Flow area [m2]",
    "frequency [1/s]",
    "consistency [kg/m3]",
    "Weight [kg]",
    "Height [cm]",
    "Activate",
    "P ampl [mmHg]",
    "T [s]",
};

namespace {

template <class T, size_t N>
T* At(std::array<T, N>& values, int slot) {
    return slot >= 0 && static_cast<size_t>(slot) < N ? &values[static_cast<size_t>(slot)]
                                                      : nullptr;
}

std::optional<int32_t> ParseSwitch(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    auto equalsIgnoringCase = [&](std::string_view word) {
        if (text.size() != word.size()) {
            return false;
        }
        for (size_t i = 0; i < word.size(); ++i) {
            const char c =
                text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
            if (c != word[i]) {
                return false;
            }
        }
        return true;
    };
    if (equalsIgnoringCase("on")) {
        return 1;
    }
    if (equalsIgnoringCase("off")) {
        return 0;
    }
    return std::nullopt;
}

} // namespace

ParameterField ModelField(ModelParameters& p, int kind, int slot) {
    ParameterField field;
    switch (kind) {
    case pk::C:
        field.real = At(p.C, slot);
        break;
    case pk::VU:
        field.real = At(p.VU, slot);
        break;
    case pk::ViscosityCoef:
        field.real = At(p.ViscosityCoef, slot);
        break;
    case pk::Speed:
        field.integer = &p.Speed;
        break;
    case pk::R:
        field.real = At(p.R, slot);
        break;
    case pk::L:
        field.real = At(p.L, slot);
        break;
    case pk::ValveTime:
        field.real = At(p.ValveTime, slot);
        break;
    case pk::Incompetence:
        field.real = At(p.Incompetence, slot);
        break;
    case pk::InertiaCoef:
        field.real = At(p.InertiaCoef, slot);
        break;
    case pk::FlowArea:
        field.real = At(p.FlowArea, slot);
        break;
    case pk::Frequency:
        field.real = &p.Frequency;
        break;
    case pk::Consistency:
        field.real = &p.Consistency;
        break;
    case pk::Weight:
        field.real = &p.Weight;
        break;
    case pk::Height:
        field.real = &p.Height;
        break;
    case pk::Activate:
        field.integer = At(p.Activate, slot);
        break;
    case pk::PAmpl:
        field.real = &p.PAmpl;
        break;
    case pk::DialysisPeriod:
        field.real = &p.DialysisPeriod;
        break;
    default:
        break;
    }
    return field;
}

ParameterField ChamberField(ChamberParameters& p, int kind) {
    double* const fields[] = {&p.gNa, &p.gNaC, &p.gS, &p.gK,    &p.gX, &p.cIst,
                              &p.h,   &p.r,    &p.E,  &p.kChem, &p.V0};
    ParameterField field;
    if (kind >= pk::gNa && kind <= pk::V0) {
        field.real = fields[kind];
    }
    return field;
}

std::string FormatParameter(int kind, const ParameterField& field) {
    if (field.integer != nullptr) {
        if (kind == pk::Activate) {
            return *field.integer != 0 ? "On" : "Off";
        }
        return std::to_string(*field.integer);
    }
    if (field.real == nullptr) {
        return std::string();
    }
    return FormatGeneral(kind == pk::Incompetence ? *field.real * 100 : *field.real);
}

StoreOutcome StoreParameter(int kind, const ParameterField& field, std::string_view text) {
    if (field.integer != nullptr) {
        const std::optional<int32_t> value =
            kind == pk::Activate ? ParseSwitch(text) : ParseInteger32(text);
        if (!value) {
            return StoreOutcome::Refused;
        }
        if (*value == *field.integer) {
            return StoreOutcome::Unchanged;
        }
        *field.integer = *value;
        return StoreOutcome::Changed;
    }
    if (field.real == nullptr) {
        return StoreOutcome::Unchanged;
    }
    const std::optional<double> typed = ParseDecimal(text);
    if (!typed) {
        return StoreOutcome::Refused;
    }
    const double value = kind == pk::Incompetence ? *typed * 0.01 : *typed;
    if (std::fabs(value - *field.real) <= 1e-15) {
        return StoreOutcome::Unchanged;
    }
    *field.real = value;
    return StoreOutcome::Changed;
}
