// Closing a patient whose worker records: the cycle in hand at closing never reaches the
// value files, however many passes the worker still makes to let go of its graphs.

#include "TempDir.h"
#include "document/CPacientDoc.h"
#include "run/CQuorvanThread.h"
#include "run/WindowTarget.h"
#include "run/graph/GraphLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class NoWindow : public WindowTarget {
public:
    void Post(uint32_t) override {}
    void Invalidate(bool) override {}
};

// The value files are relative to the current folder: this test's own, while it lives.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder)
        : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_old); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path m_old;
};

} // namespace

TEST(PatientClose, APausedRecordingPatientClosesWithoutAppendingAnotherCycle) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Values");
    const InFolder here(dir.Path());
    NoWindow view;
    std::vector<std::unique_ptr<GraphPlot>> plots;
    std::uintmax_t recorded = 0;
    {
        auto doc = CPacientDoc::CreateNew();
        // Every pass a whole cycle, so that every pass past a pause would append one.
        doc->Model().EditParameters([](ModelParameters& p) { p.Frequency = 1e9; });
        doc->Patient().TakeEditedParameters();
        CQuorvanThread& worker = *doc->Thread();
        worker.SetStoreValues(true);
        worker.Resume();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (worker.ValueFiles().cyclesWritten < 3 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        doc->Pause();
        // A pause returns at once; the worker stops at the top of its next pass.
        worker.WaitUntilHeld();
        ASSERT_GE(worker.ValueFiles().cyclesWritten, 3u);
        recorded = std::filesystem::file_size(dir / "Values" / "cca.dat");
        // Graph windows closed as the document closes: the worker lets go of one per pass.
        for (int i = 0; i < 20; ++i) {
            plots.push_back(std::make_unique<GraphPlot>());
            worker.RegisterGraph(*plots.back(), view);
            plots.back()->link->MarkRemoved();
        }
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "Values" / "cca.dat"), recorded);
}
