#pragma once
// What the info bar's tests share: finding rows by their labels, clicking and typing into
// cells, and catching the message boxes the bar shows.

#include "panels/CInPlaceEdit.h"
#include "panels/CTreeListCtrl.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <initializer_list>
#include <vector>

// The node reached from the roots through these labels, or null.
inline CTreeListNode* FindByLabels(const CTreeListCtrl& list,
                                   std::initializer_list<const char*> path) {
    const std::vector<std::unique_ptr<CTreeListNode>>* level = &list.GetRoots();
    CTreeListNode* found = nullptr;
    for (const char* label : path) {
        found = nullptr;
        for (const auto& node : *level) {
            if (node->GetItem().GetLabel() == QLatin1String(label)) {
                found = node.get();
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        level = &found->GetChildren();
    }
    return found;
}

// Expands the node's ancestors and scrolls it into view; its row.
inline int Reveal(CTreeListCtrl& list, CTreeListNode* node) {
    std::vector<CTreeListNode*> ancestors;
    for (CTreeListNode* p = node->GetParent(); p != nullptr; p = p->GetParent()) {
        ancestors.insert(ancestors.begin(), p);
    }
    for (CTreeListNode* p : ancestors) {
        if (p->IsCollapsed()) {
            list.Expand(p, list.RowOf(p));
        }
    }
    const int row = list.RowOf(node);
    list.scrollTo(list.model()->index(row, 0));
    return row;
}

inline QPoint CellCentre(const CTreeListCtrl& list, int row, int column) {
    return list.visualRect(list.model()->index(row, column)).center();
}

inline void ClickCell(CTreeListCtrl& list, int row, int column) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellCentre(list, row, column));
}

// Clicks the value cell of the node, types text over what the editor shows and ends the
// edit with Enter. False when no editor opened.
inline bool TypeIntoValue(CTreeListCtrl& list, CTreeListNode* node, const QString& text) {
    const int row = Reveal(list, node);
    ClickCell(list, row, 1);
    auto* edit = qobject_cast<CInPlaceEdit*>(list.GetEditor());
    if (edit == nullptr) {
        return false;
    }
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    return QTest::qWaitFor([&] { return list.GetEditor() == nullptr; }, 5000);
}

// Closes every message box as soon as it shows (they run their own event loop, so only a
// timer armed beforehand gets to them) and keeps what it said.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                captions << box->windowTitle();
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(5);
    }
    QStringList captions;
    QStringList texts;

private:
    QTimer m_timer;
};
