#pragma once
// Copies an image to a painter in bands of a few dozen device rows. A larger copy has the
// raster engine hand its rows to threads of the global pool and wait for them: on every
// frame of a live plot, that wakes several threads, which the system may put on the
// processor of a worker of idle priority, and holds up the user-interface thread the
// workers wait for.

class QImage;
class QPainter;
class QRectF;

// The source part of the image drawn into the target, as QPainter::drawImage does; the
// bands meet on whole device rows.
void DrawImageInStrips(QPainter& painter, const QRectF& target, const QImage& image,
                       const QRectF& source);
