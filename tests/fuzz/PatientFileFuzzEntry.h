#pragma once
// One input of the patient-file fuzzer: the bytes are read as a patient file; whatever
// reads must store and read back to the same bytes. Aborts on a violation, so that both
// the fuzzer and the corpus test see it.

#include <cstddef>
#include <cstdint>

void FuzzPatientFile(const uint8_t* data, std::size_t size);
