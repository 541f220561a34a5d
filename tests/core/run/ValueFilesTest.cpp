/*
 * Writes recorded values as text files in a temporary folder, then checks the bytes on disk and
 * the wording of the reports. A report is a string, empty on success, so failures are recognised
 * by the file name or phrase they contain. The tests first pin down the layout: one header, CR LF
 * line ends, six significant digits and a thinned number of lines per cycle. The later ones rely
 * on that layout to build damaged, foreign or misaligned files byte by byte, and check what
 * mending cuts back, completes, refuses or leaves alone before the next append.
 */
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "run/ValueFiles.h"
#include "run/ValueRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Compared as a whole string, so spelling and order both count. 25 names follow the time, one for
// each value column the first test expects in flow.dat.
const char* const kFlowHeader =
    "time;RA->RV;RV->Pa;Pa->Paa;Paa->Pc;Pc->Pv;Pv->LA;LA->LV;LV->Ao;Ao->Saa;"
    "Saa->Sc;Sc->Sv;Sv->RA;Ao->Haa;Haa->Hv;Hv->Sv;LV->IRP;ORP->Ao;IRP->RP;"
    "RP->ORP;Saa->Kidney;Kidney->Sv;Saa->SaaSv Shunt;SaaSv Shunt->Sv;Saa->Dialysis Pump;"
    "Dialysis Pump->Sv";
// Shared by volume.dat and pressure.dat, with 20 names after the time. It has PV where the flow
// header has Pv, and the comparison is case-sensitive.
const char* const kCompartmentHeader = "time;RA;RV;Pa;Paa;Pc;PV;LA;LV;Ao;Saa;Sc;Sv;Haa;Hv;IRP;"
                                       "ORP;RP;Kidney;SaaSv Shunt;Dialysis Pump";
// Shared by the seven files from INa.dat on, with four values to a row.
const char* const kChamberHeader = "time;RA;RV;LA;LV";

// The order matters: the first test compares entry i with kValueFiles[i].
const char* const kFileNames[] = {"flow.dat", "volume.dat", "pressure.dat", "INa.dat", "Is.dat",
                                  "Ik.dat",   "Ix.dat",     "Ist.dat",      "Vm.dat",  "cca.dat"};

// Appends one cycle and returns the report. n counts steps, but rows holds just the lines that are
// kept, `columns` values each, so after thinning it may be far shorter than n rows. The header
// names two columns whatever `columns` is; the thinning test passes 1 and does not look at the
// header text.
std::string Append(const std::filesystem::path& path, const std::vector<double>& rows, int columns,
                   int32_t n, double t0) {
    TextBuffer scratch;
    return AppendValueFile(path, "time;a;b", columns, rows.data(), n, t0, kDefaultStepLength,
                           scratch);
}

// text less its last `lines` lines.
std::string WithoutLastLines(const std::string& text, int lines) {
    // The search starts at - 3 so that it skips the CR LF at the very end of the text and finds
    // the one before. For "h\r\na\r\nb\r\n" and one line, it starts at 6 and finds the CR at 4,
    // which leaves "h\r\na\r\n". The text must hold more lines than are taken off and no empty
    // ones, or rfind misses the right line end.
    size_t at = text.size();
    for (int line = 0; line < lines; ++line) {
        at = text.rfind("\r\n", at - 3);
    }
    // The + 2 keeps the CR LF of the last remaining line. With no lines to take off, substr stops
    // at the end of the text and returns it whole.
    return text.substr(0, at + 2);
}

} // namespace

TEST(ValueFiles, TenFilesInWriteOrderWithTheirHeaders) {
    ASSERT_EQ(kValueFiles.size(), 10u);
    for (size_t i = 0; i < kValueFiles.size(); ++i) {
        const ValueFile& file = kValueFiles[i];
        EXPECT_EQ(std::string(file.fileName), kFileNames[i]);
        // Index 0 is the flow file, 1 and 2 are the compartment files, and the rest are chamber
        // files; the column counts below split the same way.
        const char* header = i == 0 ? kFlowHeader : i <= 2 ? kCompartmentHeader : kChamberHeader;
        EXPECT_EQ(ValueFileHeader(file.array), header) << file.fileName;
        EXPECT_EQ(file.columns, i == 0 ? 25 : i <= 2 ? 20 : 4) << file.fileName;
    }
    // Volume and pressure have the same header and column count, so the loop could not tell if
    // their arrays were swapped.
    EXPECT_EQ(kValueFiles[1].array, ValueArray::Volume);
    EXPECT_EQ(kValueFiles[2].array, ValueArray::Pressure);
}

