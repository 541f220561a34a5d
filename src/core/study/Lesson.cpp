/*
 * Turns the text of a lesson into a Lesson and back. ParseLesson feeds the key lines from
 * ReadKeyValueLines to a LessonReader, which fills the lesson in file order, head, then windows,
 * then steps; Finish checks what can be judged only at the end. WriteLesson gives text in that
 * same order, wrapped so that the reader joins it again. WriteLessonFile parses its own text
 * before it saves, so reader and writer have to change together. The tables of quantity,
 * compartment and connection names serve both directions, and a name's place in its table is its
 * index.
 */
#include "Lesson.h"

#include "DataFolder.h"
#include "KeyValueText.h"
#include "LessonQuantity.h"
#include "document/AtomicFile.h"
#include "document/ByteStream.h"
#include "model/ParameterNames.h"
#include "model/Topology.h"
#include "plot/PlotQuantity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// The order has to follow the plot_type values: PlotTypeCode indexes the table by type and
// PlotTypeOfCode returns the place found as the type.
constexpr std::array<std::string_view, plot_type::Count> kTypeCodes = {
    "Time", "P", "V", "F", "Vm", "CCa", "IK", "Ix", "Is", "Ist", "INa"};

// The compartments and connections by the names the model's code gives them.
constexpr std::array<std::string_view, kCompartmentCount> kCompartments = {
    "RA", "RV", "Pa",  "Paa", "Pc",  "PV",  "LA", "LV",     "Ao",         "Saa",
    "Sc", "Sv", "Haa", "Hv",  "IRP", "ORP", "RP", "Kidney", "SaaSvShunt", "DialysisPump"};
// Indexed by connection number, so a connection added to the model needs its name at the same
// place here; the table's size alone would not show a wrong order.
constexpr std::array<std::string_view, kConnectionCount> kConnections = {
    "RA_RV",     "RV_Pa",          "Pa_Paa",        "Paa_Pc",           "Pc_PV",
    "PV_LA",     "LA_LV",          "LV_Ao",         "Ao_Saa",           "Saa_Sc",
    "Sc_Sv",     "Sv_RA",          "Ao_Haa",        "Haa_Hv",           "Hv_Sv",
    "LV_IRP",    "ORP_Ao",         "IRP_RP",        "RP_ORP",           "Saa_Kidney",
    "Kidney_Sv", "Saa_SaaSvShunt", "SaaSvShunt_Sv", "Saa_DialysisPump", "DialysisPump_Sv"};

bool IsChamber(int32_t index) {
    return index == compartment::RA || index == compartment::RV || index == compartment::LA ||
           index == compartment::LV;
}

// What the indices of a quantity type are, for an error: "compartment".
std::string IndexKind(uint32_t type) {
    // A time axis falls to the default too, but Index replaces the whole message for that type.
    switch (type) {
    case plot_type::P:
    case plot_type::V:
        return "compartment";
    case plot_type::F:
        return "connection";
    default:
        return "heart chamber (RA, RV, LA, LV)";
    }
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The words of a value, split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
    // The words are views into text, not copies: text has to outlive them, and FailAt relies on
    // their addresses to find the line a word stands on.
    std::vector<std::string_view> words;
    for (;;) {
        text = TrimBlanks(text);
        if (text.empty()) {
            return words;
        }
        const size_t end = text.find_first_of(" \t");
        words.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
}

std::optional<double> Number(std::string_view text) {
    double value = 0;
    return ParseFiniteNumber(std::string(text), value) ? std::optional<double>(value)
                                                       : std::nullopt;
}

// Four finite numbers and nothing else.
std::optional<std::array<double, 4>> FourNumbers(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    // The count is checked before any word is read, so a fifth number is refused rather than
    // dropped.
    if (words.size() != 4) {
        return std::nullopt;
    }
    std::array<double, 4> numbers{};
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<double> number = Number(words[i]);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return numbers;
}

// NAME=NUMBER, as --set takes it.
std::optional<ScenarioSetting> Setting(std::string_view value) {
    // The first '=' splits, so "a=b=3" has the value "b=3", which is no number and is refused.
    const size_t equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return std::nullopt;
    }
    // The value stays text after the check, so a lesson written again shows the digits its file
    // had.
    ScenarioSetting setting{std::string(TrimBlanks(value.substr(0, equals))),
                            std::string(TrimBlanks(value.substr(equals + 1)))};
    if (setting.name.empty() || !Number(setting.value)) {
        return std::nullopt;
    }
    return setting;
}

// A patient file beside the lesson: a bare file name.
bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
}

