/*
 * Names the application for Qt, owns the main frame and opens the files given at start.
 */
#include "CQuorvanApp.h"

#include "AppIcons.h"
#include "AppSettings.h"
#include "CMainFrame.h"
#include "DocManager.h"
#include "UntrustedText.h"

#include <QApplication>

void CQuorvanApp::SetUpApplication(QApplication& app) {
    QApplication::setOrganizationName(QString::fromLatin1(kCompanyKey));
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    QApplication::setDesktopFileName(QStringLiteral("quorvan"));
    app.setWindowIcon(AppIcon());
}

CQuorvanApp::CQuorvanApp() : m_pFrame(std::make_unique<CMainFrame>()) {}

// Defined here, where CMainFrame is a complete type, as the unique_ptr needs in order to delete
// it.
CQuorvanApp::~CQuorvanApp() = default;

void CQuorvanApp::Start(const QStringList& arguments) {
    m_pFrame->show();
    // After a bare "--" every argument is a file: "-- -a.ptn" opens "-a.ptn", which is skipped as
    // an option without it.
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        if (options && argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        m_pFrame->OpenFile(TextPath(argument));
    }
}
