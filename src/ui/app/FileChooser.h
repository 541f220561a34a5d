#pragma once
// The program's own file dialog for opening and saving its files (patients, lessons): the
// same dialog on every desktop, so that tests and the manual see one.

#include <QString>

class QWidget;

struct FileKind {
    QString openTitle; // "Open", "Open Lesson"
    QString saveTitle; // "Save As", "Save Lesson"
    QString filter;    // "Quorvan Files (*.ptn)"
    QString suffix;    // given to a saved name typed without one: "ptn"
};

// The file the user chose, or empty when the dialog was cancelled. Saving proposes
// `proposal`; opening takes only a file that exists.
QString ChooseFile(QWidget* parent, const FileKind& kind, bool save, const QString& proposal);
