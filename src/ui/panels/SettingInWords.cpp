/*
 * Writes one setting as a line of place, label and value, using the parameter list's own label and
 * format functions so that the units agree with it. A name without a table entry comes out as the
 * raw name and value.
 */
#include "SettingInWords.h"

#include "ParameterFields.h"
#include "model/ParameterTable.h"
#include "model/Topology.h"

#include <cstdlib>

QString ScenarioSettingInWords(const ScenarioSetting& setting) {
    const ParameterEntry* entry = FindParameterEntry(setting.name);
    if (entry == nullptr) {
        return QString::fromStdString(setting.name + " = " + setting.value);
    }
    // Where the info bar shows the row: its chamber, compartment or interface, then its
    // label, and the value in the row's unit.
    QString where;
    static const char* const kChambers[] = {"Right Atrium", "Right Ventricle", "Left Atrium",
                                            "Left Ventricle"};
    // The chamber wins over the place; an entry with neither leaves where empty and so gets no
    // prefix.
    if (entry->chamber >= 0 && entry->chamber < 4) {
        where = QString::fromLatin1(kChambers[entry->chamber]);
    } else if (entry->place == ParameterPlace::Compartment) {
        where = QString::fromLatin1(CompartmentNames[static_cast<size_t>(entry->placeIndex)]);
    } else if (entry->place == ParameterPlace::Connection) {
        where = QString::fromLatin1(ConnectionNames[static_cast<size_t>(entry->placeIndex)]);
    }
    // The text is read in the stored unit, and strtod gives 0 for text that does not start with a
    // number.
    double value = std::strtod(setting.value.c_str(), nullptr);
    std::string shown;
    // The field points at a local value, so formatting needs no patient. A type other than Real
    // drops the fraction: 1.9 becomes 1.
    if (entry->kind->type != ParameterType::Real) {
        int32_t integer = static_cast<int32_t>(value);
        ParameterField field;
        field.integer = &integer;
        shown = FormatParameter(entry->kind->kind, field);
    } else {
        ParameterField field;
        field.real = &value;
        shown = FormatParameter(entry->kind->kind, field);
    }
    QString label = QString::fromStdString(ShownParameterLabel(*entry));
    if (!where.isEmpty()) {
        label = where + QStringLiteral(": ") + label;
    }
    return label + QStringLiteral(" = ") + QString::fromStdString(shown);
}
