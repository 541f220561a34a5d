/*
 * Runs one patient for the page in the caller's own thread. New, FromBytes and FromScenario each
 * build a document and pass it to the constructor, which makes the edited values active and enters
 * the run's loop. Run then makes the passes: values are recorded before each one and samples are
 * taken after it, and a pass that ends a cycle leads to CycleEnded, which writes the cycle's
 * report, keeps its rows for the CSV and moves the settling on. Samples, reports and the
 * settling's state gather in members until the page asks for them.
 */
#include "WebPatient.h"

#include "JsonText.h"
#include "ParameterGroups.h"
#include "QuorvanVersion.h"
#include "document/Archive.h"
#include "document/MemoryStream.h"
#include "model/ParameterEdit.h"
#include "model/ParameterNames.h"
#include "model/ParameterTable.h"
#include "plot/PlotQuantity.h"
#include "plot/PlotValue.h"
#include "run/ValueFiles.h"
#include "run/ValueFormat.h"
#include "study/BatchRun.h"
#include "study/CycleWarnings.h"
#include "study/HeartRateCheck.h"
#include "study/LessonQuantity.h"
#include "study/Scenario.h"

#include <cmath>
#include <limits>

namespace {

// Where the library is embedded in the module.
constexpr const char* kScenarioFolder = "/scenarios";

// Columns of a value row: time, then the pressures, volumes and flows.
constexpr int kValueColumns = 1 + 2 * kCompartmentCount + kConnectionCount;

// Rows of a cycle as the recorder counts them.
int32_t CycleRows(double period) {
    // The whole steps of the period plus 3: a period of 1000.4 steps gives 1003 rows.
    const double steps = std::trunc(period / kRunStepLength);
    // Written as a negation so that a NaN period is caught too, since every comparison with NaN is
    // false. The upper bound leaves space for the 3 added below and stops infinity; casting such
    // values to int32_t would be undefined.
    if (!(steps > -3) || steps >= std::numeric_limits<int32_t>::max() - 3) {
        return 0;
    }
    return static_cast<int32_t>(steps) + 3;
}

// The same object per cycle as the batch runner's JSONL report, with the simulated time.
void WriteCycle(JsonText& json, int64_t cycle, double start, int64_t steps, bool finite,
                const PatientModel& patient, const MeasuredFlows& measured,
                const std::vector<CycleWarning>& warnings,
                const std::vector<std::string>& lessonQuantities) {
    const CCirculationModel& m = patient.Model;
    const HemodynamicIndices& h = m.Indices;
    // A cycle that gave no numbers has no extremes and no indices.
    const auto values = [&](const auto& array) {
        if (finite) {
            json.Array(array);
        } else {
            json.Raw("null");
        }
    };
    json.Raw("{").Key("cycle").Number(static_cast<double>(cycle));
    json.Key("start").Number(start).Key("steps").Number(static_cast<double>(steps));
    json.Key("P").Raw("{").Key("min");
    values(m.State.Pmin);
    json.Key("max");
    values(m.State.Pmax);
    json.Raw("}").Key("V").Raw("{").Key("min");
    values(m.State.Vmin);
    json.Key("max");
    values(m.State.Vmax);
    // Number writes NAN as null, so single values of a cycle without numbers look like the arrays
    // around them.
    json.Raw("}").Key("indices").Raw("{").Key("BSA").Number(finite ? h.BSA : NAN);
    json.Key("SV");
    values(h.SV);
    json.Key("EF");
    values(h.EF);
    json.Key("CO");
    values(h.CO);
    json.Key("SVI");
    values(h.SVI);
    json.Key("COI");
    values(h.COI);
    json.Key("MeanP");
    values(h.MeanP);
    json.Key("VR");
    values(h.VR);
    json.Key("SW");
    values(h.SW);
    json.Key("SWI");
    values(h.SWI);
    json.Key("VRI");
    values(h.VRI);
    json.Raw("}").Key("measured").Raw("{").Key("Fmean");
    values(measured.Fmean);
    json.Key("Pmean");
    values(measured.Pmean);
    json.Key("backward");
    values(measured.backward);
    json.Key("forwardCO").Number(finite ? measured.forwardCO : NAN);
    json.Raw("}").Key("warnings").Raw("[");
    for (const CycleWarning& warning : warnings) {
        json.Next().String(warning.text);
    }
    json.Raw("]");
    // The values a lesson's step compares, by their names.
    if (!lessonQuantities.empty()) {
        json.Key("lesson").Raw("{");
        for (const std::string& name : lessonQuantities) {
            // A name that gives no value is still written, as null, so the page finds each name it
            // asked for.
            const std::optional<double> value =
                finite ? LessonQuantityValue(name, patient, measured) : std::nullopt;
            json.Key(name).Number(value ? *value : NAN);
        }
        json.Raw("}");
    }
    json.Raw("}");
}

// NAME=NUMBER into the patient's edited set, by the one edit check.
// A setting's edit: checked only, or checked and stored into the edited set.
std::string EditSetting(PatientModel& patient, const std::string& setting, bool store) {
    // Split at the first equals sign: "X=70" gives the name X and the value 70, while "X", "X="
    // and "X=abc" are refused before the name is looked up. An empty answer means the setting was
    // accepted.
    const std::size_t equals = setting.find('=');
    double value = 0;
    if (equals == std::string::npos || !ParseFiniteNumber(setting.substr(equals + 1), value)) {
        return setting + ": not NAME=NUMBER";
    }
    const std::string name = setting.substr(0, equals);
    if (!store) {
        const ParameterLookup lookup = FindEditedParameter(patient, name);
        return !lookup.ok() ? lookup.error : CheckParameterEdit(*lookup.entry, value).message;
    }
    const ParameterEdit edit = EditParameter(patient, name, value);
    return edit.ok() ? std::string() : edit.message;
}

} // namespace

