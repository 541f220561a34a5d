/*
 * Resolves each name to its table entry and compares entries by address, so different spellings of
 * one parameter still count as the same.
 */
#include "RepeatedParameter.h"

#include "model/ParameterNames.h"

std::string FindRepeatedParameter(PatientModel& patient, const std::vector<std::string>& names) {
    std::vector<const ParameterEntry*> entries;
    entries.reserve(names.size());
    for (const std::string& name : names) {
        entries.push_back(FindEditedParameter(patient, name).entry);
    }
    // The pair reported is the one whose second name comes first: A, B, B, A names the two Bs.
    for (size_t later = 1; later < names.size(); ++later) {
        for (size_t earlier = 0; earlier < later; ++earlier) {
            // Unresolved names are all null and would otherwise equal each other.
            if (entries[later] == nullptr || entries[later] != entries[earlier]) {
                continue;
            }
            const std::string twice = "; a study takes each parameter once";
            if (names[earlier] == names[later]) {
                return "\"" + names[later] + "\" is given twice" + twice;
            }
            return "\"" + names[earlier] + "\" and \"" + names[later] +
                   "\" are the same parameter" + twice;
        }
    }
    return {};
}
