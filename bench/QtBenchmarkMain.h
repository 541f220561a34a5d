#pragma once
// The main function of a benchmark of widgets: Qt's offscreen platform, an application
// object for the widgets, and numbers read and written in the C form whatever the
// environment's locale.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <clocale>

inline int RunQtBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
