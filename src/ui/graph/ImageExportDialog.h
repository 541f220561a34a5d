#pragma once
// What a saved image is to be: its size against the screen's pixels (twice by default, for
// slides) and whether it is drawn on white (for handouts) whatever the window shows.

#include <QDialog>

class QCheckBox;
class QComboBox;

struct ImageExport {
    // Image pixels per screen pixel of the window.
    int scale = 2;
    bool whiteBackground = false;
};

class ImageExportDialog final : public QDialog {
    Q_OBJECT

public:
    explicit ImageExportDialog(const ImageExport& initial, QWidget* parent = nullptr);

    ImageExport Chosen() const;
    QComboBox* ScaleCombo() const { return m_pScale; }
    QCheckBox* WhiteBox() const { return m_pWhite; }

private:
    QComboBox* m_pScale;
    QCheckBox* m_pWhite;
};
