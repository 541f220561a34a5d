// What the info bar does from the user-interface thread while the worker runs: read the
// indices and cycle-start volumes at every cycle message, edit parameters, ask for them to
// be applied, and set a volume. Under ThreadSanitizer this shows the sharing is sound.

#include "FakeWindow.h"

#include "model/CHeartChamber.h"
#include "run/CQuorvanThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int kInfoBar = 1;

TEST(InfoBarAccessTest, SnapshotsAndEditsWhileTheWorkerRunsCycles) {
    auto patient = std::make_unique<PatientModel>();
    CCirculationModel& model = patient->Model;
    model.EditParameters([](ModelParameters& p) { p.Frequency = 1200; }); // 50 ms cycles
    patient->TakeEditedParameters();

    CallLog log;
    FakeWindow infoBar(log, kInfoBar);
    CQuorvanThread worker(*patient);
    worker.SetInfoBar(&infoBar);
    worker.Resume();

    double lastBsa = 0;
    size_t seen = 0;
    for (int round = 1; round <= 6; ++round) {
        ASSERT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_VOLUMES, static_cast<size_t>(round)));
        const CCirculationModel::CycleSnapshot snapshot = model.ReadCycleSnapshot();
        double total = 0;
        for (const double v : snapshot.volumes) {
            total += v;
        }
        EXPECT_GT(total, 0);
        lastBsa = snapshot.indices.BSA;
        // The bar's edits: parameters at any time, flags for the next cycle start.
        model.EditParameters([&](ModelParameters& p) { p.Weight = 80 + round; });
        patient->RV.EditParameters([&](ChamberParameters& p) { p.E = p.E * 1.0; });
        patient->RequestApplyEdits(false);
        model.SetCycleStartVolume(compartment::Sv, snapshot.volumes[compartment::Sv]);
        seen = log.Count(kInfoBar, WM_CYCLE_INDICES);
    }
    // A worker far ahead of this thread may have sent the six messages before the first
    // edit: two more cycles, so that a cycle start came after the last request.
    ASSERT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_VOLUMES, log.Count(kInfoBar, WM_CYCLE_VOLUMES) + 2));
    worker.RequestStop();
    EXPECT_GE(seen, 6u);
    // Applied at a later cycle start: the weight reached Active and the indices.
    EXPECT_GT(model.Active.Weight, 80);
    EXPECT_TRUE(std::isfinite(lastBsa));
}

} // namespace