// The expected text fixes the number format at six significant digits: 1234567 becomes 1.23457e+06
// and the time 100.00078 becomes 100.001. The second row's time is 0.8 plus one step of 3e-5. The
// second append must add its row without repeating the header.
TEST(ValueFiles, NewFileGetsOneHeaderAndEveryLineEndsInCrLf) {
    TempFolder folder;
    const auto path = folder.path() / "x.dat";
    const std::vector<double> rows = {1.5, -2e-7, 1234567, 0};
    ASSERT_EQ(Append(path, rows, 2, 2, 0.8), "");
    EXPECT_EQ(ReadFile(path), "time;a;b\r\n0.8;1.5;-2e-07\r\n0.80003;1.23457e+06;0\r\n");
    ASSERT_EQ(Append(path, rows, 2, 1, 100.00078), "");
    EXPECT_EQ(ReadFile(path),
              "time;a;b\r\n0.8;1.5;-2e-07\r\n0.80003;1.23457e+06;0\r\n100.001;1.5;-2e-07\r\n");
}

// The stride is n / 1000 rounded down, but at least 1, and the line count is n / stride rounded
// up. For 26669 steps that gives stride 26 and 1026 lines. 1999 steps still have stride 1 and keep
// every line, while 2000 are halved to 1000.
TEST(ValueFiles, CycleIsThinnedToAtLeast1000LinesByItsStride) {
    struct Case {
        int32_t n;
        int32_t lines;
        int32_t stride;
    };
    const Case cases[] = {{26669, 1026, 26}, {2000, 1000, 2}, {1999, 1999, 1}, {1000, 1000, 1},
                          {999, 999, 1},     {5, 5, 1},       {0, 0, 1}};
    for (const Case& c : cases) {
        TempFolder folder;
        const auto path = folder.path() / "x.dat";
        // One value more than the expected lines, so that one line too many would still read
        // inside the vector, and n = 0 still has a valid pointer to pass.
        std::vector<double> rows(static_cast<size_t>(c.lines) + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i] = static_cast<double>(i);
        }
        ASSERT_EQ(Append(path, rows, 1, c.n, 0), "");
        const std::vector<std::string> lines = CrLfLines(ReadFile(path));
        // The extra line is the header, which is written even when the cycle has no rows.
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines) + 1) << c.n;
        if (c.lines > 1) {
            // The time of line j is j * stride * Dt; its value is the j-th kept row.
            const std::vector<std::string> last = SplitFields(lines.back());
            // For 26669 steps the last line is 1025 * 26 * 3e-5 = 0.7995 s.
            const double t = (c.lines - 1) * c.stride * 3e-5;
            // Rounding to six significant digits shifts a number by at most 5e-6 of itself, hence
            // the relative tolerance.
            EXPECT_NEAR(std::strtod(last[0].c_str(), nullptr), t, 5e-6 * t) << c.n;
            // Row numbers here stay below 2000, so they are printed as plain integers and can be
            // compared as text.
            EXPECT_EQ(last[1], std::to_string(c.lines - 1)) << c.n;
        }
    }
}

TEST(ValueFiles, MissingFolderIsReportedByNameAndNotCreated) {
    TempFolder folder;
    const auto missing = folder.path() / "Values";
    ValueBuffers buffers(100, 0);
    TextBuffer scratch;
    const std::string report = WriteValueFiles(buffers, missing, scratch);
    // The report must quote the full path, not just the folder's last name.
    std::string says = "\"";
    says += missing.string();
    says += "\" is missing";
    EXPECT_NE(report.find(says), std::string::npos) << report;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ValueFiles, FileThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten) {
    TempFolder folder;
    // A folder where pressure.dat should be: no one can open it as a file, root neither.
    std::filesystem::create_directory(folder.path() / "pressure.dat");
    ValueBuffers buffers(100, 0);
    TextBuffer scratch;
    const std::string report = WriteValueFiles(buffers, folder.path(), scratch);
    EXPECT_NE(report.find("pressure.dat"), std::string::npos) << report;
    EXPECT_EQ(report.find("flow.dat"), std::string::npos) << report;
    // 100 steps are too few to be thinned, so each file has 100 rows and a header. Files on both
    // sides of pressure.dat in the writing order are checked, so a failure must not end the loop
    // over the files.
    for (const char* name : kFileNames) {
        if (std::string(name) != "pressure.dat") {
            EXPECT_EQ(CrLfLines(ReadFile(folder.path() / name)).size(), 101u) << name;
        }
    }
}

