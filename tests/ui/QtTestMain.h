#pragma once
// main() of a widget test: the offscreen platform (no display needed), a fixed style, then the
// test object's slots.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

#include <clocale>

#define QUORVAN_QT_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char** argv) {                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QApplication app(argc, argv);                                                              \
        QApplication::setStyle(QStringLiteral("Fusion"));                                          \
        /* Qt takes the process locale from the environment; numbers stay in the C form. */        \
        std::setlocale(LC_NUMERIC, "C");                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// Saves what the widget shows as screenshots/<name>.png in the test's build folder.
inline void SaveScreenshot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(QUORVAN_SCREENSHOT_DIR));
    const QString path =
        QStringLiteral(QUORVAN_SCREENSHOT_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY2(widget.grab().save(path), qPrintable(path));
}
