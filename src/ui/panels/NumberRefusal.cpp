#include "panels/NumberRefusal.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

void ShowNumberRefusal(QWidget* parent) {
    // Queued: the edit ends inside a change of the keyboard focus, which a modal box in
    // the middle of it would disturb.
    QPointer<QWidget> owner(parent);
    QMetaObject::invokeMethod(
        parent,
        [owner] {
            if (owner) {
                QMessageBox::warning(owner, QStringLiteral("Quorvan"),
                                     QStringLiteral("Please enter a number."));
            }
        },
        Qt::QueuedConnection);
}
