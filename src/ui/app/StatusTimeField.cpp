/*
 * Shows a patient's simulated time and its speed against the wall clock, refreshed by a timer that
 * runs only while a patient is set. Each refresh while the patient runs compares the thread's time
 * with the oldest reading in a small ring of samples, then adds the new reading. A pause or a
 * change of patient empties the ring, so a speed never spans either.
 */
#include "StatusTimeField.h"

#include "document/CPacientDoc.h"
#include "run/CQuorvanThread.h"

#include <cstdio>

namespace {

constexpr int kRefreshMs = 250;

} // namespace

StatusTimeField::StatusTimeField(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("SimulationTime"));
    // Room for a long reading, so that the field keeps its width as the digits change.
    setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("t = 00000.0 s, 000.0× real time")));
    m_clock.start();
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &StatusTimeField::Refresh);
}

void StatusTimeField::SetDocument(CPacientDoc* doc) {
    if (doc == m_doc) {
        return;
    }
    m_doc = doc;
    m_sampleCount = 0;
    m_next = 0;
    if (m_doc != nullptr) {
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Refresh();
    emit DocumentChanged(m_doc);
}

// A speed of 0 or less means not known yet, and only the time is shown. Below 10 the speed gets
// two decimals, from 10 on one: 2.5 reads "2.50", 11.93 reads "11.9".
QString StatusTimeField::Text(double simulatedSeconds, bool running, double speed) {
    char time[64];
    std::snprintf(time, sizeof time, "t = %.1f s", simulatedSeconds);
    if (!running) {
        return QString::fromLatin1(time) + QStringLiteral(", stopped");
    }
    if (speed <= 0) {
        return QString::fromLatin1(time);
    }
    char rate[64];
    std::snprintf(rate, sizeof rate, speed < 10 ? ", %.2f" : ", %.1f", speed);
    return QString::fromLatin1(time) + QString::fromLatin1(rate) + QStringLiteral("× real time");
}

QString StatusTimeField::NumericsText(const RunNumerics& numerics) {
    char text[96];
    std::snprintf(text, sizeof text, "Valves: %s, step %g s", ValveSchemeName(numerics.valves),
                  numerics.step);
    return QString::fromLatin1(text);
}

void StatusTimeField::Refresh() {
    const CQuorvanThread* thread = m_doc != nullptr ? m_doc->Thread() : nullptr;
    if (thread == nullptr) {
        setText(QString());
        setToolTip(QString());
        return;
    }
    // Written only before the patient's worker first starts, on this thread.
    setToolTip(NumericsText(m_doc->Patient().Numerics));
    const Sample now{static_cast<double>(m_clock.nsecsElapsed()) * 1e-9, thread->SimulatedTime()};
    const bool running = thread->IsRunning();
    // Wall time goes on during a pause while simulated time does not; samples kept across it would
    // make the speed read too low after the restart.
    if (!running) {
        m_sampleCount = 0;
        m_next = 0;
    }
    double speed = 0;
    if (m_sampleCount > 0) {
        // Against the oldest sample kept: steadier than the last interval alone.
        const int oldest = m_sampleCount < kSamples ? 0 : m_next;
        const Sample& then = m_samples[static_cast<size_t>(oldest)];
        if (now.wall > then.wall) {
            speed = (now.simulated - then.simulated) / (now.wall - then.wall);
        }
    }
    // Stored only after the speed is worked out, since this overwrites the oldest sample once the
    // ring is full.
    if (running) {
        m_samples[static_cast<size_t>(m_next)] = now;
        m_next = (m_next + 1) % kSamples;
        if (m_sampleCount < kSamples) {
            ++m_sampleCount;
        }
    }
    setText(Text(now.simulated, running, speed));
}
