/*
 * Declares a dialog that takes the current settings in its constructor and hands back the chosen
 * ones. The controls' own state is the only copy, so the getters must be read while the dialog
 * still exists.
 */
#pragma once
// Program Settings: the graph windows' looks, real speed and the valve scheme.

#include "model/RunNumerics.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

class CSettingsDlg final : public QDialog {
    Q_OBJECT

public:
    CSettingsDlg(bool blackBackground, bool realSpeed, bool classroom = false,
                 ValveScheme valves = ValveScheme::Sealed, QWidget* parent = nullptr);

    bool BlackBackground() const;
    bool RunAtRealSpeed() const;
    bool Classroom() const;
    ValveScheme Valves() const;
    QCheckBox* BlackBackgroundBox() const { return m_pBlack; }
    QCheckBox* RealSpeedBox() const { return m_pRealSpeed; }
    QCheckBox* ClassroomBox() const { return m_pClassroom; }
    QComboBox* ValvesBox() const { return m_pValves; }

private:
    // Children of the dialog, which deletes them; callers of the accessors above must not.
    QCheckBox* m_pBlack;
    QCheckBox* m_pRealSpeed;
    QCheckBox* m_pClassroom;
    QComboBox* m_pValves;
};
