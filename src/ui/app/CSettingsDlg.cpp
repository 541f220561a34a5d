/*
 * Fills a dialog from the values passed in and reads the choices back from its controls. Nothing
 * is applied or stored here: Ok and Cancel only set the dialog's result, and the caller fetches
 * the values through the getters.
 */
#include "CSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

CSettingsDlg::CSettingsDlg(bool blackBackground, bool realSpeed, bool classroom, ValveScheme valves,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Program Settings"));
    m_pBlack = new QCheckBox(QStringLiteral("Black background"), this);
    m_pBlack->setChecked(blackBackground);
    m_pRealSpeed = new QCheckBox(QStringLiteral("Run at real speed"), this);
    m_pRealSpeed->setChecked(realSpeed);
    m_pRealSpeed->setToolTip(QStringLiteral(
        "New patients keep pace with the clock, so the heart beats at its real rate; the "
        "toolbar sets each open patient's speed."));
    m_pClassroom = new QCheckBox(QStringLiteral("Classroom display"), this);
    m_pClassroom->setChecked(classroom);
    m_pClassroom->setToolTip(QStringLiteral(
        "New graph windows draw thick curves, large axis text and round tick values."));
    // In the order of ValveScheme.
    m_pValves = new QComboBox(this);
    m_pValves->addItem(QStringLiteral("Sealed: a closed valve passes no blood"));
    m_pValves->addItem(QStringLiteral("Step-end: as earlier versions computed"));
    // The row numbers are written out here and again in Valves(), so moving or inserting an item
    // means changing both. StepEnd selects row 1; any other value shows as row 0, Sealed.
    m_pValves->setCurrentIndex(valves == ValveScheme::StepEnd ? 1 : 0);
    m_pValves->setToolTip(QStringLiteral(
        "How the pulmonary and aortic valves act on the blood, for patients opened from now "
        "on. Sealed: a closed valve passes no blood and a leaking one what its opening lets "
        "through, whatever the time step. Step-end: the valve scales its flow at the end of "
        "every step, as earlier versions did; within the step a closed valve lets blood "
        "through, which reproduces earlier results exactly."));
    auto* valvesRow = new QFormLayout;
    valvesRow->addRow(QStringLiteral("Valves:"), m_pValves);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel does not put the controls back. After a rejected dialog the getters still return what
    // the user had altered, so the result has to be checked before they are used.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pBlack);
    layout->addWidget(m_pRealSpeed);
    layout->addWidget(m_pClassroom);
    // The outer layout takes ownership of the row layout, which was made without a parent.
    layout->addLayout(valvesRow);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

bool CSettingsDlg::BlackBackground() const {
    return m_pBlack->isChecked();
}

bool CSettingsDlg::RunAtRealSpeed() const {
    return m_pRealSpeed->isChecked();
}

bool CSettingsDlg::Classroom() const {
    return m_pClassroom->isChecked();
}

ValveScheme CSettingsDlg::Valves() const {
    // Any index but 1 reads as Sealed, including the -1 of a combo box with nothing selected.
    return m_pValves->currentIndex() == 1 ? ValveScheme::StepEnd : ValveScheme::Sealed;
}