TEST(ValueFiles, DeleteRemovesTheTenFilesAndSkipsWhatItCannotDelete) {
    TempFolder folder;
    DeleteValueFiles(folder.path()); // none there: nothing happens
    for (const char* name : kFileNames) {
        std::ofstream(folder.path() / name) << "x";
    }
    std::filesystem::remove(folder.path() / "volume.dat");
    // The folder must not be empty: std::filesystem::remove deletes an empty one just as it does a
    // file.
    std::filesystem::create_directories(folder.path() / "volume.dat" / "inside");
    std::ofstream(folder.path() / "other.txt") << "kept";
    DeleteValueFiles(folder.path());
    for (const char* name : kFileNames) {
        EXPECT_EQ(std::filesystem::exists(folder.path() / name), std::string(name) == "volume.dat")
            << name;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "other.txt"));
}

TEST(ValueFiles, AFailedAppendLeavesTheFileAsItWasAndAnEmptyFileGetsItsHeader) {
    // 0.125 has an exact short decimal form, so the rows in oneCycle can be written out by hand.
    const std::vector<double> rows(2 * 2000, 0.125);
    const std::string oneCycle = "time;a;b\r\n0;0.125;0.125\r\n3e-05;0.125;0.125\r\n";
    struct Case {
        const char* what;
        std::optional<std::string> before; // the file before, none when missing
        bool full;                         // the disk fills during the append
    };
    const Case cases[] = {
        {"an empty file", std::string(), false},
        {"a file the disk fills up in", oneCycle, true},
        {"a new file the disk is full for", std::nullopt, true},
        {"an empty file the disk is full for", std::string(), true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const auto path = folder.path() / "x.dat";
        if (c.before) {
            std::ofstream(path, std::ios::binary) << *c.before;
        }
        if (c.full) {
            std::string report;
            {
                // Room for a few hundred bytes more, far less than the cycle's 2000 lines.
                const FileSizeLimit limit(c.before ? c.before->size() + 300 : 0);
                report = Append(path, rows, 2, 2000, 0);
            }
            EXPECT_NE(report.find("x.dat"), std::string::npos) << c.what << ": " << report;
            // A failed append must take back its partial text, including a header it had just
            // written. For a file that was missing, the check is that nothing can be read from it.
            EXPECT_EQ(ReadFile(path), c.before.value_or("")) << c.what;
        }
        // The next append once there is room again: one header, then whole lines only.
        ASSERT_EQ(Append(path, rows, 2, 2, 0), "") << c.what;
        const std::string text = ReadFile(path);
        const std::vector<std::string> lines = CrLfLines(text);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines[0], "time;a;b") << c.what;
        // The search starts at 1 to pass over the header at the start; any later match would be a
        // second header.
        EXPECT_EQ(text.find("time;", 1), std::string::npos) << c.what;
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(SplitFields(lines[i]).size(), 3u) << c.what << " line " << i;
        }
        // Five lines are the header, the two old rows and the two new ones. Where the file was
        // missing or empty, there are just the header and the two new rows.
        EXPECT_EQ(lines.size(), c.before && !c.before->empty() ? 5u : 3u) << c.what;
    }
}

// Each of the three would do harm if simply opened for writing: the link would change outside.txt,
// the dangling link would create "nowhere", and a FIFO without a reader would block the open.
TEST(ValueFiles, ALinkOrFifoIsReportedAndNothingIsWrittenThroughIt) {
    TempFolder folder;
    const auto outside = folder.path() / "outside.txt";
    std::ofstream(outside, std::ios::binary) << "keep";
    std::filesystem::create_symlink(outside, folder.path() / "link.dat");
    std::filesystem::create_symlink(folder.path() / "nowhere", folder.path() / "dangling.dat");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.dat").c_str(), 0644), 0);
    const std::vector<double> rows = {1, 2};
    for (const char* name : {"link.dat", "dangling.dat", "fifo.dat"}) {
        const std::string report = Append(folder.path() / name, rows, 2, 1, 0);
        EXPECT_NE(report.find(name), std::string::npos) << report;
        EXPECT_NE(RefuseValueFile(folder.path() / name), "") << name;
    }
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere"));
    // A missing file is no reason to refuse, since an append creates it. The plain file below
    // passes too although it holds no header: this check does not judge the contents, which
    // MendValueFile does.
    EXPECT_EQ(RefuseValueFile(folder.path() / "missing.dat"), "");
    EXPECT_EQ(RefuseValueFile(outside), "");
}