WebPatient::WebPatient(std::unique_ptr<CPacientDoc> doc) : m_doc(std::move(doc)) {
    // The first run takes the file's (or the scenario's) values, as the batch runner does.
    PatientModel& patient = m_doc->Patient();
    patient.TakeEditedParameters();
    // No folder and no storing: the rows of a cycle are kept in memory by RecordValues instead of
    // going to value files.
    m_run = std::make_unique<SimulationRun>(patient, std::filesystem::path());
    m_run->SetStoreValues(false);
    m_run->EnterLoop();
    // Kept aside because the state already holds the next cycle's start by the time a cycle's
    // report is written.
    m_cycleStart = patient.Model.State.CycleStartTime;
}

std::unique_ptr<WebPatient> WebPatient::New() {
    return std::unique_ptr<WebPatient>(new WebPatient(CPacientDoc::CreateNew()));
}

std::unique_ptr<WebPatient> WebPatient::FromBytes(const std::vector<uint8_t>& bytes,
                                                  std::string& error) {
    // The bytes are read into a fresh document, so a file that fails halfway is dropped with it
    // and touches no patient already open.
    auto doc = std::make_unique<CPacientDoc>();
    try {
        MemorySource source(bytes);
        Archive archive(source);
        doc->Serialize(archive);
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // A message that already has the phrase goes through as it is, and others get it in front,
        // so the page sees it exactly once.
        error = what.find("not a readable patient file") != std::string::npos
                    ? what
                    : "not a readable patient file: " + what;
        return nullptr;
    }
    auto patient = std::unique_ptr<WebPatient>(new WebPatient(std::move(doc)));
    // A file may hold values no edit could set: it opens as it is, and says so.
    patient->m_openWarning =
        DescribeValuesOutsideLimits(ValuesOutsideLimits(patient->m_doc->Patient()));
    return patient;
}

