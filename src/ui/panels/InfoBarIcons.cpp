#include "panels/InfoBarIcons.h"

#include <QBitmap>
#include <QImage>

// Outside any namespace, as the resource system asks.
static void InitPanelResources() {
    Q_INIT_RESOURCE(panels);
}

const std::vector<QPixmap>& InfoBarIcons() {
    static const std::vector<QPixmap> icons = [] {
        InitPanelResources();
        const QImage strip(QStringLiteral(":/panels/infobar-icons.png"));
        std::vector<QPixmap> cut;
        const int size = infobar_icon::Size;
        for (int x = 0; x + size <= strip.width(); x += size) {
            QPixmap icon = QPixmap::fromImage(strip.copy(x, 0, size, size));
            icon.setMask(icon.createMaskFromColor(Qt::white));
            cut.push_back(icon);
        }
        // A missing strip must not leave the lists indexing past the end.
        while (cut.size() <= static_cast<size_t>(infobar_icon::Blank)) {
            QPixmap blank(size, size);
            blank.fill(Qt::transparent);
            cut.push_back(blank);
        }
        return cut;
    }();
    return icons;
}
