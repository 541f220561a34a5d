// The functions the page's worker calls. Each worker loads its own module and holds one
// patient in it. Texts go out as UTF-8 in memory owned here, valid until the next call
// that returns a text; numbers go out as a pointer and a count into the module's memory.

#include "WebLesson.h"
#include "WebPatient.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::unique_ptr<WebPatient> g_patient;
std::string g_text;          // the last text handed out
std::string g_error;         // why the last call failed
std::vector<uint8_t> g_file; // the last saved file

// The lines of a text: the page hands lists of names and settings one a line.
std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* c = text; *c != 0; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

const char* Hand(std::string text) {
    g_text = std::move(text);
    return g_text.c_str();
}

// 1 and no error when a patient came, 0 and the error otherwise.
int Take(std::unique_ptr<WebPatient> patient, std::string error) {
    if (!patient) {
        g_error = std::move(error);
        return 0;
    }
    g_patient = std::move(patient);
    g_error.clear();
    return 1;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* qv_error() {
    return g_error.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qv_parameters() {
    return Hand(WebPatient::ParametersJson());
}

EMSCRIPTEN_KEEPALIVE const char* qv_scenarios() {
    return Hand(WebPatient::ScenariosJson());
}

EMSCRIPTEN_KEEPALIVE const char* qv_catalogue() {
    return Hand(WebPatient::CatalogueJson());
}

EMSCRIPTEN_KEEPALIVE int qv_new() {
    return Take(WebPatient::New(), {});
}

EMSCRIPTEN_KEEPALIVE int qv_scenario(const char* name) {
    std::string error;
    std::unique_ptr<WebPatient> patient = WebPatient::FromScenario(name, error);
    return Take(std::move(patient), error);
}

// A scenario with further settings, one NAME=NUMBER a line (a lesson's set: lines).
EMSCRIPTEN_KEEPALIVE int qv_scenario_with(const char* name, const char* settings) {
    std::string error;
    std::unique_ptr<WebPatient> patient = WebPatient::FromScenario(name, error, Lines(settings));
    return Take(std::move(patient), error);
}

// The lesson of a file's text as JSON; empty, with qv_error naming the line, when it is none.
EMSCRIPTEN_KEEPALIVE const char* qv_lesson(const char* text) {
    std::string error;
    std::optional<std::string> json = LessonJson(text, error);
    g_error = json ? std::string() : error;
    return Hand(json ? std::move(*json) : std::string());
}

EMSCRIPTEN_KEEPALIVE const char* qv_lessons() {
    return Hand(ShippedLessonsJson());
}

// The reference curves of a lesson's window from its scenario; empty, with qv_error.
EMSCRIPTEN_KEEPALIVE const char* qv_lesson_reference(const char* text, int window,
                                                     double timeAxisSeconds) {
    std::string error;
    std::optional<std::string> json = LessonReferenceJson(text, window, timeAxisSeconds, error);
    g_error = json ? std::string() : error;
    return Hand(json ? std::move(*json) : std::string());
}

EMSCRIPTEN_KEEPALIVE const char* qv_direction(const char* name, double before, double after) {
    return Hand(std::string(LessonDirectionWord(name, before, after)));
}

// The lesson quantities each cycle's report carries, one name a line.
EMSCRIPTEN_KEEPALIVE void qv_lesson_quantities(const char* names) {
    g_patient->SetLessonQuantities(Lines(names));
}

// A lesson step's changes, one NAME=NUMBER a line, into the edited set; empty, or why not.
EMSCRIPTEN_KEEPALIVE const char* qv_edit_settings(const char* settings) {
    return Hand(g_patient->EditSettings(Lines(settings)));
}

EMSCRIPTEN_KEEPALIVE int qv_open(const uint8_t* bytes, int size) {
    std::string error;
    std::unique_ptr<WebPatient> patient =
        WebPatient::FromBytes(std::vector<uint8_t>(bytes, bytes + size), error);
    return Take(std::move(patient), error);
}

EMSCRIPTEN_KEEPALIVE const char* qv_open_warning() {
    return g_patient->OpenWarning().c_str();
}

// Empty, or why the edit was refused.
EMSCRIPTEN_KEEPALIVE const char* qv_edit(const char* name, double value) {
    return Hand(g_patient->Edit(name, value));
}

// The edited and the active value into out[0] and out[1]; 0 for an unknown name.
EMSCRIPTEN_KEEPALIVE int qv_values(const char* name, double* out) {
    return g_patient->Values(name, out[0], out[1]) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void qv_apply(int restoreInitialValues) {
    g_patient->ApplyEdits(restoreInitialValues != 0);
}

EMSCRIPTEN_KEEPALIVE int qv_pending() {
    return g_patient->EditsPending() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void qv_settle(double tolerance, int limit) {
    g_patient->StartSettling(tolerance, limit);
}

EMSCRIPTEN_KEEPALIVE void qv_settle_cancel() {
    g_patient->CancelSettling();
}

// 0 none, 1 settling, 2 settled, 3 not settled within the limit, 4 cancelled, 5 not finite.
EMSCRIPTEN_KEEPALIVE int qv_settle_state() {
    return g_patient->SettleState();
}

EMSCRIPTEN_KEEPALIVE int qv_settled_after() {
    return g_patient->SettledAfter();
}

EMSCRIPTEN_KEEPALIVE const char* qv_settle_report() {
    return Hand(g_patient->SettleJson());
}

// count pairs of (plot type, index).
EMSCRIPTEN_KEEPALIVE void qv_channels(const int32_t* pairs, int count, int every) {
    std::vector<SampleChannel> channels;
    for (int i = 0; i < count; ++i) {
        channels.push_back({static_cast<uint32_t>(pairs[2 * i]), pairs[2 * i + 1]});
    }
    g_patient->SetChannels(std::move(channels), every);
}

// The passes run; -1 with qv_error when the patient cannot run.
EMSCRIPTEN_KEEPALIVE double qv_run(double passes, int stopAtCycleEnd) {
    std::string error;
    const int64_t done = g_patient->Run(static_cast<int64_t>(passes), stopAtCycleEnd != 0, error);
    g_error = error;
    return error.empty() ? static_cast<double>(done) : -1;
}

EMSCRIPTEN_KEEPALIVE const double* qv_samples() {
    return g_patient->Samples().data();
}

EMSCRIPTEN_KEEPALIVE int qv_sample_count() {
    return static_cast<int>(g_patient->Samples().size());
}

EMSCRIPTEN_KEEPALIVE void qv_clear_samples() {
    g_patient->Samples().clear();
}

EMSCRIPTEN_KEEPALIVE const char* qv_cycles() {
    return Hand(g_patient->TakeCycles());
}

EMSCRIPTEN_KEEPALIVE double qv_time() {
    return g_patient->SimulatedTime();
}

EMSCRIPTEN_KEEPALIVE double qv_cycles_run() {
    return static_cast<double>(g_patient->CyclesRun());
}

// The file's bytes: their address, the count at qv_file_size.
EMSCRIPTEN_KEEPALIVE const uint8_t* qv_save() {
    g_file = g_patient->Save();
    return g_file.data();
}

EMSCRIPTEN_KEEPALIVE int qv_file_size() {
    return static_cast<int>(g_file.size());
}

EMSCRIPTEN_KEEPALIVE const char* qv_csv() {
    return Hand(g_patient->LastCycleCsv());
}

} // extern "C"
