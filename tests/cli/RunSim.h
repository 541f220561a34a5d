#pragma once
// The real runner as a user runs it: its exit status, its standard output and its
// standard error.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

inline RunResult RunSim(const std::string& arguments) {
    // ctest runs the tests of this program in parallel processes: one file each.
    const std::string errFile =
        ::testing::TempDir() + "quorvan_sim_stderr_" + std::to_string(getpid()) + ".txt";
    const std::string command = std::string(QUORVAN_SIM_PATH) + " " + arguments + " 2>" + errFile;
    RunResult result{};
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* err = std::fopen(errFile.c_str(), "r")) {
        while ((n = fread(buffer, 1, sizeof buffer, err)) > 0) {
            result.err.append(buffer, n);
        }
        std::fclose(err);
    }
    std::remove(errFile.c_str());
    return result;
}
