#pragma once
// A file written whole or not at all: made in memory, written into a temporary file beside
// it, checked to hold every byte, then put in its place, so that a full disk or a failed
// write leaves the file that was there.

#include <QString>

#include <functional>

class QIODevice;

// Writes through `write`, which answers whether it wrote all; true once the file is in
// place. On any failure the temporary file goes and `path` is as it was.
bool SaveSafely(const QString& path, const std::function<bool(QIODevice&)>& write);
