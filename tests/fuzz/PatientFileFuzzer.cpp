// libFuzzer's entry: `make fuzz` builds and runs it for a minute.

#include "PatientFileFuzzEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzPatientFile(data, size);
    return 0;
}
