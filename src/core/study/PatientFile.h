#pragma once
// The patient a batch run starts from and the file it may end in.

#include "document/CPacientDoc.h"

#include <memory>
#include <string>

// The patient of file, or the built-in default patient when file is empty. Null when
// the file cannot be read, with one line saying why in error.
std::unique_ptr<CPacientDoc> OpenPatient(const std::string& file, std::string& error);

// Empty when a save into file could replace it, otherwise one line saying why not; for
// refusing a run whose end could not be saved before it starts.
std::string CheckSaveFile(const std::string& file);

// Stores the patient into file with the document's own writer, replacing the file only
// once it is complete. After cyclesRun cycles the state at the end of the last of them,
// where the next cycle would start, is what is stored as the cycle start, so a run from
// the file continues from there. A patient whose values are no longer finite is not
// stored. Returns an empty text, or one line saying why the file was not written.
std::string SavePatient(CPacientDoc& doc, const std::string& file, int cyclesRun);
