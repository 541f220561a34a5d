#include "SafeSave.h"

#include <QBuffer>
#include <QSaveFile>

bool SaveSafely(const QString& path, const std::function<bool(QIODevice&)>& write) {
    // Made whole in memory first: a writer that reports no error of its own (an SVG
    // drawing) cannot leave a cut file then.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer)) {
        return false;
    }
    const QByteArray& bytes = buffer.data();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // A full disk may take part of a write without an error: the file on the disk must
    // hold every byte before it takes the old one's place.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