std::unique_ptr<WebPatient> WebPatient::FromScenario(std::string_view name, std::string& error,
                                                     const std::vector<std::string>& settings) {
    const std::optional<Scenario> scenario = FindScenario(kScenarioFolder, name, error);
    if (!scenario) {
        return nullptr;
    }
    std::unique_ptr<CPacientDoc> doc = CPacientDoc::CreateNew();
    error = ApplyScenario(*scenario, doc->Patient());
    // These come after the scenario's own settings, so a setting given here replaces the
    // scenario's value for the same name. The first refusal stops the rest. Storing one by one
    // needs no trial round as in EditSettings, because a refusal throws the whole document away.
    for (const std::string& setting : settings) {
        if (error.empty()) {
            error = EditSetting(doc->Patient(), setting, true);
        }
    }
    if (!error.empty()) {
        return nullptr;
    }
    // As the desktop's New from Scenario: the paragraph is the patient's comments.
    doc->Personal().Comments = ScenarioComments(*scenario);
    // The constructor takes the edited set, so the scenario and the further settings are active
    // from the first pass without an Apply.
    return std::unique_ptr<WebPatient>(new WebPatient(std::move(doc)));
}

std::string WebPatient::EditSettings(const std::vector<std::string>& settings) {
    // Whole or not at all: a refused one leaves none of the others waiting in the edited
    // set, to be applied unseen with the next Apply.
    for (const bool store : {false, true}) {
        for (const std::string& setting : settings) {
            // With X=1 and then Y=abc, the checking round returns at Y, before the storing round
            // could put X into the edited set.
            if (std::string error = EditSetting(m_doc->Patient(), setting, store); !error.empty()) {
                return error;
            }
        }
    }
    return {};
}

std::string WebPatient::Edit(std::string_view name, double value) {
    // The one edit check every program shares: the hard limits refuse, the law's range
    // only warns (at the cycle's end).
    return EditParameter(m_doc->Patient(), name, value).message;
}

bool WebPatient::Values(std::string_view name, double& edited, double& active) {
    const ParameterLookup lookup = FindEditedParameter(m_doc->Patient(), name);
    // For an unknown name both outputs are left as they were, so the caller must look at the
    // result before reading them.
    if (!lookup.ok()) {
        return false;
    }
    // A parameter's target is either a real or an integer, and the pointer that is not null says
    // which. Both go out as double.
    edited = lookup.target.real != nullptr ? *lookup.target.real
                                           : static_cast<double>(*lookup.target.integer);
    active = lookup.entry->ActiveValue(m_doc->Patient());
    return true;
}

void WebPatient::ApplyEdits(bool restoreInitialValues) {
    // This only places a request; EditsPending tells whether it is still waiting.
    m_doc->Patient().RequestApplyEdits(restoreInitialValues);
}

bool WebPatient::EditsPending() const {
    return m_doc->Patient().Model.ApplyEditsRequested();
}

void WebPatient::SetChannels(std::vector<SampleChannel> channels, int every) {
    m_channels = std::move(channels);
    // Run divides by this to find the passes to sample, so zero and negative values become 1, a
    // sample at each pass.
    m_every = every > 0 ? every : 1;
    // Samples lie one after another with no marks between them, and their length follows from the
    // number of channels. Old ones would be misread under the new set.
    m_samples.clear();
}

int64_t WebPatient::Run(int64_t passes, bool stopAtCycleEnd, std::string& error) {
    // Checked at each call, since edits may have come in between. A refusal makes no pass and
    // leaves the patient where it was.
    error = CheckHeartRate(m_doc->Patient());
    if (!error.empty()) {
        return 0;
    }
    int64_t done = 0;
    while (done < passes) {
        // Has to come before the pass, as a row holds the values from before its step.
        RecordValues();
        const ModelPassResult result = m_run->Pass();
        ++done;
        ++m_cycleSteps;
        // Lets StartSettling know, between two calls of Run, whether the patient stands at a
        // cycle's start or inside a cycle.
        m_atCycleStart = result.cycleEnded;
        // The count runs on across calls and is not reset by SetChannels, so the spacing does not
        // depend on how the page divides its passes: with every at 4, samples follow passes 4, 8
        // and 12 whether they come in one call or in three.
        if (++m_passes % m_every == 0) {
            Sample();
        }
        if (result.cycleEnded) {
            CycleEnded();
            // Left only after CycleEnded, so the cycle's report and rows are complete when the
            // page gets control. The passes done can then be fewer than those asked for.
            if (stopAtCycleEnd) {
                break;
            }
        }
    }
    return done;
}