TEST(ValueFiles, ATornEndIsCutBackToItsLastWholeCycleBeforeTheNextAppend) {
    TempFolder folder;
    const auto path = folder.path() / "x.dat";
    std::vector<double> rows(2 * 40);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = 0.5 + static_cast<double>(i);
    }
    // W: the header and a whole cycle; T: the next cycle's text, as its append writes it;
    // C: the text of the append after that.
    ASSERT_EQ(Append(path, rows, 2, 40, 0), "");
    // The three texts are cut out of one file by length. `after` comes from the same call that is
    // repeated in the loop below, so the two must match byte for byte.
    const std::string whole = ReadFile(path);
    ASSERT_EQ(Append(path, rows, 2, 40, 1), "");
    const std::string next = ReadFile(path).substr(whole.size());
    ASSERT_EQ(Append(path, rows, 2, 3, 2), "");
    const std::string after = ReadFile(path).substr(whole.size() + next.size());
    const size_t first = next.find('\n') + 1; // the length of its first line
    // As long as the whole next cycle, because an append first makes room for all its text. Each
    // torn file built from it therefore has its full length, with zero bytes where text is still
    // to come.
    const std::string zeros(next.size(), '\0');

    struct Case {
        const char* what;
        std::string file;     // as a killed append, or something else, left it
        std::string expected; // after mending
        // A phrase the mending report must contain.
        const char* says;
    };
    // With only the last byte zero, the whole cycle is known and is completed; any zero byte
    // earlier means it is dropped. Without zero bytes the cut goes back to a line, not a cycle.
    // Cutting 30 bytes by hand removes the last row of 19 bytes and 11 bytes of the one before,
    // leaving "0.00114;", so 38 of 40 rows stay. The rfind there starts at size - 32, the last
    // place where a CR LF still fits in the shortened text.
    const Case cases[] = {
        // A kill at each stage of an append: its room made, the lines after the first
        // partly written, the first line partly written, all but its last byte.
        {"room only", whole + zeros, whole, "ended inside a cycle: cut back by"},
        {"the rest partly",
         whole + zeros.substr(0, first) + next.substr(first, 70) +
             zeros.substr(0, next.size() - first - 70),
         whole, "to its last whole cycle"},
        {"the first line partly",
         whole + next.substr(0, 3) + zeros.substr(0, first - 3) +
             next.substr(first, next.size() - first - 1) + '\0',
         whole, "to its last whole cycle"},
        {"all but the last byte", whole + next.substr(0, next.size() - 1) + '\0', whole + next,
         "one byte short of its last cycle: the cycle was completed"},
        {"a first append killed", zeros.substr(0, 50), "", "cut back by 50 bytes"},
        // Torn otherwise: cut by hand, or by an older version's append.
        {"cut by hand", whole.substr(0, whole.size() - 30),
         whole.substr(0, whole.rfind("\r\n", whole.size() - 32) + 2),
         "ended inside a line: cut back by"},
        {"glued", whole + "0.1;2", whole, "to its last whole line"},
    };
    for (const Case& c : cases) {
        // The first pass mends separately and checks the report; the second leaves the mending to
        // the append. Both must end with the same bytes.
        for (const bool alone : {true, false}) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
            if (alone) {
                std::string mended;
                EXPECT_EQ(MendValueFile(path, "time;a;b", 2, mended), "") << c.what;
                EXPECT_NE(mended.find(c.says), std::string::npos) << c.what << ": " << mended;
                // Position 1, because the report opens with a quotation mark before the path.
                EXPECT_EQ(mended.find(path.string()), 1u) << mended;
                EXPECT_EQ(ReadFile(path), c.expected) << c.what;
            }
            // Every append mends first, whether or not a run did so before.
            ASSERT_EQ(Append(path, rows, 2, 3, 2), "") << c.what;
            // A file cut back to nothing has lost its header as well, so the append writes a new
            // one.
            const std::string header = c.expected.empty() ? "time;a;b\r\n" : "";
            EXPECT_EQ(ReadFile(path), c.expected + header + after) << c.what << ", alone " << alone;
        }
    }
    // A whole file is left as it is, and a missing one missing.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    // The old text shows that the call clears the report when there is nothing to mend.
    std::string mended = "x";
    EXPECT_EQ(MendValueFile(path, "time;a;b", 2, mended), "");
    EXPECT_EQ(mended, "");
    EXPECT_EQ(ReadFile(path), whole);
    EXPECT_EQ(MendValueFile(folder.path() / "missing.dat", "time;a;b", 2, mended), "");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing.dat"));
}

