#pragma once
// The shell's two dialogs: Program Settings and About Quorvan.

#include <QDialog>

class QCheckBox;

class CSettingsDlg final : public QDialog {
    Q_OBJECT

public:
    CSettingsDlg(bool blackBackground, bool realSpeed, QWidget* parent = nullptr);

    bool BlackBackground() const;
    bool RunAtRealSpeed() const;
    QCheckBox* BlackBackgroundBox() const { return m_pBlack; }
    QCheckBox* RealSpeedBox() const { return m_pRealSpeed; }

private:
    QCheckBox* m_pBlack;
    QCheckBox* m_pRealSpeed;
};

class CAboutDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
