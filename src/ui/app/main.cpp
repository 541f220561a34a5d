// quorvan: the desktop program.

#include "CQuorvanApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuorvanApp::SetUpApplication(app);
    CQuorvanApp quorvan;
    quorvan.Start(QApplication::arguments());
    return QApplication::exec();
}
