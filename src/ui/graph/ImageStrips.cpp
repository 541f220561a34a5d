#include "ImageStrips.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <cmath>

namespace {

// Rows the raster engine copies on its own thread: it shares out from about 96 on.
constexpr int kStripDeviceRows = 64;

// Target rows per band: the most whose device rows are whole at this scale, or 0 where no
// count up to the band's size is (one copy then).
int StripRows(double deviceRowsPerRow) {
    for (int rows = static_cast<int>(kStripDeviceRows / deviceRowsPerRow); rows >= 1; --rows) {
        const double device = rows * deviceRowsPerRow;
        if (std::abs(device - std::round(device)) < 1e-9) {
            return rows;
        }
    }
    return 0;
}

} // namespace

void DrawImageInStrips(QPainter& painter, const QRectF& target, const QImage& image,
                       const QRectF& source) {
    const double scale = target.height() > 0 ? source.height() / target.height() : 0;
    const int rows = scale > 0 ? StripRows(painter.device()->devicePixelRatioF()) : 0;
    if (rows == 0 || target.height() <= rows) {
        painter.drawImage(target, image, source);
        return;
    }
    for (double top = 0; top < target.height(); top += rows) {
        const double height = std::min<double>(rows, target.height() - top);
        painter.drawImage(
            QRectF(target.x(), target.y() + top, target.width(), height), image,
            QRectF(source.x(), source.y() + top * scale, source.width(), height * scale));
    }
}
