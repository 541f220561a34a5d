// The patient document: what a new one holds, what a save and an open give back, and
// the worker it owns.

#include "HandMadeBytes.h"
#include "TempDir.h"
#include "document/CPacientDoc.h"
#include "document/DocumentView.h"
#include "document/PersonalDataPage.h"
#include "run/CQuorvanThread.h"
#include "run/WindowTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

// Stands in for the frame's info bar and for the window the worker posts to. Posts arrive on the
// worker's thread while the test waits on its own, hence the mutex and the condition variable.
class FakeInfoBar : public DocumentInfoBar, public WindowTarget {
public:
    // Returning itself brings the worker's posts to Post below.
    WindowTarget& CycleTarget() override { return *this; }
    const CPacientDoc* ShownDocument() const override { return shown; }
    void SetDocument(CPacientDoc* doc) override { shown = doc; }

    void Post(uint32_t message) override {
        std::lock_guard lock(mutex);
        messages.push_back(message);
        posted.notify_all();
    }
    void Invalidate(bool) override {}

    // The predicate is checked before the first wait, so messages that came earlier count too, and
    // a spurious wakeup does not end the wait. After 20 seconds without enough messages it returns
    // false, so a silent worker fails the test and does not hang it.
    bool WaitForMessages(std::size_t count) {
        std::unique_lock lock(mutex);
        return posted.wait_for(lock, std::chrono::seconds(20),
                               [&] { return messages.size() >= count; });
    }

    // Not owned. The document going away must set it back to null, or it would dangle.
    CPacientDoc* shown = nullptr;
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<uint32_t> messages;
};

// A view whose only part is to lead the document to an info bar, which it does not own and which
// must outlive it.
class FakeView : public DocumentView {
public:
    explicit FakeView(DocumentInfoBar* bar) : m_bar(bar) {}
    DocumentInfoBar* FrameInfoBar() override { return m_bar; }

private:
    DocumentInfoBar* m_bar;
};

// Plays the page on screen: controls holds what a user would have typed, and valid decides whether
// the page accepts it.
class FakePage : public PersonalDataPage {
public:
    // When the page is not valid, data stays untouched and the false result tells the caller to
    // give up.
    bool TakePersonalData(PersonalData& data) override {
        ++taken;
        if (valid) {
            data = controls;
        }
        return valid;
    }
    void RefreshPersonalData(const PersonalData& data) override {
        ++refreshed;
        controls = data;
    }

    PersonalData controls;
    bool valid = true;
    int taken = 0;
    int refreshed = 0;
};

// Field lengths chosen around the limits of a length prefix: 254 and 255 at the top of one byte,
// 70000 beyond the 65535 of two bytes, and an empty last name at the other end.
PersonalData SomePersonalData() {
    PersonalData p;
    p.AddressLine1 = "Hauptstrasse 12";
    p.AddressLine2 = std::string(254, 'b');
    p.AddressLine3 = std::string(255, 'c');
    p.Comments = std::string(70000, 'x');
    p.DateOfInvestigation = ArchiveTime{1234567890};
    p.PatientId = std::string(300, '7');
    // A byte outside ASCII must survive the round trip. The hex escape ends at the t, which is no
    // hex digit; a letter from a to f there would become part of it.
    p.InsuranceCompany = "Caisse \xE9tudiante";
    p.FirstName = "Ida";
    p.LastName = "";
    p.Age = "67";
    return p;
}

} // namespace

TEST(PatientDoc, NewDocumentHoldsTheDefaultsAndAPausedWorker) {
    const std::time_t before = std::time(nullptr);
    auto doc = CPacientDoc::CreateNew();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->VersionLabel(), "3.0");
    EXPECT_EQ(doc->FormatVersion(), kCurrentFormatVersion); // what a read tries first
    PersonalData empty;
    // The date depends on the clock, so it is copied over to let the comparison cover the
    // remaining fields. The date itself is checked next, with 5 seconds allowed for a slow start.
    empty.DateOfInvestigation = doc->Personal().DateOfInvestigation;
    EXPECT_EQ(doc->Personal(), empty);
    EXPECT_GE(doc->Personal().DateOfInvestigation.seconds, static_cast<int32_t>(before));
    EXPECT_LE(doc->Personal().DateOfInvestigation.seconds, static_cast<int32_t>(before) + 5);
    ASSERT_NE(doc->Thread(), nullptr);
    EXPECT_FALSE(doc->Thread()->IsRunning());
    EXPECT_EQ(doc->Thread()->BatchSize(), 10);
    EXPECT_FALSE(doc->IsModified());
    const auto chambers = doc->Chambers();
    for (int i = 0; i < 4; ++i) {
        // A chamber's position in the list equals its Type, so code may index chambers by type.
        // The model must hold the same chambers in the same order.
        EXPECT_EQ(chambers[i]->Type, i);
    }
    EXPECT_EQ(doc->Model().Chambers, chambers);
    EXPECT_EQ(CPacientDoc().Thread(), nullptr); // only the new-document hook makes one
}