void WebPatient::Sample() {
    static const GraphPlot kNoPlot{};
    const PatientModel& patient = m_doc->Patient();
    const PlotSource source{&patient, m_run->CyclePeriod(), m_run->TimeInCycle()};
    // The time leads each sample and one value per channel follows, so two channels make three
    // numbers a sample.
    m_samples.push_back(m_run->SimulatedTime());
    for (const SampleChannel& channel : m_channels) {
        m_samples.push_back(GetPlotValue(kNoPlot, source, channel.type, channel.index));
    }
}

// The recorder's rows: steps 0, s, 2s, ... of the cycle, with the values before the step.
void WebPatient::RecordValues() {
    const ModelState& state = m_doc->Patient().Model.State;
    const int32_t step = state.StepInCycle;
    // Step 0 opens a cycle, so whatever an earlier one left behind is dropped here.
    if (step == 0) {
        m_valueRows.clear();
    }
    const int32_t n = CycleRows(state.CycleLength);
    const int32_t stride = ValueStride(n);
    // The first test thins the rows to every stride-th step: with a stride of 5, steps 0, 5 and 10
    // are kept. The second caps their number, should the cycle run on past the rows counted for
    // its length.
    if (step % stride != 0 || step / stride >= ValueLineCount(n)) {
        return;
    }
    // Time, P, V and F together make the kValueColumns numbers of a row. LastCycleCsv writes its
    // headings in this same order, so a change here needs one there.
    m_valueRows.push_back(state.CycleStartTime + step * kRunStepLength);
    m_valueRows.insert(m_valueRows.end(), state.P.begin(), state.P.end());
    m_valueRows.insert(m_valueRows.end(), state.V.begin(), state.V.end());
    m_valueRows.insert(m_valueRows.end(), state.F.begin(), state.F.end());
}

void WebPatient::CycleEnded() {
    PatientModel& patient = m_doc->Patient();
    // The same computation the next cycle start makes from these extremes.
    patient.Model.ComputeHemodynamicIndices();
    const bool finite = CycleStayedFinite(patient.Model);
    ++m_cyclesRun;
    JsonText json;
    const MeasuredFlows measured = m_run->LastMeasured();
    // A cycle begun from an extrapolated state says more about the extrapolation than
    // about the patient: its warnings are dropped, as the batch runner drops them.
    const bool exploring = m_settleState == 1 && m_settle && m_settle->Exploring();
    WriteCycle(json, m_cyclesRun, m_cycleStart, m_cycleSteps, finite, patient, measured,
               finite && !exploring ? CycleWarnings(patient, measured)
                                    : std::vector<CycleWarning>{},
               m_lessonQuantities);
    // Only the objects and the commas between them are gathered here; TakeCycles puts the brackets
    // around them.
    if (!m_cycles.empty()) {
        m_cycles += ", ";
    }
    m_cycles += json.Text();
    m_cycleSteps = 0;
    // The finished cycle's rows become the ones LastCycleCsv shows, and stay so while the next
    // cycle is being recorded. The swap avoids a copy, and the clear then empties the older rows
    // that came back.
    m_lastCycleRows.swap(m_valueRows);
    m_valueRows.clear();
    if (m_settleState == 1) {
        SettleAfterCycle(finite);
    }
    // Read after the settling, which may have moved the state, so that the next report starts from
    // where the patient really stands.
    m_cycleStart = patient.Model.State.CycleStartTime;
}

