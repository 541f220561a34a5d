// The runner's exit statuses, each reached by a run and by a study of one point: the two
// end alike, with the same status and the same line on stderr.

#include "RunSim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The stderr line that tells what gave the status: its whole text, "" for none.
std::string LineWith(const std::string& err, const std::string& start) {
    const size_t at = err.find("quorvan-sim: " + start);
    return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) + 1 - at);
}

} // namespace

TEST(ExitStatusTest, ARunAndAStudyOfOnePointEndWithTheSameStatusAndLine) {
    const struct {
        const char* arguments;
        int status;
        const char* says; // the start of the line that tells why; "" for a sound run
    } cases[] = {
        {"--cycles 1", 0, ""},
        {"no-such-patient.ptn --cycles 1", 1, "cannot open \"no-such-patient.ptn\": "},
        {"--save /no/such/folder/p.ptn --cycles 1", 1, "cannot save \"/no/such/folder/p.ptn\""},
        {"--record /dev/null/values --cycles 1", 1, ""},
        {"--set NoSuchParameter=1 --cycles 1", 2, "--set"},
        {"--cycles 1 >/dev/full", 3, "cannot write the report: "},
        {"--set 'L[0]=1' --cycles 1", 4, "the model is no longer finite from cycle 1 on: "},
    };
    for (const auto& c : cases) {
        const RunResult run = RunSim(c.arguments);
        // --until-settled at a tolerance no cycle meets: a study that ends as the run does.
        const RunResult study = RunSim(std::string(c.arguments) + " --until-settled=1e-300");
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
        EXPECT_EQ(study.status, c.status == 0 ? 5 : c.status) << c.arguments << ": " << study.err;
        if (*c.says != '\0') {
            EXPECT_NE(LineWith(run.err, c.says), "") << c.arguments << ": " << run.err;
            EXPECT_EQ(LineWith(study.err, c.says), LineWith(run.err, c.says)) << c.arguments;
        }
    }
}

// Where several causes apply, the lowest status is returned, each cause told.
TEST(ExitStatusTest, TheLowestOfSeveralStatusesIsReturned) {
    const struct {
        const char* arguments;
        int status;
    } cases[] = {
        {"--until-settled --cycles 2", 5},
        {"--sweep Frequency=0,75 --cycles 1", 6},
        {"--sweep Frequency=0,75 --until-settled --cycles 2", 5},
        {"--sweep 'L[0]=1,1e-4' --until-settled --cycles 2", 4},
        {"--sweep Frequency=0,75 --until-settled --cycles 2 >/dev/full", 3},
        {"--set 'L[0]=1' --cycles 1 >/dev/full", 3},
    };
    for (const auto& c : cases) {
        const RunResult run = RunSim(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
    }
}
