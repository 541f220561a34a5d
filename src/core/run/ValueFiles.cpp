#include "ValueFiles.h"

#include "ValueFormat.h"
#include "model/RunPass.h"
#include "model/Topology.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

constexpr int kChamberColumns = 4;

std::string JoinHeader(const char* const* names, int count) {
    std::string header = "time";
    for (int i = 0; i < count; ++i) {
        header += ';';
        header += names[i];
    }
    return header;
}

std::string CannotWrite(const std::filesystem::path& path, int error) {
    return "cannot write \"" + path.string() + "\": " + std::generic_category().message(error);
}

} // namespace

const std::array<ValueFile, kValueArrayCount> kValueFiles = {{
    {"flow.dat", ValueArray::Flow, kConnectionCount},
    {"volume.dat", ValueArray::Volume, kCompartmentCount},
    {"pressure.dat", ValueArray::Pressure, kCompartmentCount},
    {"INa.dat", ValueArray::INa, kChamberColumns},
    {"Is.dat", ValueArray::Is, kChamberColumns},
    {"Ik.dat", ValueArray::IK, kChamberColumns},
    {"Ix.dat", ValueArray::Ix, kChamberColumns},
    {"Ist.dat", ValueArray::Ist, kChamberColumns},
    {"Vm.dat", ValueArray::Vm, kChamberColumns},
    {"cca.dat", ValueArray::CCa, kChamberColumns},
}};

const std::string& ValueFileHeader(ValueArray array) {
    static const char* const kChambers[kChamberColumns] = {"RA", "RV", "LA", "LV"};
    static const std::string kFlow = JoinHeader(ConnectionShortNames.data(), kConnectionCount);
    static const std::string kCompartments =
        JoinHeader(CompartmentShortNames.data(), kCompartmentCount);
    static const std::string kChamber = JoinHeader(kChambers, kChamberColumns);
    switch (array) {
    case ValueArray::Flow:
        return kFlow;
    case ValueArray::Pressure:
    case ValueArray::Volume:
        return kCompartments;
    default:
        return kChamber;
    }
}

std::mutex& ValueFilesLock() {
    static std::mutex lock;
    return lock;
}

std::string AppendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                            const double* rows, int32_t n, double t0, std::string& text) {
    text.clear();
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr && errno == ENOENT) {
        // "x": created here, so the header goes in exactly once.
        file = std::fopen(path.c_str(), "wbx");
        if (file != nullptr) {
            text.append(header);
            text.append("\r\n");
        }
    }
    if (file == nullptr) {
        return CannotWrite(path, errno);
    }

    const int32_t stride = ValueStride(n);
    const int32_t lines = ValueLineCount(n);
    char number[kValueTextMax];
    for (int32_t line = 0; line < lines; ++line) {
        const double* row = rows + static_cast<std::ptrdiff_t>(line) * columns;
        const int32_t i = line * stride;
        text.append(number, FormatValue(t0 + i * kRunStepLength, number));
        for (int c = 0; c < columns; ++c) {
            text += ';';
            text.append(number, FormatValue(row[c], number));
        }
        text.append("\r\n");
    }

    int error = 0;
    errno = 0;
    if (std::fseek(file, 0, SEEK_END) != 0 ||
        std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        error = errno != 0 ? errno : EIO;
    }
    if (std::fclose(file) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    return error != 0 ? CannotWrite(path, error) : std::string();
}

void DeleteValueFiles(const std::filesystem::path& folder) {
    std::lock_guard lock(ValueFilesLock());
    for (const ValueFile& file : kValueFiles) {
        std::error_code ignored;
        std::filesystem::remove(folder / file.fileName, ignored);
    }
}
