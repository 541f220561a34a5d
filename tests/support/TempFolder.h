/*
 * Gives a file test a directory that lasts as long as its TempFolder object, and helpers to fill
 * and read files. WriteFile and ReadFile work in binary mode, so the line ends that CrLfLines
 * checks are the bytes in the file; SplitFields cuts a single line at its semicolons.
 */
#pragma once
// A fresh empty folder for one test, removed with everything in it afterwards, and the
// small file helpers the file tests share.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> serial{0};
        // Null outside a running test, so a TempFolder must be made within one.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel test programs apart, and the serial number keeps apart
        // several folders of one test.
        m_path = std::filesystem::path(::testing::TempDir()) /
                 ("quorvan_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" +
                  std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a file that ends every line with "\r\n"; a line end of any other kind
// fails the test.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line without \\r\\n";
            break;
        }
        lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(lines.back().find('\n'), std::string::npos) << "bare line feed";
        EXPECT_EQ(lines.back().find('\r'), std::string::npos) << "bare carriage return";
        at = end + 2;
    }
    return lines;
}

// Empty fields are kept: "a;;b" gives "a", "" and "b", "a;" ends in an empty field, and an empty
// line gives one empty field.
inline std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        const size_t end = line.find(';', at);
        fields.push_back(line.substr(at, end - at));
        if (end == std::string::npos) {
            return fields;
        }
        at = end + 1;
    }
}
