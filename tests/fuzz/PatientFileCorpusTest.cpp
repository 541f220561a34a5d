// The fuzzer's entry over its seed corpus and a fixed set of mutations of every seed, so
// that what the fuzzer starts from, and every input it was once caught out by, is read
// in every test run.

#include "PatientFileFuzzEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVAN_FUZZ_CORPUS)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Fuzz(const std::vector<uint8_t>& bytes) {
    FuzzPatientFile(bytes.data(), bytes.size());
}

} // namespace

TEST(PatientFileCorpus, EverySeedAndItsMutationsReadCleanly) {
    const auto files = CorpusFiles();
    ASSERT_GE(files.size(), 4u);
    std::mt19937 random(7);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> seed = Read(file);
        Fuzz(seed);
        for (int i = 0; i < 300 && !seed.empty(); ++i) {
            std::vector<uint8_t> bytes = seed;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int c = 0; c < changes; ++c) {
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            }
            if (i % 10 == 0) {
                bytes.resize(random() % (bytes.size() + 1));
            }
            Fuzz(bytes);
        }
    }
}
