/*
 * Turns lessons into JSON for the page. LessonJson and LessonReferenceJson parse the lesson's text
 * anew at each call, so nothing is kept between them and the caller hands in the whole text every
 * time. The helpers append one value each to a JsonText passed along by reference; they write no
 * comma before their own value, so the caller has to call Key or Next first. Where a call gives
 * nothing, the step that failed has been handed the caller's error to fill.
 */
#include "WebLesson.h"

#include "JsonText.h"
#include "study/LessonQuantity.h"
#include "study/LessonReference.h"
#include "study/ScenarioWords.h"

#include <fstream>
#include <sstream>

namespace {

// Where the library and the lessons are embedded in the module.
constexpr const char* kScenarioFolder = "/scenarios";
constexpr const char* kLessonFolder = "/lessons";

// Goes out in the NAME=value form that qv_edit_settings and qv_scenario_with read back, so the
// page can return a step's changes unaltered.
void Settings(JsonText& json, const std::vector<ScenarioSetting>& settings) {
    json.Raw("[");
    for (const ScenarioSetting& setting : settings) {
        json.Next().String(setting.name + "=" + setting.value);
    }
    json.Raw("]");
}

void Strings(JsonText& json, const std::vector<std::string>& texts) {
    json.Raw("[");
    for (const std::string& text : texts) {
        json.Next().String(text);
    }
    json.Raw("]");
}

void Traces(JsonText& json, const std::vector<CurveTrace>& traces) {
    json.Raw("[");
    for (const CurveTrace& trace : traces) {
        json.Next().Raw("{").Key("x").Number(trace.xIndex).Key("y").Number(trace.yIndex);
        json.Key("color").Number(trace.color).Key("points").Raw("[");
        // Points are written flat: (1, 2) and (3, 4) become [1, 2, 3, 4], to be read in pairs. A
        // value that is not finite becomes null and still takes its place, so the pairs stay
        // aligned.
        for (const TracePoint& point : trace.points) {
            json.Next().Number(point.x).Next().Number(point.y);
        }
        json.Raw("]}");
    }
    json.Raw("]");
}

// The place, axes and reference a window lacks are written as null, so the keys are there in every
// window and the page need only test the value.
void Window(JsonText& json, const LessonWindow& window) {
    json.Raw("{").Key("preset").String(window.preset);
    json.Key("xType").Number(window.xType).Key("yType").Number(window.yType);
    json.Key("curves").Raw("[");
    for (const LessonCurve& curve : window.curves) {
        json.Next().Raw("[").Number(curve.xIndex).Next().Number(curve.yIndex).Raw("]");
    }
    json.Raw("]").Key("place");
    if (window.place) {
        json.Array(*window.place);
    } else {
        json.Raw("null");
    }
    json.Key("axes");
    if (window.axes) {
        json.Raw("{").Key("xMin").Number(window.axes->xMin).Key("xMax").Number(window.axes->xMax);
        json.Key("yMin").Number(window.axes->yMin).Key("yMax").Number(window.axes->yMax).Raw("}");
    } else {
        json.Raw("null");
    }
    json.Key("reference");
    if (window.reference) {
        json.Raw("{").Key("name").String(window.reference->name);
        json.Key("scenario").String(window.reference->scenario).Key("traces");
        Traces(json, window.reference->traces);
        json.Raw("}");
    } else {
        json.Raw("null");
    }
    json.Raw("}");
}

void Step(JsonText& json, const LessonStep& step) {
    json.Raw("{").Key("text").String(step.text).Key("questions");
    Strings(json, step.questions);
    json.Key("predict").Raw("[");
    // The name goes out beside its readable words and unit because it is the name that
    // qv_lesson_quantities and qv_direction take back.
    for (const std::string& name : step.predict) {
        const QuantityWords words = WordsOfQuantity(name);
        json.Next().Raw("{").Key("name").String(name).Key("words").String(words.name);
        json.Key("unit").String(words.unit).Raw("}");
    }
    json.Raw("]").Key("changes");
    Settings(json, step.changes);
    json.Raw("}");
}

std::string Json(const Lesson& lesson) {
    JsonText json;
    json.Raw("{").Key("title").String(lesson.title).Key("text").String(lesson.text);
    json.Key("scenario").String(lesson.scenario).Key("patientFile").String(lesson.patientFile);
    json.Key("settings");
    Settings(json, lesson.settings);
    json.Key("windows").Raw("[");
    // Window opens with a bare brace, so Next has to come first, or two windows would stand side
    // by side without a comma. The same holds for the steps below.
    for (const LessonWindow& window : lesson.windows) {
        json.Next();
        Window(json, window);
    }
    json.Raw("]").Key("steps").Raw("[");
    for (const LessonStep& step : lesson.steps) {
        json.Next();
        Step(json, step);
    }
    json.Raw("]}");
    return json.Text();
}

} // namespace

std::optional<std::string> LessonJson(std::string_view text, std::string& error) {
    const std::optional<Lesson> lesson = ParseLesson(text, error);
    if (!lesson) {
        return std::nullopt;
    }
    return Json(*lesson);
}

std::string ShippedLessonsJson() {
    std::string error;
    const std::vector<Lesson> lessons = LoadLessons(kLessonFolder, error);
    JsonText json;
    json.Raw("[");
    for (const Lesson& lesson : lessons) {
        // The file is read again, in binary, because the page needs the unparsed text: it is what
        // LessonJson and LessonReferenceJson take.
        std::ifstream in(lesson.file, std::ios::binary);
        std::ostringstream source;
        source << in.rdbuf();
        json.Next().Raw("{").Key("file").String(lesson.file.filename().string());
        json.Key("title").String(lesson.title).Key("text").String(lesson.text);
        json.Key("source").String(source.str()).Raw("}");
    }
    json.Raw("]");
    return json.Text();
}

std::optional<std::string> LessonReferenceJson(std::string_view text, int window,
                                               double timeAxisSeconds, std::string& error) {
    const std::optional<Lesson> lesson = ParseLesson(text, error);
    if (!lesson) {
        return std::nullopt;
    }
    // The order matters: the index is checked before the window is touched, and the reference
    // before its scenario is read. A reference that names no scenario is refused as well. The
    // index counts from 0 and the message from 1, so index 0 is reported as window 1.
    if (window < 0 || static_cast<size_t>(window) >= lesson->windows.size() ||
        !lesson->windows[window].reference || lesson->windows[window].reference->scenario.empty()) {
        error = "the lesson's window " + std::to_string(window + 1) + " compares with no scenario";
        return std::nullopt;
    }
    const LessonWindow& shown = lesson->windows[window];
    const std::optional<Scenario> scenario =
        FindScenario(kScenarioFolder, shown.reference->scenario, error);
    if (!scenario) {
        return std::nullopt;
    }
    const std::vector<CurveTrace> traces =
        ScenarioReferenceTraces(*scenario, shown, timeAxisSeconds, error);
    // No curves at all counts as a failure, so an empty array never reaches the page as an answer.
    if (traces.empty()) {
        return std::nullopt;
    }
    JsonText json;
    Traces(json, traces);
    return json.Text();
}

std::string_view LessonDirectionWord(std::string_view name, double before, double after) {
    return DirectionWord(DirectionOfChange(name, before, after));
}