// The line between torn and foreign is whether an append could have left the end. "0.1;2" is the
// start of a row and is cut off in the test above, but "end of data" is not and is refused. Zero
// bytes followed by finished text are refused as well, because an append sets its last byte last.
// A row of four fields does not fit the time and two values.
TEST(ValueFiles, AFileNotWrittenAsThisProgramWritesOneIsRefusedAndLeftAsItIs) {
    TempFolder folder;
    const auto path = folder.path() / "x.dat";
    const std::vector<double> rows = {0.5, 1.5, 2.5, 3.5};
    ASSERT_EQ(Append(path, rows, 2, 2, 0), "");
    const std::string whole = ReadFile(path); // "time;a;b\r\n0;0.5;1.5\r\n3e-05;2.5;3.5\r\n"
    std::string lf = whole;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    const struct {
        const char* what;
        std::string file;
        const char* why;
    } cases[] = {
        {"line ends converted", lf, "its lines end in LF alone, not in CR LF"},
        {"a small file of one's own", "a;b\r\n1;2\r\n3;4\r\n", "its first line is not the header"},
        {"another header", "time;c;d\r\n0;1;2\r\n", "its first line is not the header"},
        {"a whole line that is not a row", whole + "0.1;2;3;4\r\n", "its last line is not a row"},
        {"text after the last row", whole + "end of data",
         "it does not end in a whole row of values"},
        {"a zero byte inside, text at the end", whole + std::string(3, '\0') + "0;1;2\r\n",
         "it holds zero bytes where no append"},
        {"zero bytes after text that is no row", whole + "x" + std::string(40, '\0'),
         "it holds zero bytes where no append"},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        std::string mended = "x";
        const std::string refused = MendValueFile(path, "time;a;b", 2, mended);
        std::string expected = "cannot record into \"";
        expected += path.string();
        expected += "\": ";
        expected += c.why;
        // rfind with position 0 tests whether the text starts with `expected`.
        EXPECT_EQ(refused.rfind(expected, 0), 0u) << c.what << ": " << refused;
        EXPECT_NE(refused.find("; it is left as it is"), std::string::npos) << refused;
        EXPECT_EQ(mended, "") << c.what;
        // The append must give the very same refusal, so it makes the same check itself before it
        // writes.
        EXPECT_EQ(Append(path, rows, 2, 2, 1), refused) << c.what;
        EXPECT_EQ(ReadFile(path), c.file) << c.what;
    }
}

