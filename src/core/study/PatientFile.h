#pragma once
// The patient a batch run starts from and the file it may end in.

#include "document/CPacientDoc.h"

#include <memory>
#include <string>

// The patient of file, or the built-in default patient when file is empty. Null when
// the file cannot be read, with one line saying why in error.
std::unique_ptr<CPacientDoc> OpenPatient(const std::string& file, std::string& error);

// A patient file may hold values its parameters cannot hold (written by hand, by another
// program, or before such values were refused): it opens as it is, and this says so in
// one line naming them ("\"p.ptn\" holds values ...: R[9] = 0 (must be above 0)"); empty
// when every value is within its hard limits. Without a file name it speaks of "the
// patient".
std::string OutOfLimitsWarning(CPacientDoc& doc, const std::string& file);

// Empty when a save into file could replace it, otherwise one line saying why not; for
// refusing a run whose end could not be saved before it starts.
std::string CheckSaveFile(const std::string& file);

// Stores the patient into file with the document's own writer, replacing the file only
// once it is complete. After cyclesRun cycles the state at the end of the last of them,
// where the next cycle would start, is what is stored as the cycle start, so a run from
// the file continues from there. A patient whose values are no longer finite is not
// stored. Returns an empty text, or one line saying why the file was not written.
std::string SavePatient(CPacientDoc& doc, const std::string& file, int cyclesRun);
