/*
 * Checks ParseCommandLine from argument lists written in the tests, with no program run. Each
 * parse gives a CliParse, whose empty error means the arguments were accepted and whose options
 * then hold the values. Accepted lists are compared field by field, while refused ones are matched
 * against the start of the message or merely need some one-line error. Echoed, which quotes an
 * argument and cuts a long one, is tested both directly and through the messages that contain its
 * text.
 */
#include "CliOptions.h"

#include <gtest/gtest.h>

TEST(CliOptions, DefaultsAndEveryOption) {
    const CliParse defaults = ParseCommandLine({});
    ASSERT_TRUE(defaults.error.empty());
    EXPECT_EQ(defaults.options.cycles, 10);
    EXPECT_EQ(defaults.options.format, ReportFormat::Table);

    // Zero cycles is accepted, while -1 is refused further down. The two --set options stand apart
    // on purpose: settings must keep command-line order, and each value stays text ("1e8"), not a
    // number.
    const CliParse parse = ParseCommandLine(
        {"--cycles", "0", "--set", "R[9]=1e8", "--format", "jsonl", "--set", "LV.kChem=2"});
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    EXPECT_EQ(parse.options.cycles, 0);
    EXPECT_EQ(parse.options.format, ReportFormat::Jsonl);
    ASSERT_EQ(parse.options.settings.size(), 2u);
    EXPECT_EQ(parse.options.settings[0].name, "R[9]");
    EXPECT_EQ(parse.options.settings[0].value, "1e8");
    EXPECT_EQ(parse.options.settings[1].name, "LV.kChem");
    EXPECT_EQ(parse.options.recordFolder, "");

    EXPECT_EQ(ParseCommandLine({"--record", "out/values"}).options.recordFolder, "out/values");

    EXPECT_EQ(defaults.options.numerics, RunNumerics{});
    EXPECT_EQ(defaults.options.numerics.valves, ValveScheme::Sealed);
    const CliParse numerics = ParseCommandLine({"--valves", "step-end", "--step", "1.875e-6"});
    ASSERT_TRUE(numerics.error.empty()) << numerics.error;
    EXPECT_EQ(numerics.options.numerics.valves, ValveScheme::StepEnd);
    EXPECT_EQ(numerics.options.numerics.step, 1.875e-6);
    // Spelling out both defaults must compare equal to a default-made RunNumerics, so a changed
    // default fails here. It also shows that 3e-5, the upper end of the allowed range, is itself
    // accepted.
    EXPECT_EQ(ParseCommandLine({"--valves=sealed", "--step=3e-5"}).options.numerics, RunNumerics{});
}

TEST(CliOptions, RefusesAValveSchemeOrStepItDoesNotKnow) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--valves", "open"}, "--valves \"open\" is unknown; use sealed or step-end"},
        {{"--valves"}, "--valves needs sealed or step-end"},
        {{"--valves", "sealed", "--valves", "sealed"}, "--valves is given twice; give it once"},
        {{"--step", "0"}, "--step \"0\" is not allowed: the step must be 1e-07 to 3e-05 s, not 0"},
        {{"--step", "-3e-5"}, "--step \"-3e-5\" is not allowed: the step must be 1e-07 to 3e-05 s"},
        {{"--step", "6e-5"}, "--step \"6e-5\" is not allowed: the step must be 1e-07 to 3e-05 s"},
        {{"--step", "1e-8"}, "--step \"1e-8\" is not allowed"},
        {{"--step", "inf"}, "--step \"inf\" is not a decimal number of seconds"},
        {{"--step", "nan"}, "--step \"nan\" is not a decimal number of seconds"},
        {{"--step"}, "--step needs the step length in seconds"},
    };
    // rfind(text, 0) == 0 is a prefix test, so a row may stop before the end of the message, as
    // the one for 1e-8 does. Arguments accepted by mistake fail too, because an empty error starts
    // with none of these texts.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.arguments).error.rfind(c.error, 0), 0u)
            << ParseCommandLine(c.arguments).error;
    }
}

