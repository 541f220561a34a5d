#include "ValueFiles.h"

#include "ValueFormat.h"
#include "model/RunPass.h"
#include "model/Topology.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

char* TextBuffer::Reserve(size_t size) {
    if (size > m_capacity) {
        m_data.reset(new char[size]);
        m_capacity = size;
    }
    return m_data.get();
}

std::string AppendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                            const double* rows, int32_t n, double t0, TextBuffer& text) {
    bool created = false;
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr && errno == ENOENT) {
        // "x": created here, so the header goes in exactly once.
        file = std::fopen(path.c_str(), "wbx");
        created = file != nullptr;
    }
    if (file == nullptr) {
        return CannotWrite(path, errno);
    }

    const int32_t stride = ValueStride(n);
    const int32_t lines = ValueLineCount(n);
    const size_t lineMost = static_cast<size_t>(columns + 1) * (kValueTextMax + 1) + 2;
    char* const begin = text.Reserve(header.size() + 2 + static_cast<size_t>(lines) * lineMost);
    char* p = begin;
    if (created) {
        std::memcpy(p, header.data(), header.size());
        p += header.size();
        *p++ = '\r';
        *p++ = '\n';
    }
    for (int32_t line = 0; line < lines; ++line) {
        const double* row = rows + static_cast<std::ptrdiff_t>(line) * columns;
        const int32_t i = line * stride;
        p = FormatValue(t0 + i * kRunStepLength, p);
        for (int c = 0; c < columns; ++c) {
            *p++ = ';';
            p = FormatValue(row[c], p);
        }
        *p++ = '\r';
        *p++ = '\n';
    }

    const size_t size = static_cast<size_t>(p - begin);
    int error = 0;
    errno = 0;
    if (std::fseek(file, 0, SEEK_END) != 0 || std::fwrite(begin, 1, size, file) != size) {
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