TEST(PatientDoc, StoreThenOpenGivesBackEveryParameterTheStartStateAndThePersonalData) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    doc->Personal() = SomePersonalData();
    // Edited but not applied: stored with the edited values, active once opened.
    doc->Model().EditParameters([](ModelParameters& p) {
        p.R[9] = 1.5e8;
        p.Frequency = 60;
        p.Activate[2] = 1;
        p.DialysisPeriod = 2.5;
    });
    doc->Chambers()[1]->EditParameters([](ChamberParameters& p) { p.E = 333; });
    doc->Model().CycleStart.V[19] = 1e-6;
    doc->Chambers()[2]->CycleStart.CCa = 3e-6;
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
    EXPECT_EQ(doc->Title(), "p.ptn");

    // Opening builds a separate document with a paused worker of its own, so nothing advances the
    // loaded state before the comparisons below.
    auto opened = CPacientDoc::Open(dir / "p.ptn", error);
    ASSERT_NE(opened, nullptr) << error;
    EXPECT_EQ(opened->Personal(), SomePersonalData());
    EXPECT_EQ(opened->PathName(), dir / "p.ptn");
    EXPECT_FALSE(opened->IsModified());
    ASSERT_NE(opened->Thread(), nullptr);
    EXPECT_FALSE(opened->Thread()->IsRunning());

    const CCirculationModel& m = opened->Model();
    const ModelParameters& e = doc->Model().Edited;
    // Both sets are compared with the source's Edited one, since a load makes the stored edits
    // active.
    for (const ModelParameters* p : {&m.Edited, &m.Active}) {
        EXPECT_EQ(p->FlowArea, e.FlowArea);
        EXPECT_EQ(p->C, e.C);
        EXPECT_EQ(p->VU, e.VU);
        EXPECT_EQ(p->R, e.R);
        EXPECT_EQ(p->L, e.L);
        EXPECT_EQ(p->InertiaCoef, e.InertiaCoef);
        EXPECT_EQ(p->ViscosityCoef, e.ViscosityCoef);
        EXPECT_EQ(p->ValveTime, e.ValveTime);
        EXPECT_EQ(p->Incompetence, e.Incompetence);
        EXPECT_EQ(p->Activate, e.Activate);
        EXPECT_EQ(p->Speed, e.Speed);
        EXPECT_EQ(p->PAmpl, e.PAmpl);
        EXPECT_EQ(p->DialysisPeriod, 2.5);
        EXPECT_EQ(p->Frequency, 60);
        EXPECT_EQ(p->Consistency, e.Consistency);
        EXPECT_EQ(p->Weight, e.Weight);
        EXPECT_EQ(p->Height, e.Height);
    }
    EXPECT_EQ(m.Active.R[9], 1.5e8);
    EXPECT_EQ(m.State.CycleLength, 1.0);
    EXPECT_EQ(m.CycleStart.V, doc->Model().CycleStart.V);
    EXPECT_EQ(m.State.V, doc->Model().CycleStart.V);
    EXPECT_EQ(m.Initial.V, doc->Model().CycleStart.V);
    // Flows are compared only for the inertial connections; nothing is claimed here about the
    // others.
    for (int k : kInertialConnections) {
        EXPECT_EQ(m.CycleStart.F[k], doc->Model().CycleStart.F[k]);
    }
    // The source chamber never applied this edit, so 333 in Active shows that opening did.
    EXPECT_EQ(opened->Chambers()[1]->Active.E, 333);
    EXPECT_EQ(opened->Chambers()[2]->State.CCa, 3e-6);
    EXPECT_EQ(opened->Chambers()[2]->Initial.CCa, 3e-6);
}

