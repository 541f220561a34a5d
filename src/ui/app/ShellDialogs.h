/*
 * Both dialogs keep their state in their widgets: the settings go in through the constructor and
 * come out through the getters, which follow the boxes live.
 */
#pragma once
// The shell's two dialogs: Program Settings and About Quorvan.

#include <QDialog>

class QCheckBox;

class CSettingsDlg final : public QDialog {
    Q_OBJECT

public:
    CSettingsDlg(bool blackBackground, bool realSpeed, bool classroom = false,
                 QWidget* parent = nullptr);

    bool BlackBackground() const;
    bool RunAtRealSpeed() const;
    bool Classroom() const;
    // The boxes are children of the dialog, so these pointers are valid only while it lives.
    QCheckBox* BlackBackgroundBox() const { return m_pBlack; }
    QCheckBox* RealSpeedBox() const { return m_pRealSpeed; }
    QCheckBox* ClassroomBox() const { return m_pClassroom; }

private:
    QCheckBox* m_pBlack;
    QCheckBox* m_pRealSpeed;
    QCheckBox* m_pClassroom;
};

class CAboutDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
