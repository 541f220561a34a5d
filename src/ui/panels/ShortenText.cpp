#include "panels/ShortenText.h"

QString ShortenText(const QFontMetrics& metrics, const QString& text, int available, int margin) {
    if (text.isEmpty() || metrics.horizontalAdvance(text) + margin < available) {
        return text;
    }
    static const QString dots = QStringLiteral("...");
    const int dotsWidth = metrics.horizontalAdvance(dots);
    QString shortened = text;
    while (!shortened.isEmpty()) {
        shortened.chop(1);
        if (!shortened.isEmpty() && shortened.back().isHighSurrogate()) {
            shortened.chop(1);
        }
        if (metrics.horizontalAdvance(shortened) + dotsWidth + margin <= available) {
            break;
        }
    }
    return shortened + dots;
}
