#include "GraphCommand.h"

#include <QMessageBox>

QMdiSubWindow* RunGraphCommand(QWidget* parent, CPacientDoc& /*doc*/, bool /*blackBackground*/,
                               QMdiArea& /*area*/, CInfoBar* /*infoBar*/) {
    QMessageBox::information(parent, QStringLiteral("Quorvan"),
                             QStringLiteral("Graph windows are not part of this build."));
    return nullptr;
}

void ReleaseGraphLinks(CPacientDoc& /*doc*/) {}

void UpdateGraphTitle(QMdiSubWindow& /*window*/) {}