// 0xRRGGBB as the curves keep it, 0x00BBGGRR.
std::optional<uint32_t> Colour(std::string_view text) {
    // Exactly eight characters, which the fixed offsets 2 and 8 below count on; a short form such
    // as 0xfff is refused.
    if (text.size() != 8 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return std::nullopt;
    }
    uint32_t rgb = 0;
    const auto [end, code] = std::from_chars(text.data() + 2, text.data() + 8, rgb, 16);
    // Reading stops at the first character that is no hex digit, so the end tells whether all six
    // were: 0x12345g stops one short.
    if (code != std::errc() || end != text.data() + 8) {
        return std::nullopt;
    }
    // Swaps the outer bytes and keeps the middle one: 0x8080ff gives 0xff0000 | 0x8000 | 0x80 =
    // 0xff8080. ColourText swaps them back.
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// The part of the file being read. It moves forward only: from the head to the windows to the
// steps, or from the head straight to the steps in a lesson without windows.
enum class Part { Head, Window, Step };

// Keys whose value may go on over the next lines.
bool Continues(std::string_view key) {
    // Has to name each key that WriteText or the points of WriteWindow may wrap; a key missing
    // here would make its own continuation lines stray ones.
    return key == "title" || key == "text" || key == "points" || key == "step" ||
           key == "question" || key == "predict";
}

bool IsHeadKey(std::string_view key) {
    return key == "title" || key == "text" || key == "scenario" || key == "patient" || key == "set";
}

bool IsWindowKey(std::string_view key) {
    return key == "curve" || key == "place" || key == "axes" || key == "reference" ||
           key == "reference-scenario" || key == "trace" || key == "points";
}

bool IsStepKey(std::string_view key) {
    return key == "question" || key == "predict" || key == "change";
}

// Reads one lesson's key lines in order.
class LessonReader {
public:
    // Called once for each key line, in file order; after a false the lesson is half filled and
    // Finish is not to be asked for it.
    bool Take(const KeyValueLine& line, std::string& error);
    // Called once, after the last line: it moves the lesson out of the reader.
    std::optional<Lesson> Finish(std::string& error);

private:
    // Returns false in each case, so that a caller can report and leave in one statement.
    bool Fail(const std::string& why, std::string& error) const {
        error = LineError(m_line, why);
        return false;
    }
    // The same for a word of the value, named by the line it stands on.
    bool FailAt(std::string_view word, const std::string& why, std::string& error) const {
        const std::string& value = m_current->value;
        // A word that does not point into the current value cannot be placed; the error then names
        // the line of the key.
        const bool inValue =
            word.data() >= value.data() && word.data() <= value.data() + value.size();
        error = LineError(
            inValue ? m_current->LineOf(static_cast<size_t>(word.data() - value.data())) : m_line,
            why);
        return false;
    }
    bool Head(std::string_view key, const std::string& value, std::string& error);
    bool Window(std::string_view key, const std::string& value, std::string& error);
    bool Step(std::string_view key, const std::string& value, std::string& error);
    bool TakeWindow(const std::string& value, std::string& error);
    std::optional<int32_t> Index(uint32_t type, std::string_view name, std::string& error) const;
    // The last window's reference, made on first use, so that reference:, reference-scenario: and
    // trace: may come in any order.
    LessonReference& Reference();

    Lesson m_lesson;
    Part m_part = Part::Head;
    int m_line = 0;
    const KeyValueLine* m_current = nullptr; // the line being taken
    // Line of the first set:, 0 while there is none; Finish needs it to name the line that clashes
    // with a patient file.
    int m_firstSetLine = 0;
    bool m_tracePending = false; // the last line was a trace: that awaits its points:
    int m_traceLine = 0;
    // What the current window has been given already, to refuse a second one; TakeWindow clears
    // these for each new window.
    bool m_place = false, m_axes = false, m_referenceName = false, m_referenceScenario = false;
    // Whether the current window has a curve: line of its own yet, which decides if the next one
    // replaces the preset's curves.
    bool m_curvesGiven = false;
};

bool LessonReader::Take(const KeyValueLine& line, std::string& error) {
    m_line = line.line;
    // The line belongs to the caller and is filled anew for the next key, so this pointer is good
    // only during the call.
    m_current = &line;
    const std::string_view key = line.key;
    // Comes before the other checks, so that whatever key follows a trace without points, the
    // error names the trace. A trace at the very end of the file is caught in Finish.
    if (m_tracePending && key != "points") {
        error = LineError(m_traceLine, "a trace: needs its points: on the next line");
        return false;
    }
    if (IsHeadKey(key)) {
        if (m_part != Part::Head) {
            return Fail(std::string(key) +
                            ": belongs to the lesson's head, before the first window: or step:",
                        error);
        }
        return Head(key, line.value, error);
    }
    if (key == "window") {
        // A window after a window is fine. After a step it is refused, since the keys that follow
        // are taken by the part the reader is in.
        if (m_part == Part::Step) {
            return Fail("the windows come before the first step:", error);
        }
        return TakeWindow(line.value, error);
    }
    if (IsWindowKey(key)) {
        if (m_part != Part::Window) {
            return Fail(std::string(key) + ": belongs to a window: and follows it", error);
        }
        return Window(key, line.value, error);
    }
    if (key == "step") {
        if (m_lesson.steps.size() == kLessonSteps) {
            return Fail("more than " + std::to_string(kLessonSteps) + " steps", error);
        }
        if (line.value.empty()) {
            return Fail("a step needs its text", error);
        }
        // From here on head and window keys are refused, and question:, predict: and change: go to
        // the step added last.
        m_part = Part::Step;
        m_lesson.steps.push_back({line.value, {}, {}, {}});
        return true;
    }
    if (IsStepKey(key)) {
        if (m_part != Part::Step) {
            return Fail(std::string(key) + ": belongs to a step: and follows it", error);
        }
        return Step(key, line.value, error);
    }
    return Fail("unknown key " + Quoted(key), error);
}

bool LessonReader::Head(std::string_view key, const std::string& value, std::string& error) {
    if (key == "title" || key == "text") {
        // An empty value is refused below, so a text that is not empty also serves as the mark
        // that the key was given.
        std::string& text = key == "title" ? m_lesson.title : m_lesson.text;
        if (!text.empty()) {
            return Fail("a second " + std::string(key) + ":", error);
        }
        if (value.empty()) {
            return Fail(std::string(key) + ": is empty", error);
        }
        text = value;
    } else if (key == "scenario" || key == "patient") {
        // Asks for both names, so it refuses a second line of the same key as well as one of each.
        if (!m_lesson.scenario.empty() || !m_lesson.patientFile.empty()) {
            return Fail("a lesson has one patient: one scenario: or one patient: line", error);
        }
        if (key == "scenario") {
            if (value.empty() || value.find_first_of(" \t") != std::string::npos) {
                return Fail("scenario: takes a scenario's name, such as heart-failure", error);
            }
            m_lesson.scenario = value;
        } else {
            if (!IsBareFileName(value)) {
                return Fail("patient: takes a file name in the lesson's own folder (no folder, "
                            "no \"..\"), such as failing.ptn",
                            error);
            }
            m_lesson.patientFile = value;
        }
    } else { // set
        // The setting's form is checked here, not whether a parameter of that name exists.
        std::optional<ScenarioSetting> setting = Setting(value);
        if (!setting) {
            return Fail("a setting is NAME=NUMBER", error);
        }
        // Only remembered here: a patient: line may still follow in the head, so whether set: is
        // allowed is settled in Finish.
        if (m_firstSetLine == 0) {
            m_firstSetLine = m_line;
        }
        m_lesson.settings.push_back(std::move(*setting));
    }
    return true;
}

bool LessonReader::TakeWindow(const std::string& value, std::string& error) {
    if (m_lesson.windows.size() == kLessonWindows) {
        return Fail("more than " + std::to_string(kLessonWindows) + " windows", error);
    }
    LessonWindow window;
    // Presets are tried first, by their full name with its blanks. The window starts with a copy
    // of the preset's curves, which hold unless the file gives its own.
    if (const LessonPreset* preset = FindLessonPreset(value)) {
        window.preset = preset->name;
        window.xType = preset->xType;
        window.yType = preset->yType;
        window.curves = preset->curves;
    } else {
        const std::vector<std::string_view> codes = Words(value);
        // The count is asked first so that codes[0] and codes[1] exist; any other number of words
        // ends in the error below.
        const std::optional<uint32_t> x =
            codes.size() == 2 ? PlotTypeOfCode(codes[0]) : std::nullopt;
        const std::optional<uint32_t> y =
            codes.size() == 2 ? PlotTypeOfCode(codes[1]) : std::nullopt;
        // Time may stand on either axis but not on both.
        if (!x || !y || (*x == plot_type::Time && *y == plot_type::Time)) {
            std::string presets;
            for (const LessonPreset& preset : LessonPresets()) {
                presets += (presets.empty() ? "" : ", ") + Quoted(preset.name);
            }
            return Fail("unknown window " + Quoted(value) + ": a preset (" + presets +
                            ") or the x and y quantities, such as \"V P\" (Time P V F Vm CCa "
                            "IK Ix Is Ist INa)",
                        error);
        }
        window.xType = *x;
        window.yType = *y;
    }
    m_part = Part::Window;
    // These belong to one window; left set, the place: of the second window would be refused as a
    // repeat of the first one's.
    m_place = m_axes = m_referenceName = m_referenceScenario = m_curvesGiven = false;
    m_lesson.windows.push_back(std::move(window));
    return true;
}

std::optional<int32_t> LessonReader::Index(uint32_t type, std::string_view name,
                                           std::string& error) const {
    // The same name can be valid on one axis and not on another: Ao is a compartment of a P axis
    // but no chamber of a Vm axis.
    const std::optional<int32_t> index = PlotIndexOfName(type, name);
    if (!index) {
        error = LineError(m_line, Quoted(name) + " is no " + IndexKind(type) + " of the " +
                                      std::string(PlotTypeCode(type)) + " axis");
        if (type == plot_type::Time) {
            error = LineError(m_line,
                              "a time axis's curves take Time: " + Quoted(name) + " is no time");
        }
    }
    return index;
}

LessonReference& LessonReader::Reference() {
    // There is a last window here because Take lets window keys through only while the part is
    // Window, which begins with TakeWindow.
    std::optional<LessonReference>& reference = m_lesson.windows.back().reference;
    if (!reference) {
        reference.emplace();
    }
    return *reference;
}

bool LessonReader::Window(std::string_view key, const std::string& value, std::string& error) {
    LessonWindow& window = m_lesson.windows.back();
    if (key == "curve" || key == "trace") {
        const std::vector<std::string_view> words = Words(value);
        // Both start with an x and a y name; a trace has its colour as the third word.
        const size_t count = key == "curve" ? 2 : 3;
        if (words.size() != count) {
            return Fail(key == "curve" ? "a curve is its x and y, such as curve: LV LV"
                                       : "a trace is its x, y and colour, such as trace: LV LV "
                                         "0x8080ff",
                        error);
        }
        // Each name is looked up by the type of its own axis: in a window of Time and P, "Time LV"
        // gives the indices 0 and 7.
        const std::optional<int32_t> x = Index(window.xType, words[0], error);
        if (!x) {
            return false;
        }
        const std::optional<int32_t> y = Index(window.yType, words[1], error);
        if (!y) {
            return false;
        }
        if (key == "curve") {
            if (window.curves.size() == kLessonWindowCurves) {
                return Fail("more than " + std::to_string(kLessonWindowCurves) +
                                " curves in one window",
                            error);
            }
            // Only the window's first curve: line clears the list; the ones after it add to it.
            if (!m_curvesGiven) {
                window.curves.clear(); // the preset's curves give way to the file's
                m_curvesGiven = true;
            }
            window.curves.push_back({*x, *y});
            return true;
        }
        const std::optional<uint32_t> colour = Colour(words[2]);
        if (!colour) {
            return Fail("a colour is 0xRRGGBB, such as 0x8080ff: " + Quoted(words[2]), error);
        }
        LessonReference& reference = Reference();
        if (reference.traces.size() == kLessonWindowCurves) {
            return Fail("more than " + std::to_string(kLessonWindowCurves) +
                            " traces in one window",
                        error);
        }
        // The points stay empty until the next line brings them, which m_tracePending makes sure
        // of.
        reference.traces.push_back({*x, *y, *colour, {}});
        m_tracePending = true;
        m_traceLine = m_line;
        return true;
    }
    if (key == "points") {
        if (!m_tracePending) {
            return Fail("points: follows the trace: it belongs to", error);
        }
        // Cleared at once, so that a second points: line for the same trace is refused above.
        m_tracePending = false;
        const std::vector<std::string_view> words = Words(value);
        if (words.empty() || words.size() % 2 != 0) {
            return Fail("points are x y pairs: an even count of numbers", error);
        }
        if (words.size() / 2 > kLessonTracePoints) {
            return Fail("more than " + std::to_string(kLessonTracePoints) + " points in a trace",
                        error);
        }
        // The reference and its last trace exist: a trace was still pending, so the line before
        // this one added it to this window.
        std::vector<TracePoint>& points = window.reference->traces.back().points;
        points.reserve(words.size() / 2);
        for (size_t i = 0; i < words.size(); i += 2) {
            const std::optional<double> x = Number(words[i]);
            const std::optional<double> y = Number(words[i + 1]);
            if (!x || !y) {
                // Of a pair with two bad numbers the x is named, as it comes first. The points may
                // span many lines, so FailAt gives the line the word itself is on.
                const std::string_view bad = !x ? words[i] : words[i + 1];
                return FailAt(bad, "points are finite numbers: " + Quoted(bad), error);
            }
            points.push_back({*x, *y});
        }
        return true;
    }
    if (key == "place") {
        const std::optional<std::array<double, 4>> place = FourNumbers(value);
        // Fractions of pixels sum to a hair over 1 now and then.
        constexpr double kSlack = 1e-9;
        const auto fraction = [](double x) { return x >= 0 && x <= 1; };
        // The order matters: place is tested for a value before it is read. "0.5 0 0.5 1" fits, as
        // 0.5 + 0.5 is 1; "0.6 0 0.5 1" reaches 1.1 and is refused. Width and height have to be
        // above zero, while left and top may be zero.
        if (m_place || !place || !std::all_of(place->begin(), place->end(), fraction) ||
            !((*place)[2] > 0) || !((*place)[3] > 0) || (*place)[0] + (*place)[2] > 1 + kSlack ||
            (*place)[1] + (*place)[3] > 1 + kSlack) {
            return Fail(m_place ? "a second place: in one window"
                                : "place: is left top width height, fractions of the "
                                  "workspace (0 to 1) that stay within it",
                        error);
        }
        m_place = true;
        window.place = place;
        return true;
    }
    if (key == "axes") {
        const std::optional<std::array<double, 4>> axes = FourNumbers(value);
        // Strictly below, so an axis of no length is refused. axes is tested for a value before
        // its numbers are compared.
        if (m_axes || !axes || !((*axes)[0] < (*axes)[1]) || !((*axes)[2] < (*axes)[3])) {
            return Fail(m_axes ? "a second axes: in one window"
                               : "axes: is xMin xMax yMin yMax in model units, each minimum "
                                 "below its maximum",
                        error);
        }
        m_axes = true;
        window.axes = AxisRanges{(*axes)[0], (*axes)[1], (*axes)[2], (*axes)[3]};
        return true;
    }
    // Just reference: and reference-scenario: are left at this point; a key added to IsWindowKey
    // needs its own branch above, or it would be taken for the latter.
    bool& given = key == "reference" ? m_referenceName : m_referenceScenario;
    if (given) {
        return Fail("a second " + std::string(key) + ": in one window", error);
    }
    given = true;
    if (key == "reference") {
        // The name may be empty: a bare reference: still gives the window a reference, and
        // WriteWindow writes such a line for one that holds nothing else.
        Reference().name = value;
        return true;
    }
    if (value.empty() || value.find_first_of(" \t") != std::string::npos) {
        return Fail("reference-scenario: takes a scenario's name, such as healthy", error);
    }
    Reference().scenario = value;
    return true;
}

bool LessonReader::Step(std::string_view key, const std::string& value, std::string& error) {
    LessonStep& step = m_lesson.steps.back();
    if (key == "question") {
        if (value.empty()) {
            return Fail("question: is empty", error);
        }
        // Questions, predicted quantities and changes add up over repeated lines, unlike the title
        // or a window's place.
        step.questions.push_back(value);
    } else if (key == "predict") {
        const std::vector<std::string_view> names = Words(value);
        if (names.empty()) {
            return Fail("predict: names the quantities to predict, such as EF.LV ForwardCO", error);
        }
        for (const std::string_view name : names) {
            // Names are checked one by one, and an unknown one is reported on its own line with
            // the list of those that exist.
            if (!IsLessonQuantity(name)) {
                std::string known;
                for (const std::string_view one : LessonQuantityNames()) {
                    known += (known.empty() ? "" : " ") + std::string(one);
                }
                return FailAt(name,
                              "unknown quantity " + Quoted(name) + " (the quantities are " + known +
                                  ")",
                              error);
            }
            step.predict.emplace_back(name);
        }
    } else { // change
        // Takes the same form as set: in the head, and like there the name is not looked up here.
        std::optional<ScenarioSetting> setting = Setting(value);
        if (!setting) {
            return Fail("a change is NAME=NUMBER, such as LV.kChem=1.0e8", error);
        }
        step.changes.push_back(std::move(*setting));
    }
    return true;
}

std::optional<Lesson> LessonReader::Finish(std::string& error) {
    if (m_tracePending) {
        error = LineError(m_traceLine, "a trace: needs its points: on the next line");
        return std::nullopt;
    }
    // What is missing has no line to point at, so these two messages go without a line number.
    if (m_lesson.title.empty()) {
        error = "a lesson needs a title: line";
        return std::nullopt;
    }
    if (m_lesson.scenario.empty() && m_lesson.patientFile.empty()) {
        error = "a lesson needs its patient: a scenario: or a patient: line";
        return std::nullopt;
    }
    // Waits until now because set: and patient: may come in either order within the head.
    if (!m_lesson.patientFile.empty() && m_firstSetLine != 0) {
        error = LineError(m_firstSetLine, "set: changes a scenario; a patient: file is "
                                          "taken as it is");
        return std::nullopt;
    }
    return std::move(m_lesson);
}

// How long the lines a lesson is written with are at most, where a text or the points
// can be wrapped.
constexpr size_t kLineWidth = 92;

// A single space with a word on either side, where a text may go on over the next line.
bool IsWrapPoint(std::string_view text, size_t i) {
    // The reader trims the blanks around a continuation and joins it with one space, so a break at
    // a double space or beside a tab would lose a blank.
    const auto word = [](char c) { return c != ' ' && c != '\t'; };
    return text[i] == ' ' && i > 0 && i + 1 < text.size() && word(text[i - 1]) && word(text[i + 1]);
}

// A value as one line: a line break would end it.
std::string OneLine(std::string_view text) {
    // Each break character becomes one space, so a CRLF turns into two, where WriteText will not
    // wrap.
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

// Texts are one paragraph on the page: wrapped at spaces into continuation lines.
void WriteText(std::string& out, std::string_view key, std::string_view text) {
    const std::string flat = OneLine(text);
    constexpr size_t kWidth = kLineWidth;
    out += key;
    out += ": ";
    // The first line has less room by the key and its ": ": for title that is 92 - 7 = 85. Taking
    // off at most half the width keeps the unsigned difference from going below zero, however long
    // the key.
    size_t room = kWidth - std::min(key.size() + 2, kWidth / 2);
    std::string_view rest = flat;
    while (rest.size() > room) {
        // The last wrap point within the line, or else the first one after it.
        size_t cut = std::string_view::npos;
        // A space at place room still serves, since the piece before it is then exactly room long.
        // Past that the loop runs on only while it has found none, so a word longer than the line
        // makes it overlong instead of being split.
        for (size_t i = 0; i < rest.size() && (i <= room || cut == std::string_view::npos); ++i) {
            if (IsWrapPoint(rest, i)) {
                cut = i;
            }
        }
        // No place left to wrap, so the remainder goes out as one long line.
        if (cut == std::string_view::npos) {
            break;
        }
        out += rest.substr(0, cut);
        // The space at the cut is dropped and the reader puts it back when it joins the lines. The
        // one written here marks the continuation, and keeps a piece that begins with '#' from
        // being read as a comment.
        out += "\n ";
        rest = rest.substr(cut + 1);
        // One less than the full width, for the leading space.
        room = kWidth - 1;
    }
    out += rest;
    out += '\n';
}

std::string Shortest(double value) {
    char text[32];
    // Without a precision to_chars gives the shortest digits that read back as the same double,
    // whatever the locale. It writes no terminating zero, hence the end pointer.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::string ColourText(uint32_t color) {
    // The swap of Colour the other way: 0xff8080 is written as 0x8080ff.
    const uint32_t rgb = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned>(rgb));
    return text;
}

std::string IndexPair(const LessonWindow& window, int32_t x, int32_t y) {
    // An index its axis does not have gives an empty name, so the line comes out a word short and
    // the reader refuses it.
    return std::string(PlotIndexName(window.xType, x)) + " " +
           std::string(PlotIndexName(window.yType, y));
}

void WriteWindow(std::string& out, const LessonWindow& window) {
    // A window without a preset, or with a name that is not in the list, gives null and is written
    // by its quantities.
    const LessonPreset* preset = FindLessonPreset(window.preset);
    if (preset != nullptr && (preset->xType != window.xType || preset->yType != window.yType)) {
        preset = nullptr; // not that preset's axes: written by its quantities
    }
    out += "\nwindow: ";
    out += preset != nullptr ? window.preset
                             : std::string(PlotTypeCode(window.xType)) + " " +
                                   std::string(PlotTypeCode(window.yType));
    out += '\n';
    // A preset's unchanged curves are left out, since reading the name brings them back. If they
    // differ all are written, because the first curve: line clears the preset's.
    if (preset == nullptr || preset->curves != window.curves) {
        for (const LessonCurve& curve : window.curves) {
            out += "curve: " + IndexPair(window, curve.xIndex, curve.yIndex) + "\n";
        }
    }
    if (window.place) {
        out += "place:";
        for (const double value : *window.place) {
            out += " " + Shortest(value);
        }
        out += '\n';
    }
    if (window.axes) {
        const AxisRanges& axes = *window.axes;
        out += "axes: " + Shortest(axes.xMin) + " " + Shortest(axes.xMax) + " " +
               Shortest(axes.yMin) + " " + Shortest(axes.yMax) + "\n";
    }
    if (!window.reference) {
        return;
    }
    const LessonReference& reference = *window.reference;
    // The line is left out when there is no name but a scenario or a trace follows, as either of
    // these makes the reference by itself. With none of the three the bare line is what keeps it.
    if (!reference.name.empty() || (reference.scenario.empty() && reference.traces.empty())) {
        out += reference.name.empty() ? "reference:\n"
                                      : "reference: " + OneLine(reference.name) + "\n";
    }
    if (!reference.scenario.empty()) {
        out += "reference-scenario: " + OneLine(reference.scenario) + "\n";
    }
    for (const CurveTrace& trace : reference.traces) {
        out += "trace: " + IndexPair(window, trace.xIndex, trace.yIndex) + " " +
               ColourText(trace.color) + "\n";
        out += "points:";
        // Starts at 7, the length of "points:", counted from the line break before it.
        size_t column = out.size() - out.rfind('\n') - 1;
        for (const TracePoint& point : trace.points) {
            const std::string pair = Shortest(point.x) + " " + Shortest(point.y);
            // Wraps only between pairs, so x and y of a point stay on one line. The test of column
            // keeps a pair too long for any line from starting a new one again and again.
            if (column + 1 + pair.size() > kLineWidth && column > 1) {
                out += "\n";
                column = 0;
            }
            // The space before each pair parts it from the last one and, at the start of a line,
            // marks the continuation.
            out += " " + pair;
            column += 1 + pair.size();
        }
        out += '\n';
    }
}

} // namespace