TEST(CliOptions, AnInlineValueIsTheSameAsTheNextArgument) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"--cycles=3", "--set=R[9]=1e8", "--format=csv", "--record=out", "--save=p.ptn",
          "--version"},
         {"--cycles", "3", "--set", "R[9]=1e8", "--format", "csv", "--record", "out", "--save",
          "p.ptn", "--version"}},
        {{"--sweep=Frequency=60,70", "--jobs=2", "--shard=1/2"},
         {"--sweep", "Frequency=60,70", "--jobs", "2", "--shard", "1/2"}},
    };
    for (const auto& [inlined, spaced] : cases) {
        const CliParse a = ParseCommandLine(inlined);
        const CliParse b = ParseCommandLine(spaced);
        ASSERT_TRUE(a.error.empty()) << a.error;
        ASSERT_TRUE(b.error.empty()) << b.error;
        // Both spellings are held against the same literals, not against each other, so a value
        // lost by both is still noticed. Only the second pair has --sweep and takes the study
        // branch.
        for (const CliOptions* o : {&a.options, &b.options}) {
            if (o->IsStudy()) {
                EXPECT_EQ(o->jobs, 2);
                ASSERT_EQ(o->sweeps.size(), 1u);
            } else {
                EXPECT_EQ(o->cycles, 3);
                ASSERT_EQ(o->settings.size(), 1u);
                // "--set=R[9]=1e8" holds two equals signs: the first ends the option's name, the
                // second parts "R[9]" from "1e8".
                EXPECT_EQ(o->settings[0].name, "R[9]");
                EXPECT_EQ(o->settings[0].value, "1e8");
                EXPECT_EQ(o->format, ReportFormat::Csv);
                EXPECT_EQ(o->recordFolder, "out");
                EXPECT_EQ(o->saveFile, "p.ptn");
                EXPECT_TRUE(o->version);
            }
        }
    }
    // An inline value may not be empty, and an option that takes no value refuses one.
    EXPECT_FALSE(ParseCommandLine({"--cycles="}).error.empty());
    EXPECT_FALSE(ParseCommandLine({"--help=1"}).error.empty());
}

TEST(CliOptions, RefusesWhatItCannotRun) {
    const std::vector<std::vector<std::string>> refused = {
        {"--cycles"},
        {"--cycles", "-1"},
        {"--cycles", "1000001"},
        {"--cycles", "2.5"},
        {"--cycles", "ten"},
        {"--set"},
        {"--set", "R[9]"},
        {"--set", "=3"},
        {"--format", "xml"},
        {"--format"},
        {"--verbose"},
        {"one.ptn", "two.ptn"},
        {"--record"},
        {"--record", ""},
        // A forgotten value never takes the option after it.
        {"--record", "--save", "out.ptn"},
        {"--save", "--cycles", "3"},
        {"--cycles", "--set"},
        {"--set", "--format", "csv"},
        {"--format", "--record"},
    };
    for (const auto& arguments : refused) {
        const CliParse parse = ParseCommandLine(arguments);
        EXPECT_FALSE(parse.error.empty()) << arguments.front();
        EXPECT_EQ(parse.error.find('\n'), std::string::npos) << "one line: " << parse.error;
    }
}

TEST(CliOptions, AnEchoedArgumentIsCutToAReadableLength) {
    const std::string huge(100000, 'x');
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--cycles", huge}, {"--set", huge}, {"--format", huge}, {"--" + huge}}) {
        const CliParse parse = ParseCommandLine(arguments);
        // The unknown option starts with two dashes, which are echoed along with its x's, so only
        // kEchoMost - 2 x's are asked for before the dots. The other arguments may show more,
        // since find also matches the tail of a longer run.
        EXPECT_NE(parse.error.find(std::string(kEchoMost - 2, 'x') + "...\""), std::string::npos)
            << arguments.front().substr(0, 10);
        EXPECT_LT(parse.error.size(), 200u) << arguments.front().substr(0, 10);
    }
    EXPECT_EQ(Echoed("R[9]"), "\"R[9]\"");
    // Exactly kEchoMost characters still come back whole; only a longer text is cut.
    EXPECT_EQ(Echoed(std::string(kEchoMost, 'y')), "\"" + std::string(kEchoMost, 'y') + "\"");
}

TEST(CliOptions, AnOptionGivenTwiceOrJobsWithoutAStudyIsRefused) {
    // A repeat is refused even with other options in between, but --set may recur, even for one
    // name. Both --sweep and --until-settled make a study, so either one lets --jobs through.
    const struct {
        std::vector<std::string> arguments;
        const char* says; // empty: accepted
    } cases[] = {
        {{"--save", "a.ptn", "--save", "b.ptn"}, "--save is given twice; give it once"},
        {{"--record", "a", "--cycles", "2", "--record", "b"}, "--record is given twice"},
        {{"--cycles", "2", "--cycles", "3"}, "--cycles is given twice"},
        {{"--cycles", "2", "--until-settled", "--cycles", "3"}, "--cycles is given twice"},
        {{"--jobs", "2"}, "--jobs runs the points of a study at once: it needs --sweep or"},
        {{"--jobs", "2", "--cycles", "3", "--save", "p.ptn"}, "--jobs runs the points"},
        {{"--jobs", "2", "--sweep", "Frequency=60,70"}, ""},
        {{"--until-settled", "--jobs", "2"}, ""},
        {{"--set", "R[9]=1", "--set", "R[9]=2"}, ""}, // in order, each applied
    };
    for (const auto& c : cases) {
        const CliParse parse = ParseCommandLine(c.arguments);
        // Acceptance needs its own branch: every string starts with "", so the prefix test below
        // would pass whatever the error said.
        if (*c.says == '\0') {
            EXPECT_EQ(parse.error, "") << c.arguments.front();
        } else {
            EXPECT_EQ(parse.error.rfind(c.says, 0), 0u) << parse.error;
        }
    }
}
