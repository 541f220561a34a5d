// Lesson files: what a well-formed one holds, lessons written and read back to the same
// values (the doubles too), the line that is wrong in a bad one, the atomic save and a
// folder with a bad file among good ones.

#include "study/Lesson.h"

#include "TempFolder.h"

#include "model/Topology.h"
#include "plot/PlotQuantity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <sys/stat.h>

using namespace compartment;

namespace {

// The three bytes are the UTF-8 byte order mark, so the parse in the first test also shows that a
// file may begin with one. They stand in a literal of their own because a raw string would keep
// the backslashes as text; the compiler joins the two. Inside, a line that begins with a space
// continues the value above it.
constexpr const char* kContractility = "\xEF\xBB\xBF"
                                       R"(# the head
title: Contractility
text: Lower the contractility
 and watch the loop.
scenario: healthy
set: Frequency=75

window: Left Ventricle PV Loop
place: 0 0 0.5 1
axes: 0 0.00024 -1600 20000
reference: Healthy 1, t = 53 s
trace: LV LV 0x8080ff
points: 1.2e-4 933.3 1.21e-4 950.1
 1.22e-4 960

window: Time F
curve: Time LV_Ao
curve: Time LA_LV
reference-scenario: healthy

step: Lower LV.kChem.
 Then press F5.
question: Why does the loop move?
question: What happens to the EF?
predict: EF.LV ForwardCO
predict: Pmean.LA
change: LV.kChem=1.0e8
)";

// The least that makes a lesson: a title and one patient. With no windows and no steps it checks
// that the writer and the parser both cope with empty lists.
Lesson Minimal() {
    Lesson lesson;
    lesson.title = "A lesson";
    lesson.scenario = "healthy";
    return lesson;
}

} // namespace