TEST(ValueFiles, AFolderIsMendedToTheSameWholeRowsOrLeftWholeAsItIs) {
    // Cycles of 40 rows appended to the ten files, as the recorder appends them.
    const auto record = [](const std::filesystem::path& folder, int cycles) {
        TextBuffer text;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const ValueBuffers buffers(40, cycle * 40 * 3e-5);
            ASSERT_EQ(WriteValueFiles(buffers, folder, text), "");
        }
    };
    // Counts line ends and takes one off for the header.
    const auto rowsOf = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n') - 1;
    };
    // The files are written one after another, so a kill leaves those before the torn one with 120
    // rows and the rest with 80. All are brought to 80, the last cycle they share. Told is one
    // line for the torn file and one for all the longer files together, even when there are nine
    // of them. With flow.dat torn no file is longer, so one line is left. A single refused file
    // stops the mending of the whole folder, the torn file included.
    const struct {
        const char* what;
        const char* torn;  // its third cycle's append was killed at once: zero bytes
        const char* alien; // a file replaced by one not ours
        long rowsAfter;    // of every file; -1: every file as it was
        size_t told;       // lines
    } cases[] = {
        {"killed in the first file", "flow.dat", nullptr, 80, 1},
        {"killed in the third file", "pressure.dat", nullptr, 80, 2},
        {"killed in the last file", "cca.dat", nullptr, 80, 2},
        {"one file refused", "pressure.dat", "Vm.dat", -1, 0},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        record(folder.path(), 3);
        // The files before the torn one in the order of writing have its third cycle, the
        // files after it lack it.
        bool after = false;
        for (const ValueFile& file : kValueFiles) {
            const auto path = folder.path() / file.fileName;
            std::string text = ReadFile(path);
            if (file.fileName == std::string(c.torn)) {
                after = true;
                // The zero bytes stand for the room made for the third cycle before any of its
                // text was written.
                text = WithoutLastLines(text, 40) + std::string(2000, '\0');
            } else if (after) {
                text = WithoutLastLines(text, 40);
            }
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        }
        if (c.alien != nullptr) {
            std::ofstream(folder.path() / c.alien, std::ios::binary | std::ios::trunc) << "mine\n";
        }
        // Taken after the damage, since a refused folder must keep even its torn file as it is.
        std::vector<std::string> before;
        for (const ValueFile& file : kValueFiles) {
            before.push_back(ReadFile(folder.path() / file.fileName));
        }
        std::vector<std::string> told;
        const std::string refused = MendValueFolder(folder.path(), told);
        EXPECT_EQ(told.size(), c.told) << c.what;
        for (size_t f = 0; f < kValueFiles.size(); ++f) {
            const std::string text = ReadFile(folder.path() / kValueFiles[f].fileName);
            if (c.rowsAfter < 0) {
                EXPECT_EQ(text, before[f]) << c.what << ": " << kValueFiles[f].fileName;
                continue;
            }
            EXPECT_EQ(rowsOf(text), c.rowsAfter) << c.what << ": " << kValueFiles[f].fileName;
            EXPECT_EQ(text.find('\0'), std::string::npos) << c.what;
        }
        if (c.alien != nullptr) {
            EXPECT_NE(refused.find(c.alien), std::string::npos) << refused;
        } else {
            EXPECT_EQ(refused, "") << c.what;
            // Mended, the folder is whole: nothing more to do.
            EXPECT_EQ(MendValueFolder(folder.path(), told), "");
            // told still holds the lines of the first call, so this also checks that it is
            // cleared. told.front() is evaluated just when the check fails, and then the list is
            // not empty.
            EXPECT_TRUE(told.empty()) << c.what << ": " << told.front();
        }
    }
}

// 2000 steps have stride 2 and give 1000 lines, so every file has 3000 rows and volume.dat ends
// with 5000. One surplus cycle is cut off in the test above, but two are left and reported. That
// is no refusal: the returned string stays empty, and the torn flow.dat is still mended.
TEST(ValueFiles, FilesMoreThanACycleApartAreLeftAsTheyAreAndSaidSo) {
    TempFolder folder;
    TextBuffer text;
    // Cycles of 1000 lines; volume.dat took two more that the others missed (a full disk
    // for them, say), then an append to flow.dat was killed.
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(WriteValueFiles(ValueBuffers(2000, cycle * 1.0), folder.path(), text), "");
    }
    const auto volume = folder.path() / "volume.dat";
    const ValueBuffers more(2000, 3.0);
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Appends to volume.dat alone, past the other nine files. The start time is passed
        // separately, so one buffer serves for both cycles.
        ASSERT_EQ(AppendValueFile(volume, ValueFileHeader(ValueArray::Volume), 20,
                                  more.Array(ValueArray::Volume), 2000, 3.0 + cycle,
                                  kDefaultStepLength, text),
                  "");
    }
    const std::string volumeBefore = ReadFile(volume);
    // Opened for appending, so the three whole cycles stay and the zero bytes look like room made
    // for a fourth.
    std::ofstream(folder.path() / "flow.dat", std::ios::binary | std::ios::app)
        << std::string(500, '\0');
    std::vector<std::string> told;
    EXPECT_EQ(MendValueFolder(folder.path(), told), "");
    // The torn file is reported first, because the rows can be compared only once its end is
    // whole.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("flow.dat\" ended inside a cycle"), std::string::npos) << told[0];
    std::string left = "\"";
    left += volume.string();
    left += "\" left as they are";
    EXPECT_EQ(told[1].rfind(left, 0), 0u) << told[1];
    EXPECT_NE(told[1].find("the 3000 whole rows of"), std::string::npos) << told[1];
    EXPECT_NE(told[1].find("do not line up row by row"), std::string::npos) << told[1];
    EXPECT_EQ(ReadFile(volume), volumeBefore);
}