bool operator==(const LessonReference& a, const LessonReference& b) {
    // The sizes are compared first, as the loop below uses one index for both lists.
    if (a.name != b.name || a.scenario != b.scenario || a.traces.size() != b.traces.size()) {
        return false;
    }
    for (size_t i = 0; i < a.traces.size(); ++i) {
        const CurveTrace& s = a.traces[i];
        const CurveTrace& t = b.traces[i];
        if (s.xIndex != t.xIndex || s.yIndex != t.yIndex || s.color != t.color ||
            !std::equal(s.points.begin(), s.points.end(), t.points.begin(), t.points.end(),
                        [](const TracePoint& p, const TracePoint& q) {
                            // Exact comparison is enough for numbers that went through a file, as
                            // Shortest writes them without loss.
                            return p.x == q.x && p.y == q.y;
                        })) {
            return false;
        }
    }
    return true;
}

bool operator==(const LessonWindow& a, const LessonWindow& b) {
    const auto sameAxes = [](const std::optional<AxisRanges>& s,
                             const std::optional<AxisRanges>& t) {
        // Equal when both are missing, or both are there with the same four limits; !s stops
        // before an empty one is read.
        return s.has_value() == t.has_value() && (!s || (s->xMin == t->xMin && s->xMax == t->xMax &&
                                                         s->yMin == t->yMin && s->yMax == t->yMax));
    };
    return a.preset == b.preset && a.xType == b.xType && a.yType == b.yType &&
           a.curves == b.curves && a.place == b.place && sameAxes(a.axes, b.axes) &&
           a.reference == b.reference;
}

