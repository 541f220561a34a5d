/*
 * Runs Qt's own file dialog modally, set up for opening or for saving one kind of file, and hands
 * back the single path chosen.
 */
#include "FileChooser.h"

#include <QFileDialog>

QString ChooseFile(QWidget* parent, const FileKind& kind, bool save, const QString& proposal) {
    QFileDialog dialog(parent, save ? kind.saveTitle : kind.openTitle);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({kind.filter, QStringLiteral("All Files (*)")});
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(kind.suffix);
        dialog.selectFile(proposal);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // An accepted dialog with nothing selected counts as cancelled, so constFirst below has an
    // entry to return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}
