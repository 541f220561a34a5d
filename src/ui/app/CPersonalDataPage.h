#pragma once
// The Personal Data page of a patient's data window: the personal data being edited, the
// Start/Stop Simulation toggle, "Store values into file" and "Delete value files". The
// page holds what the user types; the document holds what was last saved or read, and
// takes the page's values before every save.

#include "document/PersonalData.h"
#include "document/PersonalDataPage.h"

#include <QDate>
#include <QString>

#include <QWidget>
#include <array>
#include <string>

class CInfoBar;
class CPacientDoc;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class CPersonalDataPage final : public QWidget, public PersonalDataPage {
    Q_OBJECT

public:
    // Links itself to doc both ways and shows its personal data; clears the info bar
    // until a window of a patient gets the focus.
    CPersonalDataPage(CPacientDoc& doc, CInfoBar* infoBar, QWidget* parent = nullptr);
    ~CPersonalDataPage() override;

    // PersonalDataPage.
    bool TakePersonalData(PersonalData& data) override;
    void RefreshPersonalData(const PersonalData& data) override;

    // Before the document goes: the page no longer acts on it.
    void DetachDocument();
    // Start Simulation for one beat: the patient runs to the end of the heart cycle in
    // hand, where its worker pauses itself (the toggle stays down until ShowPaused).
    void RunOneBeat();
    // The toggle up again, once the worker has paused itself.
    void ShowPaused();
    CPacientDoc* Document() const { return m_pDoc; }

    // The controls, for the window and the tests.
    QLineEdit* FirstNameEdit() const { return m_pFirstName; }
    QLineEdit* LastNameEdit() const { return m_pLastName; }
    QLineEdit* PatientIdEdit() const { return m_pPatientId; }
    QLineEdit* AgeEdit() const { return m_pAge; }
    QLineEdit* AddressEdit(int line) const { return m_pAddress[line]; }
    QLineEdit* InsuranceEdit() const { return m_pInsurance; }
    QDateEdit* DateEdit() const { return m_pDate; }
    QPlainTextEdit* CommentsEdit() const { return m_pComments; }
    QPushButton* StartStopButton() const { return m_pStartStop; }
    QCheckBox* StoreValuesBox() const { return m_pStoreValues; }
    QPushButton* DeleteValueFilesButton() const { return m_pDeleteValueFiles; }
    QLabel* ValueFilesLabel() const { return m_pValueFiles; }

signals:
    // The running state changed by the toggle.
    void RunningChanged(bool running);
    // Started with parameters that can be seen to make the values stop being finite (a
    // step too long for a stiff compartment, a pump speed no head stops): why, in one line.
    void RunWarning(const QString& text);

private:
    void BuildControls();
    void OnStartStop(bool down);
    void OnStoreValues(bool ticked);
    void OnDeleteValueFiles();
    void ShowValueFileStatus();
    void MarkModified();
    // The eight one-line fields, and the personal data's strings in the same order.
    std::array<QLineEdit*, 8> TextFields() const;
    static std::array<std::string*, 8> StoredTexts(PersonalData& data);

    CPacientDoc* m_pDoc;
    CInfoBar* m_pInfoBar;
    // What RefreshPersonalData showed: a field left as shown gives back these bytes.
    PersonalData m_shown;
    QString m_shownComments;
    QDate m_shownDate;
    std::array<QString, 8> m_shownTexts; // in the order of TextFields
    bool m_bRefreshing = false;
    bool m_oneBeat = false; // the toggle goes down for one beat

    QLineEdit* m_pFirstName = nullptr;
    QLineEdit* m_pLastName = nullptr;
    QLineEdit* m_pPatientId = nullptr;
    QLineEdit* m_pAge = nullptr;
    QLineEdit* m_pAddress[3] = {};
    QLineEdit* m_pInsurance = nullptr;
    QDateEdit* m_pDate = nullptr;
    QPlainTextEdit* m_pComments = nullptr;
    QPushButton* m_pStartStop = nullptr;
    QCheckBox* m_pStoreValues = nullptr;
    QPushButton* m_pDeleteValueFiles = nullptr;
    QLabel* m_pValueFiles = nullptr;
    QTimer* m_pValueFileTimer = nullptr;
};