TEST(Lesson, AFileGivesItsHeadWindowsAndSteps) {
    std::string error;
    // The optional is asserted before it is used, and the sizes of the lists are asserted before
    // most of the indexing below, since a failed ASSERT ends the test before a missing element is
    // read.
    const std::optional<Lesson> l = ParseLesson(kContractility, error);
    ASSERT_TRUE(l) << error;
    // Title, text, scenario, patient file, the setting's name and value.
    ASSERT_EQ(l->settings.size(), 1u);
    // The continued text: comes back as one line, its two parts joined by a single space.
    // patientFile stays empty because the patient is a scenario, and the setting's 75 is kept as
    // the text that was written, not as a number.
    EXPECT_EQ(
        (std::vector<std::string>{l->title, l->text, l->scenario, l->patientFile,
                                  l->settings[0].name, l->settings[0].value}),
        (std::vector<std::string>{"Contractility", "Lower the contractility and watch the loop.",
                                  "healthy", "", "Frequency", "75"}));
    ASSERT_EQ(l->windows.size(), 2u);

    const LessonWindow& loop = l->windows[0];
    EXPECT_EQ(loop.preset, "Left Ventricle PV Loop");
    EXPECT_EQ(loop.xType, plot_type::V);
    EXPECT_EQ(loop.yType, plot_type::P);
    EXPECT_EQ(loop.curves, (std::vector<LessonCurve>{{LV, LV}})); // the preset's
    ASSERT_TRUE(loop.place);
    EXPECT_EQ(*loop.place, (std::array<double, 4>{0, 0, 0.5, 1}));
    ASSERT_TRUE(loop.axes);
    // Compared exactly, not with a tolerance: the decimal text has to give the same double as the
    // literal in the source.
    EXPECT_EQ(loop.axes->xMax, 0.00024);
    EXPECT_EQ(loop.axes->yMin, -1600);
    ASSERT_TRUE(loop.reference);
    EXPECT_EQ(loop.reference->name, "Healthy 1, t = 53 s");
    // reference: gives a name and traces of its own, reference-scenario: names a scenario to take
    // the curves from. The first window uses the one and the second window the other, so each
    // checks that the other's field stays empty.
    EXPECT_EQ(loop.reference->scenario, "");
    ASSERT_EQ(loop.reference->traces.size(), 1u);
    const CurveTrace& trace = loop.reference->traces[0];
    EXPECT_EQ(trace.xIndex, LV);
    EXPECT_EQ(trace.yIndex, LV);
    // The file writes 0xRRGGBB, so 0x8080ff is red 80, green 80, blue ff. With the bytes in the
    // opposite order that is 0xff8080.
    EXPECT_EQ(trace.color, 0xff8080u); // kept as 0x00BBGGRR
    // Six numbers make three pairs: two on the points: line and the third on its continuation
    // line.
    ASSERT_EQ(trace.points.size(), 3u);
    EXPECT_EQ(trace.points[1].x, 1.21e-4);
    EXPECT_EQ(trace.points[2].y, 960);

    const LessonWindow& flows = l->windows[1];
    // "Time F" is a pair of axis codes and not a preset's name, so preset is empty and the curves
    // come from the curve: lines alone.
    EXPECT_EQ(flows.preset, "");
    EXPECT_EQ(flows.xType, plot_type::Time);
    EXPECT_EQ(flows.yType, plot_type::F);
    // Time has no compartment or connection to choose, so the x index of a curve over time is 0.
    EXPECT_EQ(flows.curves,
              (std::vector<LessonCurve>{{0, connection::LV_Ao}, {0, connection::LA_LV}}));
    EXPECT_FALSE(flows.place);
    EXPECT_FALSE(flows.axes);
    ASSERT_TRUE(flows.reference);
    EXPECT_EQ(flows.reference->scenario, "healthy");
    EXPECT_TRUE(flows.reference->traces.empty());

    ASSERT_EQ(l->steps.size(), 1u);
    const LessonStep& step = l->steps[0];
    EXPECT_EQ(step.text, "Lower LV.kChem. Then press F5.");
    EXPECT_EQ(step.questions,
              (std::vector<std::string>{"Why does the loop move?", "What happens to the EF?"}));
    // A second predict: adds to the first: two names from one line and one from the next, in the
    // order of the file.
    EXPECT_EQ(step.predict, (std::vector<std::string>{"EF.LV", "ForwardCO", "Pmean.LA"}));
    ASSERT_EQ(step.changes.size(), 1u);
    EXPECT_EQ(step.changes[0].name, "LV.kChem");
    // The value keeps its spelling. Turned into a number and back it could come out as 1e8, and
    // the written lesson would no longer equal the one read.
    EXPECT_EQ(step.changes[0].value, "1.0e8");

    // A value may begin on the line after its key.
    const std::optional<Lesson> later =
        ParseLesson("title:\n Contractility\nscenario: healthy\nstep:\n Do it.\n", error);
    ASSERT_TRUE(later) << error;
    EXPECT_EQ(later->title, "Contractility");
    EXPECT_EQ(later->steps[0].text, "Do it.");

    // The same file with Windows line ends.
    std::string crlf;
    // Every line end of the literal becomes CR LF, those before continuation lines included. A CR
    // left at the end of a value would make the comparison with the first lesson fail.
    for (const char ch : std::string(kContractility)) {
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    const std::optional<Lesson> windows = ParseLesson(crlf, error);
    ASSERT_TRUE(windows) << error;
    EXPECT_TRUE(*windows == *l);
}

// Each lesson goes to text, back to a lesson and to text again. Equal lessons show that nothing is
// lost, and equal texts show that the writer has one form for a given lesson. A field added to a
// lesson belongs in the saved one below, or its loss would go unseen.
TEST(Lesson, WrittenLessonsReadBackEqual) {
    std::string error;
    std::vector<Lesson> lessons;
    lessons.push_back(*ParseLesson(kContractility, error));
    lessons.push_back(Minimal());

    // A saved patient, texts long enough to wrap, odd spacing, every curve kind.
    Lesson saved;
    saved.title = "Valve  disease: stenosis  against regurgitation";
    // Built to strain the wrapping: a word of 300 characters that fits on no line, a double space
    // near a likely break, which would shrink if the break swallowed it, and letters of two bytes
    // each, which a break must not split.
    saved.text = std::string(300, 'x') + " short words " + std::string(30, 'y') +
                 " a  double space at the end of a long line " + std::string(70, 'z') +
                 " \xC3\xA9l\xC3\xA8ve";
    saved.patientFile = "aortic stenosis 1.ptn";
    LessonWindow cells;
    cells.xType = plot_type::Time;
    cells.yType = plot_type::Vm;
    cells.curves = {{0, RA}, {0, LV}};
    // The third number needs all 17 significant digits to read back to the same double. The window
    // also touches the bottom edge, 0.2 + 0.8 = 1, which is still allowed; a sum above 1 is
    // refused.
    cells.place = std::array<double, 4>{0.1, 0.2, 0.30000000000000004, 0.8};
    cells.axes = AxisRanges{0, 0.7999999999999999, -0.09, 0.05};
    saved.windows.push_back(cells);
    LessonWindow devices;
    devices.xType = plot_type::V;
    devices.yType = plot_type::F;
    devices.curves = {{DialysisPump, connection::DialysisPump_Sv},
                      {SaaSvShunt, connection::RP_ORP}};
    saved.windows.push_back(devices);
    // A preset's window with curves of its own and a reference of awkward doubles.
    LessonWindow wiggers;
    wiggers.preset = "Pressures (Wiggers Diagram)";
    wiggers.xType = plot_type::Time;
    wiggers.yType = plot_type::P;
    // These curves are not the preset's, so the writer has to put them in the file. If it wrote
    // the preset's name alone, the parser would fill in the preset's curves and the lessons would
    // differ.
    wiggers.curves = {{0, Ao}};
    LessonReference reference;
    reference.scenario = "healthy";
    // Red 11, green 22 and blue 33 all differ, so a mix-up of the byte order between memory and
    // file cannot cancel out. In the file this colour is 0x112233.
    CurveTrace awkward{0, Ao, 0x00332211, {}};
    // Doubles that a short decimal form would change: a third, a negative zero, the least
    // subnormal, the greatest finite value, the edge between subnormal and normal numbers, and the
    // next double after 1.
    const double values[] = {0.1,
                             1.0 / 3,
                             -0.0,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::min(),
                             123456789012345678.0,
                             2.2250738585072009e-308,
                             0.30000000000000004,
                             std::nextafter(1.0, 2.0)};
    // Neighbours are paired, so ten values give nine points and each inner value serves once as y
    // and once as x. Point 2 is (-0.0, 5e-324); the checks at the end of the test rely on that
    // place in the list.
    for (size_t i = 0; i + 1 < std::size(values); ++i) {
        awkward.points.push_back({values[i], values[i + 1]});
    }
    // A hundred points more, too many for one line, so the writer has to continue the value over
    // several lines without parting or dropping a number.
    for (int i = 0; i < 100; ++i) {
        awkward.points.push_back({i * 0.001, std::sin(i * 0.1) * 1e4});
    }
    reference.traces.push_back(awkward);
    // One point is the least a trace can have, as an empty points: is refused.
    reference.traces.push_back({0, LV, 0x00ffffff, {{0, 0}}});
    wiggers.reference = reference;
    saved.windows.push_back(wiggers);
    LessonWindow unnamed; // a reference with neither name nor curves
    unnamed.preset = "Valve Flows";
    unnamed.xType = plot_type::Time;
    unnamed.yType = plot_type::F;
    // A window read with a preset's name and no curve: lines gets the preset's curves, so they
    // have to be set here for the comparison to hold.
    unnamed.curves = FindLessonPreset("Valve Flows")->curves;
    // Present but empty, which is not the same as no reference: the writer has to leave a mark of
    // it in the file.
    unnamed.reference = LessonReference{};
    saved.windows.push_back(unnamed);
    LessonStep step;
    // The colon and the # both have a meaning in a lesson file. Inside a value they are plain text
    // and must come back as such.
    step.text = "Open the patient: # not a comment";
    step.questions = {"Q: " + std::string(200, 'q') + " end"};
    step.predict = {"EF.LV", "Backward.Mitral", "ForwardCO"};
    step.changes = {{"FlowArea[2]", "1e-5"}, {"R[9]", "2.3e8"}};
    saved.steps.push_back(step);
    saved.steps.push_back({"Look again.", {}, {}, {}});
    lessons.push_back(saved);

    for (const Lesson& lesson : lessons) {
        const std::string text = WriteLesson(lesson);
        const std::optional<Lesson> back = ParseLesson(text, error);
        ASSERT_TRUE(back) << error << "\n" << text;
        EXPECT_TRUE(*back == lesson) << text;
        EXPECT_EQ(WriteLesson(*back), text);
        // Walks the text line by line. It counts on the last line ending in a line end, since
        // start moves to one past the place found.
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            // The length is in bytes. The search for a space begins at the second character,
            // because the first may be the space that marks a continuation line; with no other
            // space the line is a single word and may be longer than 92.
            const std::string line = text.substr(start, end - start);
            // Texts wrap; a word longer than a line stays whole.
            EXPECT_TRUE(line.size() <= 92 || line.find(' ', 1) == std::string::npos ||
                        line.find("xxxxxxxxxx") != std::string::npos)
                << line;
        }
    }
    // The bits of the doubles, -0 included.
    const std::optional<Lesson> back = ParseLesson(WriteLesson(saved), error);
    ASSERT_TRUE(back);
    // Checked by the sign bit because == holds between -0.0 and 0.0, so the equality of the
    // lessons above would not show a lost sign.
    EXPECT_TRUE(std::signbit(back->windows[2].reference->traces[0].points[2].x));
    EXPECT_EQ(back->windows[2].reference->traces[0].points[2].y, 5e-324);
}