// In the order of the batch runner's run until settled: the cycle's report first, then
// the settling, which may move the state to where the next cycle begins.
void WebPatient::SettleAfterCycle(bool finite) {
    // State 1 without a settling object means that StartSettling was called in mid-cycle and is
    // still waiting for this moment. The cycle just ended is then not counted as one of the
    // settling's own.
    if (!m_settle) {
        // Asked inside a cycle: the settling begins at this cycle's end.
        if (m_settleCancel) {
            m_settleState = 4;
        } else {
            BeginSettling();
        }
        return;
    }
    PatientModel& patient = m_doc->Patient();
    // The order decides between outcomes that fall on the same cycle. Lost numbers come before a
    // cancel, and a cancel comes before AfterCycle, which could otherwise move the state once
    // more. Being settled comes before the limit, so a settling that gets there on its last
    // permitted cycle ends as 2 and not as 3.
    if (!finite) {
        m_settle->AfterNonFiniteCycle();
        m_settleState = 5;
    } else if (m_settleCancel) {
        m_settleState = 4; // the cycle just run is the patient's own: it runs on from here
    } else if (m_settle->AfterCycle(patient)) {
        m_settleState = 2;
    } else if (m_settle->Report().cycles >= m_settleLimit) {
        m_settleState = 3;
    }
    m_settleCycles = m_settle->Report().cycles;
}

void WebPatient::BeginSettling() {
    // The cycles run before the settling: if this is 5, the settling's first cycle is the one
    // reported as number 6.
    m_settleFrom = m_cyclesRun;
    m_settle.emplace(m_doc->Patient(), m_settleTolerance, m_settleLimit, SettleMethod::Accelerated);
}

void WebPatient::StartSettling(double tolerance, int limit) {
    // An earlier settling is dropped first, even an unfinished one. An object left over would make
    // SettleAfterCycle carry on with the old tolerance and limit.
    m_settle.reset();
    m_settleTolerance = tolerance;
    m_settleLimit = limit > 0 ? limit : 1;
    m_settleCycles = 0;
    m_settleCancel = false;
    m_settleState = 1;
    // Tells one request from the next, so the page can see which settling a report belongs to.
    ++m_settleNumber;
    // At a cycle's start the settling begins at once; inside a cycle it is left to
    // SettleAfterCycle, as it works on whole cycles.
    if (m_atCycleStart) {
        BeginSettling();
    }
}

void WebPatient::CancelSettling() {
    // Only a settling under way, or waiting to begin, can be cancelled, so a result already
    // reached is not overwritten. The flag is acted on at the next cycle's end, and until then the
    // state stays 1.
    if (m_settleState == 1) {
        m_settleCancel = true;
    }
}

std::string WebPatient::SettleJson() const {
    // Stands in until a settling has begun, so the page gets the same keys with a default report's
    // values.
    const SettleReport none;
    const SettleReport& report = m_settle ? m_settle->Report() : none;
    JsonText json;
    json.Raw("{").Key("state").Number(m_settleState);
    json.Key("cycles").Number(m_settleCycles).Key("limit").Number(m_settleLimit);
    json.Key("method").String(report.method).Key("maps").Number(report.maps);
    json.Key("residual").Number(report.residual);
    json.Key("period").Number(m_settle ? m_settle->Period() : 0);
    json.Key("from").Number(static_cast<double>(m_settleFrom));
    json.Key("number").Number(m_settleNumber).Raw("}");
    return json.Text();
}

std::string WebPatient::TakeCycles() {
    // Each report is handed out once, since the store is emptied afterwards. With no cycle
    // finished since the last call the answer is "[]".
    std::string cycles = "[" + m_cycles + "]";
    m_cycles.clear();
    return cycles;
}

std::vector<uint8_t> WebPatient::Save() {
    MemorySink sink;
    Archive archive(sink);
    // The same Serialize reads a file in FromBytes; here the archive is built on a sink instead of
    // a source, so it writes.
    m_doc->Serialize(archive);
    return sink.Bytes();
}