bool operator==(const LessonStep& a, const LessonStep& b) {
    const auto sameSettings = [](const std::vector<ScenarioSetting>& s,
                                 const std::vector<ScenarioSetting>& t) {
        return std::equal(s.begin(), s.end(), t.begin(), t.end(),
                          [](const ScenarioSetting& p, const ScenarioSetting& q) {
                              // Values are compared as text, so 1 and 1.0 count as different
                              // settings.
                              return p.name == q.name && p.value == q.value;
                          });
    };
    return a.text == b.text && a.questions == b.questions && a.predict == b.predict &&
           sameSettings(a.changes, b.changes);
}

bool operator==(const Lesson& a, const Lesson& b) {
    // The file a lesson came from is not compared: the same content read from two places is equal.
    const bool sameSettings =
        std::equal(a.settings.begin(), a.settings.end(), b.settings.begin(), b.settings.end(),
                   [](const ScenarioSetting& p, const ScenarioSetting& q) {
                       return p.name == q.name && p.value == q.value;
                   });
    return a.title == b.title && a.text == b.text && a.scenario == b.scenario &&
           a.patientFile == b.patientFile && sameSettings && a.windows == b.windows &&
           a.steps == b.steps;
}

std::optional<Lesson> ParseLesson(std::string_view text, std::string& error) {
    // Asked again after ReadLessonFile's look at the size, because WriteLessonFile and other
    // callers come here with text alone. The shift by 20 turns bytes into MB.
    if (text.size() > kLessonFileBytes) {
        error = "larger than a lesson may be (" + std::to_string(kLessonFileBytes >> 20) + " MB)";
        return std::nullopt;
    }
    // A new reader for each text, since it carries the part, the flags and the half-built lesson.
    LessonReader reader;
    const KeyValueRules rules{"lesson", Continues,
                              "a continuation line follows no text, step, question, predict "
                              "or points",
                              true};
    const auto take = [&reader](const KeyValueLine& line, std::string& why) {
        return reader.Take(line, why);
    };
    // An error from the reader or from the line rules comes back in the same string, with its line
    // number already in it.
    if (!ReadKeyValueLines(text, rules, take, error)) {
        return std::nullopt;
    }
    return reader.Finish(error);
}

