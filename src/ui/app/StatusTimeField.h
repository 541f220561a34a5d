#pragma once
// The status-bar field with the active patient's simulated time and how fast it runs
// against the clock, for example "t = 12.8 s, 11.9× real time". Read from what the
// worker publishes, a few times a second.

#include "model/RunNumerics.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <array>

class CPacientDoc;

class StatusTimeField final : public QLabel {
    Q_OBJECT

public:
    explicit StatusTimeField(QWidget* parent = nullptr);

    // The patient shown, or none. It must stay open while shown.
    void SetDocument(CPacientDoc* doc);
    CPacientDoc* Document() const { return m_doc; }
    // Reads the patient's time again; also called by the timer.
    void Refresh();

    // "t = 12.8 s, 11.9× real time"; "t = 12.8 s, stopped" while paused.
    static QString Text(double simulatedSeconds, bool running, double speed);
    // The tool tip: how the patient is integrated, "Valves: sealed, step 3e-05 s".
    static QString NumericsText(const RunNumerics& numerics);

signals:
    // Another patient is shown now, or none.
    void DocumentChanged(CPacientDoc* doc);

private:
    struct Sample {
        double wall = 0;
        double simulated = 0;
    };
    static constexpr int kSamples = 8; // about two seconds at the timer's rate

    CPacientDoc* m_doc = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::array<Sample, kSamples> m_samples{};
    int m_sampleCount = 0;
    int m_next = 0;
};