std::string WebPatient::LastCycleCsv() const {
    // No text at all, not even the headings, until a cycle has ended with rows recorded.
    if (m_lastCycleRows.empty()) {
        return {};
    }
    std::string text = "time";
    const auto heading = [&](const char* quantity, const auto& names) {
        for (const char* name : names) {
            text += ';';
            text += quantity;
            text += ' ';
            text += name;
        }
    };
    heading("P", CompartmentShortNames);
    heading("V", CompartmentShortNames);
    heading("F", ConnectionShortNames);
    text += '\n';
    char value[kValueTextMax + 1];
    // The rows lie in one flat list, so row is the index of a row's first number and moves on by a
    // whole row: 0, kValueColumns, twice that.
    for (std::size_t row = 0; row < m_lastCycleRows.size(); row += kValueColumns) {
        for (int c = 0; c < kValueColumns; ++c) {
            if (c > 0) {
                text += ';';
            }
            // FormatValue returns the length it wrote, so exactly that many characters are taken
            // from the buffer, which is used again for each value.
            text.append(value, FormatValue(m_lastCycleRows[row + c], value));
        }
        text += '\n';
    }
    return text;
}

std::string WebPatient::ParametersJson() {
    JsonText json;
    json.Raw("[");
    for (const ParameterEntry& entry : ParameterTable()) {
        const ParameterKind& kind = *entry.kind;
        const TreePlace place = PlaceOf(entry);
        json.Next().Raw("{").Key("name").String(entry.name);
        json.Key("label").String(entry.label()).Key("meaning").String(entry.meaning);
        json.Key("unit").String(entry.unit()).Key("default").Number(entry.defaultValue);
        // The range its law is made for, which only warns, and the hard limits, which refuse.
        json.Key("lowest").Number(kind.lowest).Key("highest").Number(kind.highest);
        json.Key("limit").Raw("{").Key("lowest").Number(entry.limit.lowest);
        json.Key("above").Raw(entry.limit.aboveLowest ? "true" : "false");
        json.Key("highest").Number(entry.limit.highest);
        json.Key("text").String(entry.limit.Text(kind.type != ParameterType::Real)).Raw("}");
        json.Key("type").String(kind.type == ParameterType::Real      ? "real"
                                : kind.type == ParameterType::Integer ? "integer"
                                                                      : "switch");
        json.Key("group").String(place.group).Key("node").String(place.node);
        // The order is the node's position in the tree, so the page can sort by it without having
        // the layout itself.
        json.Key("link").String(place.link).Key("order").Number(place.order);
        json.Raw("}");
    }
    json.Raw("]");
    return json.Text();
}

std::string WebPatient::ScenariosJson() {
    std::string error;
    const std::vector<Scenario> scenarios = LoadScenarios(kScenarioFolder, error);
    JsonText json;
    json.Raw("[");
    for (const Scenario& scenario : scenarios) {
        json.Next().Raw("{").Key("name").String(scenario.name);
        json.Key("title").String(scenario.title).Key("text").String(scenario.text);
        json.Key("settings").Raw("[");
        for (const ScenarioSetting& setting : scenario.settings) {
            json.Next().String(setting.name + "=" + setting.value);
        }
        json.Raw("]").Key("settleTolerance").Number(scenario.settleTolerance);
        json.Key("settleLimit").Number(scenario.settleLimit).Key("targets").Raw("[");
        for (const ScenarioTarget& target : scenario.targets) {
            json.Next().String(target.text);
        }
        json.Raw("]}");
    }
    json.Raw("]");
    return json.Text();
}

std::string WebPatient::CatalogueJson() {
    JsonText json;
    json.Raw("{").Key("quantities").Raw("[");
    // Type is the number that qv_channels takes as the first of a pair.
    for (uint32_t type = 0; type < plot_type::Count; ++type) {
        PlotQuantity quantity;
        GetPlotQuantity(type, quantity);
        json.Next().Raw("{").Key("type").Number(type).Key("label").String(quantity.label);
        json.Key("factor").Number(quantity.factor).Key("defaultMin").Number(quantity.defaultMin);
        json.Key("defaultMax").Number(quantity.defaultMax).Raw("}");
    }
    json.Raw("]").Key("compartments").Raw("[");
    // Written in the order of the array, so a name's position here is its compartment index.
    for (const char* name : CompartmentNames) {
        json.Next().String(name);
    }
    json.Raw("]").Key("connections").Raw("[");
    for (const char* name : ConnectionNames) {
        json.Next().String(name);
    }
    json.Raw("]").Key("version").String(kQuorvanVersion).Raw("}");
    return json.Text();
}
