#pragma once
// A lesson: a patient (a library scenario by name, or a patient file beside the lesson),
// the graph windows it opens with their axes and references, and numbered steps for the
// student, each with its questions, the quantities to predict and the change to make. A
// lesson is a text file, NAME.qlesson, read by the scenario files' line rules:
//
//   title: Contractility and heart failure
//   text: A paragraph for the student,
//    continued on lines that start with one space.
//   scenario: healthy                 (or  patient: failing.ptn  beside the lesson)
//   set: LV.kChem=1.0e8               (only with scenario:, as --set takes them)
//
//   window: Left Ventricle PV Loop    (a preset's name, or the axes' quantities: "V P")
//   curve: LV LV                      (x and y by compartment or connection name)
//   place: 0 0 0.5 1                  (left top width height, fractions of the workspace)
//   axes: 0 0.00024 -1600 20000       (xMin xMax yMin yMax in model units)
//   reference: Healthy 1, t = 53 s    (the reference's legend name)
//   reference-scenario: healthy       (the reference is that scenario's settled beat, or)
//   trace: LV LV 0x8080ff             (a kept curve: x, y, colour 0xRRGGBB)
//   points: 1.2e-4 933.3 1.21e-4 950.1
//
//   step: Lower the LV contractility.
//   question: Why does the loop move to the right?
//   predict: EF.LV ForwardCO Pmean.LA
//   change: LV.kChem=1.0e8
//
// The head comes first, then the windows, then the steps; lessons/README.md has the whole
// format. Numbers are written in their shortest form that reads back to the same value.

#include "Scenario.h"
#include "plot/PlotMapping.h"
#include "plot/SweepRecord.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A curve of a window: its x and y quantity's index (a compartment, a connection or a
// chamber's compartment, as the plot's quantity takes it; 0 on a time axis).
struct LessonCurve {
    int32_t xIndex = 0;
    int32_t yIndex = 0;

    friend bool operator==(const LessonCurve&, const LessonCurve&) = default;
};

// What a window compares its live curves with.
struct LessonReference {
    std::string name;               // legend name; empty: the program names it
    std::string scenario;           // that scenario's settled beat, or empty
    std::vector<CurveTrace> traces; // saved curves, model units
};

struct LessonWindow {
    std::string preset; // a preset's name as written, or empty
    uint32_t xType = 0; // plot_type::*, filled for a preset too
    uint32_t yType = 0;
    std::vector<LessonCurve> curves;            // the preset's when the file names none
    std::optional<std::array<double, 4>> place; // left top width height, 0..1
    std::optional<AxisRanges> axes;             // model units; none: fitted after the first sweep
    std::optional<LessonReference> reference;
};

struct LessonStep {
    std::string text;
    std::vector<std::string> questions;
    std::vector<std::string> predict;     // quantity names (LessonQuantity.h)
    std::vector<ScenarioSetting> changes; // NAME=NUMBER, as --set takes them
};

struct Lesson {
    std::string title;
    std::string text;
    std::string scenario;                  // one of scenario and patientFile is set
    std::string patientFile;               // a bare file name, in the lesson's folder
    std::vector<ScenarioSetting> settings; // only with a scenario
    std::vector<LessonWindow> windows;
    std::vector<LessonStep> steps;
    std::filesystem::path file; // where it was read from
};

bool operator==(const LessonReference& a, const LessonReference& b);
bool operator==(const LessonWindow& a, const LessonWindow& b);
bool operator==(const LessonStep& a, const LessonStep& b);
// Everything but the file it was read from.
bool operator==(const Lesson& a, const Lesson& b);

// What a lesson file may hold at most: a hostile file costs no more memory than this.
inline constexpr size_t kLessonFileBytes = 4 << 20;
inline constexpr size_t kLessonTracePoints = 20000; // x y pairs of one trace
inline constexpr size_t kLessonWindows = 32;
inline constexpr size_t kLessonWindowCurves = 32; // curves, and traces, of one window
inline constexpr size_t kLessonSteps = 200;

// The lesson of a file's text; error names the line that is wrong and why.
std::optional<Lesson> ParseLesson(std::string_view text, std::string& error);

// The lesson as text that ParseLesson reads back to an equal lesson.
std::string WriteLesson(const Lesson& lesson);

// The lesson of the file, its `file` set; nothing, with error naming the file (and its
// line) and why, where it cannot be read or is not a lesson.
std::optional<Lesson> ReadLessonFile(const std::filesystem::path& path, std::string& error);

// Replaces the file with the lesson whole or not at all: on failure the file keeps what it
// held and error says why. A lesson whose text would not read back (no title or patient,
// an unknown name) is refused before anything is written.
bool WriteLessonFile(const std::filesystem::path& path, const Lesson& lesson, std::string& error);

// Where the shipped lessons are: $QUORVAN_LESSONS when set; otherwise
// share/quorvan/lessons beside the installed program (its folder's parent), else the
// source tree's lessons/.
std::filesystem::path LessonFolder(const std::filesystem::path& programFolder);

// Every lesson of the folder (its .qlesson files), ordered by file name; error names each
// file that could not be read or parsed, the others are still returned.
std::vector<Lesson> LoadLessons(const std::filesystem::path& folder, std::string& error);

// The graph presets: a window's quantities and curves by a name. The desktop's presets and
// the page's are these.
struct LessonPreset {
    std::string name;
    uint32_t xType = 0;
    uint32_t yType = 0;
    std::vector<LessonCurve> curves;
};
// "Pressures (Wiggers Diagram)", "Left Ventricle PV Loop", "Right Ventricle PV Loop",
// "Valve Flows".
const std::vector<LessonPreset>& LessonPresets();
// The whole heart beats of that length (s) a preset's time plot shows: those nearest to
// 0.8 s, at least one.
int PresetBeats(double cyclePeriod);

// The preset of that name, or null.
const LessonPreset* FindLessonPreset(std::string_view name);

// A plot quantity's short code ("Time", "P", "V", "F", "Vm", ...), and back; empty or
// nothing for what is no plot quantity.
std::string_view PlotTypeCode(uint32_t type);
std::optional<uint32_t> PlotTypeOfCode(std::string_view code);

// The name of the index a plot quantity of that type takes ("LV", "LV_Ao", "Time"), and
// back; empty or nothing where the index or name is not one of that type's.
std::string_view PlotIndexName(uint32_t type, int32_t index);
std::optional<int32_t> PlotIndexOfName(uint32_t type, std::string_view name);