std::string WriteLesson(const Lesson& lesson) {
    std::string out;
    // Written even when empty. The reader refuses an empty title, which is how WriteLessonFile
    // notices that there is none.
    WriteText(out, "title", lesson.title);
    if (!lesson.text.empty()) {
        WriteText(out, "text", lesson.text);
    }
    // With neither of the two this gives an empty patient: line, which the reader refuses as well.
    if (!lesson.scenario.empty()) {
        out += "scenario: " + OneLine(lesson.scenario) + "\n";
    } else {
        out += "patient: " + OneLine(lesson.patientFile) + "\n";
    }
    for (const ScenarioSetting& setting : lesson.settings) {
        out += "set: " + OneLine(setting.name) + "=" + OneLine(setting.value) + "\n";
    }
    // The windows have to come before the steps, as the reader takes no window: after the first
    // step:.
    for (const LessonWindow& window : lesson.windows) {
        WriteWindow(out, window);
    }
    for (const LessonStep& step : lesson.steps) {
        out += '\n';
        WriteText(out, "step", step.text);
        for (const std::string& question : step.questions) {
            WriteText(out, "question", question);
        }
        // An empty predict: line would be refused, so a step without quantities gets none.
        if (!step.predict.empty()) {
            std::string names;
            for (const std::string& name : step.predict) {
                names += (names.empty() ? "" : " ") + name;
            }
            WriteText(out, "predict", names);
        }
        for (const ScenarioSetting& change : step.changes) {
            out += "change: " + OneLine(change.name) + "=" + OneLine(change.value) + "\n";
        }
    }
    return out;
}