TEST(PatientDoc, AFileReadableInNeitherLayoutIsRefusedWithItsName) {
    TempDir dir;
    WriteBytes(dir / "junk.ptn", Bytes{3, 'a', 'b', 'c', 0, 0});
    std::string error;
    EXPECT_EQ(CPacientDoc::Open(dir / "junk.ptn", error), nullptr);
    // The message quotes the full path, so the user can tell which file was refused.
    EXPECT_EQ(error, "\"" + (dir / "junk.ptn").string() + "\": not a readable patient file");

    // The same refusal on an existing document: it gets no worker and no path, and its format
    // version is left at -1.
    CPacientDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(dir / "junk.ptn", error));
    EXPECT_EQ(doc.Thread(), nullptr);
    EXPECT_EQ(doc.FormatVersion(), -1);
    EXPECT_TRUE(doc.PathName().empty());

    EXPECT_EQ(CPacientDoc::Open(dir / "missing.ptn", error), nullptr);
    // Finding the prefix at position 0 means that the message starts with it. What follows the
    // colon is not checked.
    EXPECT_EQ(error.rfind("cannot open \"" + (dir / "missing.ptn").string() + "\": ", 0), 0u)
        << error;
}

TEST(PatientDoc, PersonalDataPageIsTakenBeforeASaveAndRefreshedAfterAnOpen) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    FakePage page;
    page.controls = SomePersonalData();
    doc->SetPersonalDataPage(&page);
    std::string error;
    // The document itself still holds empty personal data at this point, so what is saved must
    // have been taken from the page.
    ASSERT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
    EXPECT_EQ(doc->Personal(), SomePersonalData());
    const Bytes saved = ReadBytes(dir / "p.ptn");

    // A page that does not validate: the save fails and the file stays as it was.
    page.valid = false;
    page.controls.FirstName = "changed";
    // The page is asked before the file is touched, which is why a refusal leaves the earlier
    // bytes in place.
    EXPECT_FALSE(doc->OnSaveDocument(dir / "p.ptn", error));
    EXPECT_NE(error.find("personal data"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(dir / "p.ptn"), saved);

    CPacientDoc opened;
    FakePage openedPage;
    // The page is attached before the open, so that the refresh at its end has somewhere to go.
    opened.SetPersonalDataPage(&openedPage);
    ASSERT_TRUE(opened.OnOpenDocument(dir / "p.ptn", error)) << error;
    EXPECT_EQ(openedPage.refreshed, 1);
    EXPECT_EQ(openedPage.controls, SomePersonalData());
}

TEST(PatientDoc, WorkerPostsToTheFramesInfoBarAndEndsWithTheDocument) {
    // The bar and the view are declared outside the block, so they are still alive when the
    // document's destructor detaches from the bar.
    FakeInfoBar bar;
    FakeView view(&bar);
    {
        CPacientDoc doc;
        // The view comes first, so the info bar can already be found through it when OnNewDocument
        // makes the worker.
        doc.AddView(view);
        ASSERT_TRUE(doc.OnNewDocument());
        bar.SetDocument(&doc);
        doc.Resume();
        EXPECT_TRUE(doc.Thread()->IsRunning());
        // Two messages are enough to check the order within a cycle: indices first, then volumes.
        ASSERT_TRUE(bar.WaitForMessages(2));
        EXPECT_EQ(bar.messages[0], WM_CYCLE_INDICES);
        EXPECT_EQ(bar.messages[1], WM_CYCLE_VOLUMES);
        doc.Pause();
        EXPECT_FALSE(doc.Thread()->IsRunning());
    }
    EXPECT_EQ(bar.shown, nullptr); // detached when its document went
}

// A save must leave the worker as it found it: running after each of the twenty saves, and still
// paused when it was paused before.
TEST(PatientDoc, SavingARunningPatientPausesTheWorkerAndLetsItGoOn) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    doc->Resume();
    std::string error;
    for (int save = 0; save < 20; ++save) {
        ASSERT_TRUE(doc->OnSaveDocument(dir / "running.ptn", error)) << error;
        EXPECT_TRUE(doc->Thread()->IsRunning());
    }
    doc->Pause();
    ASSERT_TRUE(doc->OnSaveDocument(dir / "paused.ptn", error)) << error;
    EXPECT_FALSE(doc->Thread()->IsRunning());

    // This file was overwritten twenty times while the patient ran. It must still open, with the
    // 75 that the unedited document had.
    auto opened = CPacientDoc::Open(dir / "running.ptn", error);
    ASSERT_NE(opened, nullptr) << error;
    EXPECT_EQ(opened->Model().Active.Frequency, 75);
}
