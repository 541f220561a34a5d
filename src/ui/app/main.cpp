// quorvan: the desktop program.

#include "CQuorvanApp.h"
#include "QuorvanVersion.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Before the application object: the version needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvan %s\n", kQuorvanVersion);
        return 0;
    }
    QApplication app(argc, argv);
    // Qt takes the process locale from the environment; the program shows and reads its
    // numbers in the C form ("0.5", never "0,5").
    std::setlocale(LC_NUMERIC, "C");
    CQuorvanApp::SetUpApplication(app);
    CQuorvanApp quorvan;
    quorvan.Start(QApplication::arguments());
    return QApplication::exec();
}
