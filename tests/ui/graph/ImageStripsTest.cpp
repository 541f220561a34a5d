// An image copied to the screen in bands shows exactly what one copy shows, at the ratios
// of ordinary and high-density screens, for parts of the image that start and end
// anywhere.

#include "QtTestMain.h"

#include "graph/ImageStrips.h"

#include <QImage>
#include <QPainter>

namespace {

// Draws the same part of a patterned image twice, once with QPainter's own drawImage and once
// through DrawImageInStrips, and requires the two results to be equal. Source makes the patterned
// image and Screen the black target, both of 400 by 300 logical pixels at the given ratio. Each
// case starts from two fresh screens, so nothing carries over from one part to the next.
QImage Source(double ratio) {
    QImage image(QSize(400, 300) * ratio, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x + y) % 256));
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage Screen(double ratio) {
    QImage screen(QSize(400, 300) * ratio, QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    screen.fill(Qt::black);
    return screen;
}

} // namespace

class ImageStripsTest : public QObject {
    Q_OBJECT

private slots:
    void bandsShowWhatOneCopyShows();
};

void ImageStripsTest::bandsShowWhatOneCopyShows() {
    const QRect parts[] = {QRect(0, 0, 400, 300), QRect(13, 7, 211, 290), QRect(399, 0, 1, 300),
                           QRect(50, 100, 30, 1), QRect(5, 33, 100, 65)};
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QImage source = Source(ratio);
        for (const QRect& part : parts) {
            // The target rectangle is in logical pixels but the source rectangle is in the image's
            // own pixels, hence the scaling: at 1.25 the part at 13,7 starts at 16.25,8.75,
            // between two pixels.
            const QRectF from(part.x() * ratio, part.y() * ratio, part.width() * ratio,
                              part.height() * ratio);
            QImage once = Screen(ratio);
            {
                // The inner block ends the painter before its image is compared.
                QPainter painter(&once);
                painter.drawImage(QRectF(part), source, from);
            }
            QImage banded = Screen(ratio);
            {
                QPainter painter(&banded);
                DrawImageInStrips(painter, QRectF(part), source, from);
            }
            QVERIFY2(banded == once, qPrintable(QString("ratio %1, part %2,%3 %4x%5")
                                                    .arg(ratio)
                                                    .arg(part.x())
                                                    .arg(part.y())
                                                    .arg(part.width())
                                                    .arg(part.height())));
        }
    }
}

QUORVAN_QT_TEST_MAIN(ImageStripsTest)
#include "ImageStripsTest.moc"