TEST(Lesson, ABadLineIsNamedWithWhatIsWrong) {
    const std::string head = "title: t\nscenario: healthy\n";             // lines 1 and 2
    const std::string window = head + "window: Left Ventricle PV Loop\n"; // line 3
    const std::string step = head + "step: Do it.\n";                     // line 3
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {head + "colour: red", "line 3: unknown key \"colour\""},
        {head + "text: a\rb", "line 3: a control character (0x0D) in the line"},
        {head + "text: a\n b\x01", "line 4: a control character (0x01) in the line"},
        {head + "set LV.kChem=1", "line 3: expected \"key: value\""},
        {" continued", "line 1: a continuation line follows no"},
        {head + " continued", "line 3: a continuation line follows no"},
        {"title: t\xC0\xAF", "line 1: not UTF-8 text (lesson files are UTF-8)"},
        {head + "patient: a.ptn", "line 3: a lesson has one patient"},
        {"title: t\npatient: ../a.ptn", "line 2: patient: takes a file name"},
        {"title: t\npatient: /tmp/a.ptn", "line 2: patient: takes a file name"},
        {"title: t\npatient: sub\\a.ptn", "line 2: patient: takes a file name"},
        {"title: t\npatient: ..", "line 2: patient: takes a file name"},
        {"title: t\nset: LV.kChem=1\npatient: a.ptn", "line 2: set: changes a scenario"},
        {"title: t\nstep: s", "a lesson needs its patient"},
        {"scenario: healthy", "a lesson needs a title"},
        {head + "set: LV.kChem=fast", "line 3: a setting is NAME=NUMBER"},
        {head + "set: LV.kChem=inf", "line 3: a setting is NAME=NUMBER"},
        {head + "title: again", "line 3: a second title:"},
        {window + "title: late", "line 4: title: belongs to the lesson's head"},
        {head + "points: 1 2", "line 3: points: belongs to a window:"},
        {head + "curve: LV LV", "line 3: curve: belongs to a window:"},
        {head + "question: why?", "line 3: question: belongs to a step:"},
        {window + "predict: EF.LV", "line 4: predict: belongs to a step:"},
        {step + "window: Valve Flows", "line 4: the windows come before the first step:"},
        {step + "axes: 0 1 0 1", "line 4: axes: belongs to a window:"},
        {head + "window: Loop", "line 3: unknown window \"Loop\""},
        {head + "window: Time Time", "line 3: unknown window"},
        {head + "window: V", "line 3: unknown window"},
        {head + "window: V P F", "line 3: unknown window"},
        {window + "curve: LV", "line 4: a curve is its x and y"},
        {window + "curve: LV Lv", "line 4: \"Lv\" is no compartment of the P axis"},
        {head + "window: Time F\ncurve: Time LV", "line 4: \"LV\" is no connection of the F"},
        {head + "window: Time P\ncurve: LV LV", "line 4: a time axis's curves take Time"},
        {head + "window: Time Vm\ncurve: Time Ao", "line 4: \"Ao\" is no heart chamber"},
        {window + "place: 0 0 0.5", "line 4: place: is left top width height"},
        {window + "place: 0 0 1.5 1", "line 4: place: is left top width height"},
        {window + "place: -0.1 0 0.5 1", "line 4: place: is left top width height"},
        {window + "place: 0.6 0 0.5 1", "line 4: place: is left top width height"},
        {window + "place: 0 0 0 1", "line 4: place: is left top width height"},
        {window + "place: 0 0 1 1\nplace: 0 0 1 1", "line 5: a second place:"},
        {window + "axes: 0 1 2 2", "line 4: axes: is xMin xMax yMin yMax"},
        {window + "axes: 1 0 0 1", "line 4: axes: is xMin xMax yMin yMax"},
        {window + "axes: 0 1 0 1e999", "line 4: axes: is xMin xMax yMin yMax"},
        {window + "axes: 0 1 0 nan", "line 4: axes: is xMin xMax yMin yMax"},
        {window + "axes: 0 1 0", "line 4: axes: is xMin xMax yMin yMax"},
        {window + "axes: 0 1 0 0x10", "line 4: axes: is xMin xMax yMin yMax"},
        {window + "trace: LV LV 8080ff\npoints: 1 2", "line 4: a colour is 0xRRGGBB"},
        {window + "trace: LV LV 0x8080f\npoints: 1 2", "line 4: a colour is 0xRRGGBB"},
        {window + "trace: LV LV 0x8080fg\npoints: 1 2", "line 4: a colour is 0xRRGGBB"},
        {window + "trace: LV LV 0x+80800\npoints: 1 2", "line 4: a colour is 0xRRGGBB"},
        {window + "trace: LV LV\npoints: 1 2", "line 4: a trace is its x, y and colour"},
        {window + "trace: LV LV 0x8080ff\npoints: 1 2 3", "line 5: points are x y pairs"},
        {window + "trace: LV LV 0x8080ff\npoints:", "line 5: points are x y pairs"},
        {window + "trace: LV LV 0x8080ff\npoints: 1 2\n 3 4\n 5 inf", "line 7: points are finite"},
        {step + "predict: EF.LV\n ForwardCO\n EF", "line 6: unknown quantity \"EF\""},
        {window + "trace: LV LV 0x8080ff\npoints: 1 2 3 -nan", "line 5: points are finite"},
        {window + "trace: LV LV 0x8080ff\naxes: 0 1 0 1", "line 4: a trace: needs its points:"},
        {window + "trace: LV LV 0x8080ff", "line 4: a trace: needs its points:"},
        {window + "points: 1 2", "line 4: points: follows the trace:"},
        {window + "trace: LV LV 0x8080ff\npoints: 1 2\npoints: 1 2", "line 6: points: follows"},
        {window + "reference: a\nreference: b", "line 5: a second reference:"},
        {window + "reference-scenario: two words", "line 4: reference-scenario: takes"},
        {step + "predict: EF", "line 4: unknown quantity \"EF\""},
        {step + "predict:", "line 4: predict: names the quantities"},
        {step + "change: LV.kChem", "line 4: a change is NAME=NUMBER"},
        {step + "change: LV.kChem=1e8x", "line 4: a change is NAME=NUMBER"},
        {step + "question:", "line 4: question: is empty"},
        {head + "step:", "line 3: a step needs its text"},
        {head + "scenario:", "line 3: a lesson has one patient"},
        {"title: t\nscenario: heart failure", "line 2: scenario: takes a scenario's name"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so that a message left by the case before cannot pass for
        // this one's.
        std::string error;
        EXPECT_FALSE(ParseLesson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n -> " << error;
    }
}

TEST(Lesson, AHostileFileCostsBoundedMemory) {
    std::string error;
    std::string points = "title: t\nscenario: healthy\nwindow: V P\ntrace: LV LV 0x000000\npoints:";
    for (size_t i = 0; i <= kLessonTracePoints; ++i) {
        points += " 1 2";
    }
    EXPECT_FALSE(ParseLesson(points, error));
    EXPECT_NE(error.find("line 5: more than 20000 points"), std::string::npos) << error;

    std::string windows = "title: t\nscenario: healthy\n";
    for (size_t i = 0; i <= kLessonWindows; ++i) {
        windows += "window: V P\n";
    }
    EXPECT_FALSE(ParseLesson(windows, error));
    EXPECT_NE(error.find("more than 32 windows"), std::string::npos) << error;

    // Apart from its size the text is sound: the filling is a comment. So the size alone is what
    // has it refused, both as a string here and as a file below, where the message also names the
    // file.
    const std::string huge = "title: t\nscenario: healthy\n#" + std::string(kLessonFileBytes, 'x');
    EXPECT_FALSE(ParseLesson(huge, error));
    EXPECT_NE(error.find("larger than a lesson may be"), std::string::npos) << error;
    const TempFolder folder;
    const std::filesystem::path file = folder.path() / "huge.qlesson";
    WriteFile(file, huge);
    EXPECT_FALSE(ReadLessonFile(file, error));
    EXPECT_NE(error.find("huge.qlesson\" is larger"), std::string::npos) << error;
}

TEST(Lesson, AFileIsSavedWholeOrNotAtAll) {
    const TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    const std::filesystem::path file = folder / "saved.qlesson";
    std::string error;
    Lesson lesson = *ParseLesson(kContractility, error);
    ASSERT_TRUE(WriteLessonFile(file, lesson, error)) << error;
    std::optional<Lesson> back = ReadLessonFile(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(*back == lesson);
    // The path comes from the reading of the file: ParseLesson is given only text and has no path
    // to set.
    EXPECT_EQ(back->file, file);

    // A folder that takes no new file: the old file stays as it was.
    const std::string before = ReadFile(file);
    ::chmod(folder.c_str(), 0500);
    // The title is changed so that a save that got through would show in the file's contents.
    lesson.title = "changed";
    // The result is only kept here and is checked after the folder's rights are restored, so that
    // the folder is writable again whatever the outcome.
    const bool saved = WriteLessonFile(file, lesson, error);
    ::chmod(folder.c_str(), 0700);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(saved);
        EXPECT_NE(error.find("cannot save \"" + file.string() + "\""), std::string::npos) << error;
        EXPECT_EQ(ReadFile(file), before);
        // One entry, the lesson itself: the failed save left no half-written file beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  1);
    }
    // The folder is not made on the way: a save into one that does not exist fails.
    EXPECT_FALSE(WriteLessonFile(folder / "missing" / "a.qlesson", lesson, error));
    // A lesson that would not read back is not written over one that does.
    const std::string kept = ReadFile(file);
    Lesson untitled = lesson;
    untitled.title.clear();
    EXPECT_FALSE(WriteLessonFile(file, untitled, error));
    // The message quotes the parser's own complaint about the text that was to be saved, so the
    // text is read back before the old file is touched.
    EXPECT_NE(error.find("would not read back (line 1: title: is empty)"), std::string::npos)
        << error;
    // Compared with the contents read just before, not with the earlier copy: run as root, the
    // save into the closed folder goes through and the file then holds the changed title.
    EXPECT_EQ(ReadFile(file), kept);
    EXPECT_FALSE(ReadLessonFile(folder / "missing.qlesson", error));
    EXPECT_NE(error.find("cannot read \""), std::string::npos) << error;
}

TEST(Lesson, AFolderGivesItsGoodLessonsAndNamesTheBadOnes) {
    const TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    // Written with b before a, while the result is expected with a first, so the order is by file
    // name and not by creation. The text file must be passed over without a message.
    const std::pair<const char*, const char*> files[] = {
        {"b.qlesson", "title: B\nscenario: healthy\n"},
        {"a.qlesson", "title: A\npatient: a.ptn\n"},
        {"broken.qlesson", "title: C\nscenario: healthy\nwindow: nothing\n"},
        {"notes.txt", "not a lesson"},
    };
    for (const auto& [name, text] : files) {
        WriteFile(folder / name, text);
    }
    std::string error;
    std::vector<std::string> titles;
    for (const Lesson& lesson : LoadLessons(folder, error)) {
        titles.push_back(lesson.title + " in " + lesson.file.filename().string());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"A in a.qlesson", "B in b.qlesson"}));
    // A message does not mean that nothing was loaded: the good lessons are returned and the bad
    // file is reported beside them.
    EXPECT_NE(error.find("broken.qlesson\": line 3: unknown window"), std::string::npos) << error;

    EXPECT_TRUE(LoadLessons(folder / "none", error).empty());
    EXPECT_NE(error.find("cannot read the lesson folder"), std::string::npos) << error;
}