std::optional<Lesson> ReadLessonFile(const std::filesystem::path& path, std::string& error) {
    const std::string name = Quoted(path.string());
    std::error_code code;
    // The size is asked before the file is opened, so one that is too large is never loaded.
    const uintmax_t size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read " + name + ": " + code.message();
        return std::nullopt;
    }
    if (size > kLessonFileBytes) {
        error = name + " is larger than a lesson may be (" +
                std::to_string(kLessonFileBytes >> 20) + " MB)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the failure flag of text, not of in, so it goes on to ParseLesson and is
    // refused there for its missing title.
    if (!in) {
        error = "cannot read " + name;
        return std::nullopt;
    }
    std::string why;
    std::optional<Lesson> lesson = ParseLesson(text.str(), why);
    if (!lesson) {
        error = name + ": " + why;
        return std::nullopt;
    }
    // Set only for a lesson read from a file; one from ParseLesson has no path.
    lesson->file = path;
    return lesson;
}

bool WriteLessonFile(const std::filesystem::path& path, const Lesson& lesson, std::string& error) {
    // Made once, so that the text tested below is the very text that is saved.
    const std::string text = WriteLesson(lesson);
    // A lesson that would not read back (no title, no patient, a name it cannot hold) is
    // not written over a file that does.
    if (std::string why; !ParseLesson(text, why)) {
        error = "cannot save " + Quoted(path.string()) + ": the lesson would not read back (" +
                why + ")";
        return false;
    }
    try {
        WriteFileAtomically(path, [&text](ByteSink& sink) {
            sink.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        });
    } catch (const std::exception& e) {
        // Callers get failures as false and a message, so an exception from the writing ends here.
        error = "cannot save " + Quoted(path.string()) + ": " + e.what();
        return false;
    }
    return true;
}

