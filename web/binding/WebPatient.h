#pragma once
// One patient of the page, run inside its Web Worker: the document (the same file
// reader and writer as the desktop), the worker's own pass (SimulationRun, so edits,
// indices and measured flows come exactly as on the desktop), and what the page reads
// after each slice of passes: samples of the quantities it plots, a report of every
// completed cycle and the values of the last whole cycle for a CSV export.

#include "document/CPacientDoc.h"
#include "run/SimulationRun.h"
#include "study/AcceleratedSettle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One plotted quantity: a plot type code and its compartment or connection index.
struct SampleChannel {
    uint32_t type;
    int32_t index;
};

class WebPatient {
public:
    // The built-in patient, or the patient of a file's bytes (null, error saying why).
    static std::unique_ptr<WebPatient> New();
    static std::unique_ptr<WebPatient> FromBytes(const std::vector<uint8_t>& bytes,
                                                 std::string& error);
    // The built-in patient with a scenario of the library's settings (null, error).
    // With further settings (a lesson's set: lines), NAME=NUMBER as --set takes them.
    static std::unique_ptr<WebPatient> FromScenario(std::string_view name, std::string& error,
                                                    const std::vector<std::string>& settings = {});
    // Edits NAME=NUMBER settings (a lesson step's changes) into the edited set; empty, or
    // which one was refused and why.
    std::string EditSettings(const std::vector<std::string>& settings);
    // The lesson quantities (EF.LV, ForwardCO, ...) each cycle's report carries the values of.
    void SetLessonQuantities(std::vector<std::string> names) {
        m_lessonQuantities = std::move(names);
    }

    // An edit of a parameter by its runner name into the edited set; empty, or why it was
    // refused (unknown name, not finite, not whole, outside its hard limits).
    std::string Edit(std::string_view name, double value);
    // The edited value of a parameter and the value the model runs with.
    bool Values(std::string_view name, double& edited, double& active);
    // Hands the edits to the model at the next cycle start ("Refresh Parameters").
    void ApplyEdits(bool restoreInitialValues);
    // An apply asked for and not yet taken by a cycle start.
    bool EditsPending() const;

    void SetChannels(std::vector<SampleChannel> channels, int every);
    // Runs at most `passes` passes, fewer when stopAtCycleEnd and a cycle ends; returns
    // the passes run. Empty error unless the patient cannot run (its heart rate).
    int64_t Run(int64_t passes, bool stopAtCycleEnd, std::string& error);

    // Settles the patient as the batch runner's --until-settled does by default (the core's
    // accelerated settling with its settle detector), from the next cycle start on: the
    // passes of Run then carry it cycle by cycle, limit cycles at most.
    void StartSettling(double tolerance, int limit);
    // Ends the settling at the end of the cycle in hand, which stays the patient's own.
    void CancelSettling();
    // 0 none, 1 settling, 2 settled, 3 not settled within the limit, 4 cancelled, 5 its
    // values stopped being finite.
    int SettleState() const { return m_settleState; }
    // The cycles the settling ran (the settled cycle's number among them once settled).
    int SettledAfter() const { return m_settleCycles; }
    // How the settling stands: state, cycles, limit, method, maps, residual, and from (the
    // cycles run before its first) as JSON.
    std::string SettleJson() const;

    // Time and the channels' values of every `every`-th pass since the last Take.
    std::vector<double>& Samples() { return m_samples; }
    // The reports of the cycles completed since the last take, a JSON array.
    std::string TakeCycles();

    // The file's bytes, as the desktop writes them.
    std::vector<uint8_t> Save();
    // The last whole cycle's pressures, volumes and flows, as the value files hold them;
    // empty before the first cycle has ended.
    std::string LastCycleCsv() const;

    // Empty, or what the opened file holds outside the parameters' limits.
    const std::string& OpenWarning() const { return m_openWarning; }
    double SimulatedTime() const { return m_run->SimulatedTime(); }
    int64_t CyclesRun() const { return m_cyclesRun; }
    CPacientDoc& Document() { return *m_doc; }

    // What the page shows besides a patient: the parameter table with its groups, and
    // the scenario library.
    static std::string ParametersJson();
    static std::string ScenariosJson();
    // The plottable quantities (label, factor to the label's unit, default range), the
    // compartments' and connections' names, and the program's version.
    static std::string CatalogueJson();

private:
    explicit WebPatient(std::unique_ptr<CPacientDoc> doc);
    void Sample();
    void RecordValues();
    void CycleEnded();
    void SettleAfterCycle(bool finite);
    void BeginSettling();

    std::unique_ptr<CPacientDoc> m_doc;
    std::unique_ptr<SimulationRun> m_run;
    std::vector<SampleChannel> m_channels;
    int m_every = 10;
    int64_t m_passes = 0;
    int64_t m_cyclesRun = 0;
    int64_t m_cycleSteps = 0;
    double m_cycleStart = 0;
    std::vector<double> m_samples;
    std::string m_cycles; // the reports since the last take, comma-separated objects
    // The value rows of the cycle in hand and of the last whole one: time, then the
    // pressures, volumes and flows.
    std::vector<double> m_valueRows;
    std::vector<double> m_lastCycleRows;
    std::string m_openWarning;
    bool m_atCycleStart = true;
    std::optional<AcceleratedSettle> m_settle; // from the first cycle start of the settling
    double m_settleTolerance = 0;
    int m_settleLimit = 0;
    int m_settleState = 0;
    int m_settleCycles = 0;
    int64_t m_settleFrom = 0; // the cycles run before the settling's first
    int m_settleNumber = 0;   // of the settlings started
    bool m_settleCancel = false;
    std::vector<std::string> m_lessonQuantities;
};
