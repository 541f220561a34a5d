#pragma once
// What the program's tests share: a main() that gives the program a profile and a
// working folder of its own, and answers for the dialogs the program opens (they run
// their own event loops, so only a timer armed beforehand gets to them).

#include "app/DocManager.h"
#include "graph/CGrafView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

// The offscreen platform, a profile under a fresh XDG_CONFIG_HOME, a fresh current folder
// (the value files go there), then the test object's slots.
#define QUORVAN_APP_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char** argv) {                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        char folder[] = "/tmp/quorvan-app-test-XXXXXX";                                            \
        if (mkdtemp(folder) == nullptr) {                                                          \
            return 2;                                                                              \
        }                                                                                          \
        const std::string config = std::string(folder) + "/config";                                \
        const std::string work = std::string(folder) + "/work";                                    \
        QDir().mkpath(QString::fromStdString(config));                                             \
        QDir().mkpath(QString::fromStdString(work));                                               \
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));                             \
        if (chdir(work.c_str()) != 0) {                                                            \
            return 2;                                                                              \
        }                                                                                          \
        QApplication app(argc, argv);                                                              \
        QApplication::setStyle(QStringLiteral("Fusion"));                                          \
        CQuorvanApp::SetUpApplication(app);                                                        \
        TestClass test;                                                                            \
        const int status = QTest::qExec(&test, argc, argv);                                        \
        QDir(QString::fromLatin1(folder)).removeRecursively();                                     \
        return status;                                                                             \
    }

// Types text as key presses, characters beyond ASCII too (as an input method would
// deliver them: a key event that carries the character).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Right-clicks the middle of the view, as the platform delivers it, and chooses the entry.
inline void ChooseFromContextMenu(CGrafView& view, const QString& text, int waitMs = 30000) {
    QWidget* top = view.window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {},
                      view.mapTo(top, QPoint(view.width() / 2, view.height() / 2)));
    QMenu* menu = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr, waitMs);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == text) {
            chosen = action;
        }
    }
    QVERIFY2(chosen != nullptr && chosen->isEnabled(), qPrintable(text));
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, waitMs);
}

// Answers the dialogs that open, one after another, each with the next answer: a message
// box gets the answer's button clicked; a file choice (AnswerFileChoices) gets the
// answer's path. Keeps what each message box said.
class DialogAnswers : public QObject {
public:
    struct Answer {
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        QString path; // for a file dialog
    };

    explicit DialogAnswers(std::initializer_list<Answer> answers) : m_answers(answers) {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswers::Look);
        m_timer.start(10);
    }
    ~DialogAnswers() override {
        if (m_pDocs != nullptr) {
            m_pDocs->SetFileChooser([](QWidget*, bool, const QString&) { return QString(); });
        }
    }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    static Answer Button(QMessageBox::StandardButton button) { return {button, {}}; }
    static Answer File(const QString& path) { return {QMessageBox::NoButton, path}; }

    bool AllGiven() const { return m_answers.isEmpty(); }

    // The manager's file choice: takes the next answer's path, and keeps the proposal.
    void AnswerFileChoices(DocManager& docs) {
        m_pDocs = &docs;
        docs.SetFileChooser([this](QWidget*, bool, const QString& proposal) {
            texts << proposal;
            if (m_answers.isEmpty() || m_answers.first().path.isEmpty()) {
                return QString();
            }
            return m_answers.takeFirst().path;
        });
    }

    QStringList texts;
    QList<QMessageBox::StandardButton> defaults;
    bool stuck = false;

private:
    static constexpr int kStuckMs = 5000;

    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->property("answered").toBool()) {
            // An answer that did not close its dialog must not hold the test for ever.
            if (m_answeredAt.isValid() && m_answeredAt.elapsed() > kStuckMs) {
                stuck = true;
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                }
            }
            return;
        }
        if (modal == nullptr || m_answers.isEmpty()) {
            return;
        }
        m_answeredAt.start();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            modal->setProperty("answered", true);
            const Answer answer = m_answers.takeFirst();
            texts << box->text();
            defaults << box->standardButton(box->defaultButton());
            QAbstractButton* button = box->button(answer.button);
            if (button == nullptr) {
                box->reject();
                return;
            }
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    QList<Answer> m_answers;
    QTimer m_timer;
    DocManager* m_pDocs = nullptr;
    QElapsedTimer m_answeredAt;
};