TEST(Lesson, ThePresetsAreTheFourGraphWindows) {
    ASSERT_EQ(LessonPresets().size(), 4u);
    for (const LessonPreset& preset : LessonPresets()) {
        // The addresses are compared, so the lookup has to return the entry of the list itself,
        // and the loop has to take each preset by reference; a copy would have another address.
        EXPECT_EQ(FindLessonPreset(preset.name), &preset);
        for (const LessonCurve& curve : preset.curves) {
            EXPECT_FALSE(PlotIndexName(preset.xType, curve.xIndex).empty()) << preset.name;
            EXPECT_FALSE(PlotIndexName(preset.yType, curve.yIndex).empty()) << preset.name;
        }
    }
    EXPECT_EQ(FindLessonPreset("Left Ventricle PV Loop")->curves,
              (std::vector<LessonCurve>{{LV, LV}}));
    EXPECT_EQ(FindLessonPreset("nothing"), nullptr);
    // Every index name reads back to its index.
    for (uint32_t type = 0; type < plot_type::Count; ++type) {
        EXPECT_EQ(PlotTypeOfCode(PlotTypeCode(type)), type);
        // Runs from one below the first connection to one past the last, so PlotIndexName also
        // gets indexes that have no name. It answers those with an empty name, which is skipped.
        for (int32_t index = -1; index <= kConnectionCount; ++index) {
            const std::string_view name = PlotIndexName(type, index);
            if (!name.empty()) {
                EXPECT_EQ(PlotIndexOfName(type, name), index) << name;
            }
        }
    }
}

