/*
 * Opens the patient a batch run starts from, warns about values outside their limits, and saves
 * the patient the run leaves. Failures come back as one line of text, so an empty text means
 * success. A save first moves the end state into the cycle start and then calls the document's
 * writer.
 */
#include "PatientFile.h"

#include "BatchRun.h"
#include "document/AtomicFile.h"
#include "model/ParameterEdit.h"

#include <filesystem>

std::unique_ptr<CPacientDoc> OpenPatient(const std::string& file, std::string& error) {
    if (file.empty()) {
        auto doc = CPacientDoc::CreateNew();
        if (!doc) {
            error = "cannot prepare the built-in patient";
        }
        return doc;
    }
    return CPacientDoc::Open(file, error);
}

std::string OutOfLimitsWarning(CPacientDoc& doc, const std::string& file) {
    const std::vector<ParameterEdit> outside = ValuesOutsideLimits(doc.Patient());
    if (outside.empty()) {
        return {};
    }
    return (file.empty() ? std::string("the patient") : "\"" + file + "\"") + " holds " +
           (outside.size() == 1 ? "a value its parameter cannot hold"
                                : "values their parameters cannot hold") +
           ", and runs with " + (outside.size() == 1 ? "it" : "them") +
           " as the file has it: " + DescribeValuesOutsideLimits(outside);
}

std::string CheckSaveFile(const std::string& file) {
    const std::string why = CheckSaveTarget(file);
    return why.empty() ? why : "cannot save \"" + file + "\": " + why;
}

std::string SavePatient(CPacientDoc& doc, const std::string& file, int cyclesRun) {
    // Such a patient stays so forever: it would only replace one that still runs.
    if (!CycleStayedFinite(doc.Patient().Model)) {
        // The error_code overload keeps the check from throwing; a check that fails reads as no
        // file there.
        std::error_code error;
        const bool there = std::filesystem::exists(file, error);
        return "the model is no longer finite, so the save was not made: \"" + file + "\" " +
               (there ? "is as it was" : "was not written");
    }
    // With no cycle run, the cycle start stays as it was opened.
    if (cyclesRun > 0) {
        // What the model's next step would take as the start of the next cycle.
        PatientModel& patient = doc.Patient();
        // The circulation and each chamber keep a state of their own, so both are copied, and
        // before the writer runs.
        CCirculationModel::CopyIntegrated(patient.Model.State, patient.Model.CycleStart);
        for (CHeartChamber* chamber : patient.FileOrder()) {
            CHeartChamber::CopyIntegrated(chamber->State, chamber->CycleStart);
        }
    }
    std::string error;
    if (!doc.OnSaveDocument(file, error)) {
        return error;
    }
    return {};
}
