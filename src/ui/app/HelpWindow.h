#pragma once
// The program's help: the user manual (the Markdown pages of docs/manual, with their
// pictures, in a window of its own that follows the links between them) and the list of
// the keyboard shortcuts.

#include <QDialog>
#include <QString>
#include <QWidget>

class QAction;
class QTextBrowser;

// The folder of the manual's pages: beside the installed program (share/quorvan/manual),
// else the source tree's docs/manual; empty when neither holds its first page.
QString ManualFolder();

class HelpWindow final : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page (a file name in the manual's folder), the first one by default.
    void ShowPage(const QString& page = QStringLiteral("index.md"));
    QTextBrowser* Browser() const { return m_pBrowser; }

private:
    QTextBrowser* m_pBrowser;
};

// The keys of the main window's commands, as their menus show them, and those of the
// graph windows.
class ShortcutsDialog final : public QDialog {
    Q_OBJECT

public:
    ShortcutsDialog(const QList<QAction*>& commands, QWidget* parent = nullptr);
    QTextBrowser* Text() const { return m_pText; }

private:
    QTextBrowser* m_pText;
};
