// What one heart cycle's refresh of the info bar costs the user-interface thread: the two
// cycle messages handled (indices, then volumes), with every row of the information list
// shown: bare (paint 0), with the paint of the rows that changed as the event loop does it
// (paint 1), and with a repaint of the whole list (paint 2). Offscreen, so no display is
// needed.

#include "QtBenchmarkMain.h"

#include "document/CPacientDoc.h"
#include "panels/CInfoBar.h"
#include "panels/CInfoListCtrl.h"
#include "run/WindowTarget.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct BarFixture {
    QMainWindow window;
    CInfoBar* bar = new CInfoBar(&window);
    std::unique_ptr<CPacientDoc> doc = CPacientDoc::CreateNew();

    BarFixture() {
        window.setCentralWidget(new QWidget);
        window.addDockWidget(Qt::LeftDockWidgetArea, bar);
        window.resize(900, 1400);
        window.show();
        bar->SetDocument(doc.get());
        bar->Tabs()->setCurrentIndex(1);
        CInfoListCtrl& list = *bar->InformationList();
        for (const auto& root : list.GetRoots()) {
            list.ExpandAll(root.get());
        }
        // One cycle run, so that the indices are numbers.
        doc->Model().ComputeHemodynamicIndices();
        QCoreApplication::processEvents();
    }

    void Refresh() {
        WindowMessageEvent indices(WM_CYCLE_INDICES);
        WindowMessageEvent volumes(WM_CYCLE_VOLUMES);
        QCoreApplication::sendEvent(bar, &indices);
        QCoreApplication::sendEvent(bar, &volumes);
    }
};

void BM_InfoListCycleRefresh(benchmark::State& state) {
    BarFixture fixture;
    const int64_t paint = state.range(0);
    for (auto _ : state) {
        fixture.Refresh();
        if (paint == 1) {
            QCoreApplication::processEvents();
        } else if (paint == 2) {
            fixture.bar->InformationList()->viewport()->repaint();
        }
    }
    state.counters["rows"] = fixture.bar->InformationList()->GetRowCount();
}
BENCHMARK(BM_InfoListCycleRefresh)
    ->ArgName("paint")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
