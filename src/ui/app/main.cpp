// quorvan: the desktop program.

#include "CQuorvanApp.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt takes the process locale from the environment; the program shows and reads its
    // numbers in the C form ("0.5", never "0,5").
    std::setlocale(LC_NUMERIC, "C");
    CQuorvanApp::SetUpApplication(app);
    CQuorvanApp quorvan;
    quorvan.Start(QApplication::arguments());
    return QApplication::exec();
}
