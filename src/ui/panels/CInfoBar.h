#pragma once
// The dockable panel beside the patients: the parameters of the patient shown as an
// editable tree ("Parameters"), the initial volumes with the hemodynamic indices of the
// running simulation ("Quorvan Info"), and the three controls that hand edits over to the
// running model. One per main frame; it shows at most one patient at a time, the one
// whose window last had the focus.

#include "common/QtWindowTarget.h"
#include "document/DocumentView.h"

#include <QDockWidget>

#include <array>

class CInfoListCtrl;
class CPacientDoc;
class CParamListCtrl;
class QCheckBox;
class QPushButton;
class QTabBar;

class CInfoBar final : public QDockWidget, public DocumentInfoBar {
    Q_OBJECT

public:
    // The object name a saved layout finds the bar by.
    static constexpr const char* kObjectName = "InfoBar";

    explicit CInfoBar(QWidget* parent = nullptr);
    ~CInfoBar() override;

    // DocumentInfoBar. SetDocument first commits an open editor to the patient it was
    // opened for; with none, the lists' value cells go empty.
    WindowTarget& CycleTarget() override { return m_cycleTarget; }
    const CPacientDoc* ShownDocument() const override { return m_pDocument; }
    void SetDocument(CPacientDoc* doc) override;
    CPacientDoc* Document() const { return m_pDocument; }

    // "Refresh Volumes" follows the shown patient's running state: SetDocument sets it
    // from the new patient, and the data window's Start/Stop tells the bar of its patient
    // (the button changes only when that patient is the one shown).
    void EnableRefreshVolumes(bool enabled);
    void RunningStateChanged(const CPacientDoc* doc);
    // Ends an open editor of either list, storing what it holds, before a patient's
    // modified flag is read (Close, Exit, Save).
    void CommitOpenEditors();

    // The parts, for the frame and the tests.
    QTabBar* Tabs() const { return m_pTabs; }
    CParamListCtrl* ParameterList() const { return m_pParamList; }
    CInfoListCtrl* InformationList() const { return m_pInfoList; }
    QPushButton* RefreshVolumesButton() const { return m_pRefreshVolumes; }
    QPushButton* RefreshParametersButton() const { return m_pRefreshParameters; }
    QCheckBox* RestoreInitValuesBox() const { return m_pRestoreInitValues; }

    // The width of the information list's names the user chose (or the natural one): the
    // column shows it where the bar leaves the values room for theirs.
    int InfoNameWidth() const { return m_wantedNames[1]; }
    void SetInfoNameWidth(int width);

signals:
    // An edit in one of the lists changed doc.
    void DocumentModified(CPacientDoc* doc);
    // The shown patient's model has applied the edits "Refresh Parameters" asked for, at
    // the cycle start of simulated time t (s).
    void ParametersApplied(CPacientDoc* doc, double t);
    // The shown patient's last cycle left what the model can represent.
    void ModelWarning(CPacientDoc* doc, const QString& text);
    // The shown patient's edits waiting for "Refresh Parameters" are now this many rows.
    void PendingEditsChanged(int rows);
    // An edit of the parameter list was refused, the row keeps its value: why.
    void EditRefused(CPacientDoc* doc, const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTab(int tab);
    void UpdateRefreshVolumes();
    void LayOut();
    void OnRefreshParameters();
    void OnRefreshVolumes();
    // At a cycle message: the measured flows, the warnings, an apply asked for.
    void CheckCycle();

    QTabBar* m_pTabs = nullptr;
    CParamListCtrl* m_pParamList = nullptr;
    CInfoListCtrl* m_pInfoList = nullptr;
    QPushButton* m_pRefreshVolumes = nullptr;
    QPushButton* m_pRefreshParameters = nullptr;
    QCheckBox* m_pRestoreInitValues = nullptr;
    QWidget* m_pClient = nullptr;
    QWidget* m_pShownList = nullptr;
    CPacientDoc* m_pDocument = nullptr;
    // The apply count of the shown patient's model when "Refresh Parameters" was pressed;
    // -1 when no apply is awaited.
    int32_t m_appliedCountAsked = -1;
    // The names' widths of the parameter and the information list, as chosen.
    std::array<int, 2> m_wantedNames{};
    bool m_bLayingOut = false;
    QtWindowTarget m_cycleTarget;
};