std::filesystem::path LessonFolder(const std::filesystem::path& programFolder) {
    // The variable QUORVAN_LESSONS, when set, takes the place of both the installed folder and the
    // source tree's.
    return ShippedFolder("QUORVAN_LESSONS", "lessons", programFolder, QUORVAN_SOURCE_LESSONS);
}

std::vector<Lesson> LoadLessons(const std::filesystem::path& folder, std::string& error) {
    error.clear();
    std::error_code code;
    std::filesystem::directory_iterator files(folder, code);
    if (code) {
        error = "cannot read the lesson folder " + Quoted(folder.string()) + ": " + code.message();
        return {};
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& file : files) {
        // The extension has to match in case too, and a folder with such a name is passed over.
        if (file.path().extension() == ".qlesson" && file.is_regular_file(code)) {
            paths.push_back(file.path());
        }
    }
    // A directory is listed in no set order; sorting by path gives the same list on each start.
    std::sort(paths.begin(), paths.end());
    std::vector<Lesson> lessons;
    for (const std::filesystem::path& path : paths) {
        std::string why;
        if (std::optional<Lesson> lesson = ReadLessonFile(path, why)) {
            lessons.push_back(std::move(*lesson));
        } else {
            // A file that fails costs only itself: the others are still returned, with the reasons
            // joined in error. A caller can therefore get lessons and an error together.
            error += (error.empty() ? "" : "; ") + why;
        }
    }
    return lessons;
}

