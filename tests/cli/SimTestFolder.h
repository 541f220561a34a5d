#pragma once
// What the tests of the real runner share: a fresh folder for each test, removed with
// everything in it afterwards, and the text of the files a run leaves.

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string Read(const std::filesystem::path& path) {
    return ReadFile(path);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class SimTestFolder : public ::testing::Test {
protected:
    // The folder is named by prefix, the test and the process.
    explicit SimTestFolder(const std::string& prefix)
        : folder(std::filesystem::path(::testing::TempDir()) /
                 (prefix +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~SimTestFolder() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};
