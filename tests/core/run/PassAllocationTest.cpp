// A pass allocates nothing: not with graphs served, the info bar told and values
// recorded. Only a recorded cycle's start allocates, once, for the buffers of the cycle.

#include "AllocationWatch.h"
#include "FakeWindow.h"
#include "TempFolder.h"

#include "plot/PlotQuantity.h"
#include "run/SimulationRun.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PassAllocation, PassesBetweenTwoRecordedCycleStartsAllocateNothing) {
    TempFolder folder;
    auto patient = std::make_unique<PatientModel>();
    patient->Model.EditParameters([](ModelParameters& p) { p.Frequency = 600; });
    patient->TakeEditedParameters();
    SimulationRun run(*patient, folder.path());
    CallLog log;
    FakeWindow infoBar(log, 1);
    FakeWindow view(log, 2);
    GraphPlot plot;
    plot.plotRect = {0, 0, 800, 400};
    plot.xType = plot_type::Time;
    plot.xMax = 0.1;
    plot.yType = plot_type::P;
    plot.yMax = 20000;
    for (int32_t c : {compartment::LV, compartment::Ao, compartment::RV}) {
        GraphCurve curve;
        curve.yIndex = c;
        plot.curves.push_back(curve);
    }
    view.DrawAtOnce(plot);
    run.RegisterGraph(plot, view);
    run.SetInfoBar(&infoBar);
    run.SetStoreValues(true);
    run.EnterLoop();
    while (!run.Pass().cycleEnded) {
    }
    run.Pass(); // the second cycle start: the first cycle written, new buffers

    const long before = AllocationCount();
    int passes = 0;
    bool ended = false;
    while (!ended) { // the rest of the cycle, its end and the sweep included
        ended = run.Pass().cycleEnded;
        ++passes;
    }
    EXPECT_EQ(AllocationCount() - before, 0) << "in " << passes << " passes";
    EXPECT_GT(view.batchesDrawn, 10);

    run.Pass(); // a recorded cycle start does allocate: the counter sees it
    EXPECT_GT(AllocationCount() - before, 0);
    plot.link->MarkRemoved();
    run.Pass();
}