const std::vector<LessonPreset>& LessonPresets() {
    using namespace compartment;
    // Built on the first call and kept until the program ends, so pointers from FindLessonPreset
    // stay good. Lesson files hold these names, so a renamed preset makes files that use the old
    // name fail as an unknown window.
    static const std::vector<LessonPreset> presets = {
        {"Pressures (Wiggers Diagram)", plot_type::Time, plot_type::P, {{0, Ao}, {0, LV}, {0, LA}}},
        {"Left Ventricle PV Loop", plot_type::V, plot_type::P, {{LV, LV}}},
        {"Right Ventricle PV Loop", plot_type::V, plot_type::P, {{RV, RV}}},
        {"Valve Flows",
         plot_type::Time,
         plot_type::F,
         {{0, connection::RA_RV},
          {0, connection::RV_Pa},
          {0, connection::LA_LV},
          {0, connection::LV_Ao}}},
    };
    return presets;
}

int PresetBeats(double cyclePeriod) {
    // About how much time a preset's time plot shows.
    constexpr double kPresetSweepSeconds = 0.8;
    // Catches zero, a negative period and one that is not a number before the division.
    if (!(cyclePeriod > 0)) {
        return 1;
    }
    // Rounded to whole beats and at least one: 0.3 s gives 2.67, so 3 beats; 2 s gives 0.4, which
    // rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(kPresetSweepSeconds / cyclePeriod)));
}

const LessonPreset* FindLessonPreset(std::string_view name) {
    const std::vector<LessonPreset>& presets = LessonPresets();
    const auto preset = std::find_if(presets.begin(), presets.end(),
                                     [name](const LessonPreset& p) { return p.name == name; });
    return preset != presets.end() ? &*preset : nullptr;
}

std::string_view PlotTypeCode(uint32_t type) {
    return type < kTypeCodes.size() ? kTypeCodes[type] : std::string_view();
}

std::optional<uint32_t> PlotTypeOfCode(std::string_view code) {
    for (uint32_t type = 0; type < kTypeCodes.size(); ++type) {
        // The case of the letters counts, as it does for the index names.
        if (kTypeCodes[type] == code) {
            return type;
        }
    }
    return std::nullopt;
}

std::string_view PlotIndexName(uint32_t type, int32_t index) {
    switch (type) {
    case plot_type::Time:
        // A time axis has one index, 0, which is why the presets' time curves begin with it.
        return index == 0 ? "Time" : "";
    case plot_type::P:
    case plot_type::V:
        return index >= 0 && index < kCompartmentCount ? kCompartments[index] : "";
    case plot_type::F:
        return index >= 0 && index < kConnectionCount ? kConnections[index] : "";
    default:
        // The remaining quantities exist for the four heart chambers only; another compartment
        // gets the empty name that means no such index.
        return type < plot_type::Count && IsChamber(index) ? kCompartments[index] : "";
    }
}

std::optional<int32_t> PlotIndexOfName(uint32_t type, std::string_view name) {
    // PlotIndexName uses the empty name for an index that does not exist, so it must not be found
    // as one.
    if (name.empty()) {
        return std::nullopt;
    }
    if (type == plot_type::Time) {
        return name == "Time" ? std::optional<int32_t>(0) : std::nullopt;
    }
    if (type == plot_type::F) {
        const auto at = std::find(kConnections.begin(), kConnections.end(), name);
        return at != kConnections.end() ? std::optional<int32_t>(at - kConnections.begin())
                                        : std::nullopt;
    }
    const auto at = std::find(kCompartments.begin(), kCompartments.end(), name);
    if (at == kCompartments.end()) {
        return std::nullopt;
    }
    const auto index = static_cast<int32_t>(at - kCompartments.begin());
    // Asking for the name again applies the axis's own limits: Ao is found at 8, which a P axis
    // has, while a Vm axis gives it an empty name and so no index.
    return PlotIndexName(type, index).empty() ? std::nullopt : std::optional<int32_t>(index);
}
