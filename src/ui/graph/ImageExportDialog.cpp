/*
 * Asks for the scale and background of a saved image, starting from the given choice; the caller
 * runs the dialog and then reads the result through Chosen.
 */
#include "ImageExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace {

constexpr int kLargestScale = 4;

} // namespace

ImageExportDialog::ImageExportDialog(const ImageExport& initial, QWidget* parent)
    : QDialog(parent), m_pScale(new QComboBox), m_pWhite(new QCheckBox(tr("White background"))) {
    setWindowTitle(tr("Save Image"));
    for (int scale = 1; scale <= kLargestScale; ++scale) {
        // The scale goes in as the item's data, so Chosen need not parse the translated label.
        m_pScale->addItem(scale == 1 ? tr("1x (as on the screen)") : tr("%1x").arg(scale), scale);
    }
    // Items start at 1x, so the index is the scale less one: a scale of 9 is clamped to 4 and
    // selects index 3.
    m_pScale->setCurrentIndex(std::clamp(initial.scale, 1, kLargestScale) - 1);
    m_pScale->setToolTip(tr("The PNG image's pixels for each pixel of the window; a drawing "
                            "(SVG) scales at any size"));
    m_pWhite->setChecked(initial.whiteBackground);
    m_pWhite->setToolTip(tr("Black axes and text on white, for printing"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Size:"), m_pScale);
    layout->addRow(m_pWhite);
    layout->addRow(buttons);
}

// Reads the widgets as they stand, after Cancel too, so the dialog's result must be checked first.
ImageExport ImageExportDialog::Chosen() const {
    return ImageExport{m_pScale->currentData().toInt(), m_pWhite->isChecked()};
}