// Damages sound lessons at random and allows two outcomes: a refusal with a message of the known
// form, or a lesson that survives being written and read. The result is compared with its own
// parse and not with the seed, since a damage may well change a value and leave the file readable.
TEST(Lesson, AnyDamagedFileIsRefusedByItsLineOrReadsBackEqual) {
    std::vector<std::string> seeds = {kContractility};
    std::string error;
    for (const Lesson& lesson : LoadLessons(LessonFolder(RunningProgramFolder()), error)) {
        seeds.push_back(WriteLesson(lesson));
    }
    // The lesson of this file and at least three from the program's folder. Without this check a
    // folder that was not found would quietly leave one seed.
    ASSERT_GE(seeds.size(), 4u) << error;
    // A fixed seed: mt19937 gives the same sequence everywhere, so a failure comes back on the
    // next run as long as the lessons are the same.
    std::mt19937 random(11);
    // Mostly characters the format gives a meaning to, so that damages hit the grammar and not
    // only the words. They are drawn one byte at a time, so half of a two-byte letter can turn up,
    // and 0xFF occurs in no UTF-8 text. The literal is split because the a after it would be taken
    // as another hex digit.
    const std::string bytes = "\n :#=0x.e-9 \t\r\xC3\xA9\xFF"
                              "aLVT";
    int read = 0;
    for (const std::string& seed : seeds) {
        for (int i = 0; i < 1500; ++i) {
            std::string text = seed;
            // One to three damages. Each erases at most 8 bytes, 24 in all, so the text never
            // becomes empty and the remainder by its size below is defined.
            for (int c = 1 + static_cast<int>(random() % 3); c > 0; --c) {
                const size_t at = random() % text.size();
                switch (random() % 3) {
                case 0:
                    text[at] = bytes[random() % bytes.size()];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 8);
                    break;
                default:
                    text.insert(at, 1, bytes[random() % bytes.size()]);
                }
            }
            const std::optional<Lesson> lesson = ParseLesson(text, error);
            if (!lesson) {
                // rfind with position 0 asks whether the message begins with the words. The second
                // form is for a lesson whose title or patient was damaged away, where there is no
                // line to name.
                EXPECT_TRUE(error.rfind("line ", 0) == 0 || error.rfind("a lesson needs", 0) == 0)
                    << error;
                continue;
            }
            ++read;
            const std::string written = WriteLesson(*lesson);
            const std::optional<Lesson> back = ParseLesson(written, error);
            ASSERT_TRUE(back) << error << "\n" << text;
            EXPECT_TRUE(*back == *lesson) << text;
            EXPECT_EQ(WriteLesson(*back), written);
        }
    }
    // Keeps the test from passing emptily: if nearly all of the 6000 or more damaged texts were
    // refused, the write and read checks would hardly have run.
    EXPECT_GT(read, 100); // many damages leave a readable lesson
}
