/*
 * Shows the parameters of one patient as a fixed two-column tree and stores edits made in it. The
 * tree is built from a static layout and the parameter table, and a map filled during the build
 * ties each value row to its table entry; displaying, editing and marking all start from that map,
 * so the tree must be built first. Values are formatted from the Edited sets. A finished edit is
 * stored in them under the edit lock, marks the document modified and then updates the pending
 * marks, which compare Edited with Active. Without a document, refreshing writes no values and
 * edits are dropped.
 */
#include "panels/CParamListCtrl.h"

#include "panels/InfoBarIcons.h"
#include "panels/NumberRefusal.h"
#include "panels/ParameterFields.h"
#include "panels/ParameterTreeCodes.h"

#include "document/CPacientDoc.h"
#include "model/Topology.h"

#include <QHeaderView>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <unordered_map>

namespace icon = infobar_icon;
using namespace compartment;

namespace {

namespace cn = connection;
namespace tree = parameter_tree;

// The tree's nodes, in the order shown, without their value rows: those are the
// parameter table's entries that name the node. An interface stands for the connection
// into its group's compartment and is labelled with the compartment it comes from.
struct InterfaceLayout {
    int connection;
    int from;
};
struct GroupLayout {
    int compartment;
    std::initializer_list<InterfaceLayout> interfaces;
};
// The initializer_list members here and in GroupLayout only refer to their arrays. Those arrays
// live as long as the namespace-scope table that is initialized with them; a layout filled in a
// function and returned would refer to arrays that are gone.
struct RootLayout {
    const char* label;
    int image;
    // The node code whose table entries appear directly under the root, or kNoRows for a root that
    // is only a heading.
    int code;
    std::initializer_list<GroupLayout> groups;
};

// A sample reading: {Kidney, {{cn::Saa_Kidney, Saa}}} gives a group labelled
// CompartmentNames[Kidney] with one child labelled "IF: " plus CompartmentNames[Saa], and that
// child holds the entries whose node code is InterfaceCode(cn::Saa_Kidney). The label and the rows
// come from separate fields, so a wrong "from" mislabels a node without moving its rows.
const RootLayout kTreeLayout[] = {
    {"Personal", icon::Patient, tree::kPersonalRoot, {}},
    {"Heart",
     icon::Heart,
     tree::kNoRows,
     {{RA, {{cn::Sv_RA, Sv}}},
      {RV, {{cn::RA_RV, RA}}},
      {LA, {{cn::PV_LA, PV}}},
      {LV, {{cn::LA_LV, LA}}}}},
    {"Pulmonary",
     icon::Lungs,
     tree::kNoRows,
     {{Pa, {{cn::RV_Pa, RV}}},
      {Paa, {{cn::Pa_Paa, Pa}}},
      {Pc, {{cn::Paa_Pc, Paa}}},
      {PV, {{cn::Pc_PV, Pc}}}}},
    {"System",
     icon::Vessels,
     tree::kNoRows,
     {{Ao, {{cn::LV_Ao, LV}, {cn::ORP_Ao, ORP}}},
      {Saa, {{cn::Ao_Saa, Ao}}},
      {Sc, {{cn::Saa_Sc, Saa}}},
      {Sv,
       {{cn::Sc_Sv, Sc},
        {cn::Hv_Sv, Hv},
        {cn::Kidney_Sv, Kidney},
        {cn::SaaSvShunt_Sv, SaaSvShunt},
        {cn::DialysisPump_Sv, DialysisPump}}}}},
    {"Head", icon::Head, tree::kNoRows, {{Haa, {{cn::Ao_Haa, Ao}}}, {Hv, {{cn::Haa_Hv, Haa}}}}},
    // The root stands for the pump itself and shows its rows. The pump's inflow cannula
    // is labelled after LV, though it draws from LA; the interface into the output
    // compartment is labelled after itself and has no rows.
    {"Rotation Pump",
     icon::PumpConsole,
     tree::GroupCode(RP),
     {{IRP, {{cn::LV_IRP, LV}}}, {ORP, {{cn::IRP_RP, ORP}}}}},
    {"Dialysis",
     icon::Head,
     tree::kNoRows,
     {{Kidney, {{cn::Saa_Kidney, Saa}}},
      {SaaSvShunt, {{cn::Saa_SaaSvShunt, Saa}}},
      {DialysisPump, {{cn::Saa_DialysisPump, Saa}}}}},
};

// What the length-dependent activation is, beyond its one-line meaning.
constexpr const char* kFrankStarlingNote =
    "The active wall stress kChem CCa is multiplied by (V/Vref)^n exp(n (1 - V/Vref) / 5):\n"
    "1 at the reference volume and rising with the filling up to 5 Vref (with n = 1, 0.8 %\n"
    "more force per 1 % more volume at Vref), so a fuller chamber ejects more. This law is\n"
    "Quorvan's own, not part of the original model; n = 0, the default, is the original\n"
    "chamber. The model has no reflexes: with the law the arterial pressure follows the\n"
    "output, so a blood loss lowers both, uncompensated.";

// A value as the row shows it, for the tool tip's default and range.
QString Shown(const ParameterKind& kind, double value) {
    // A ParameterField points at its value and has just one of its two pointers set, so the value
    // is copied into locals that outlive the FormatParameter call. Kinds other than Real go
    // through the integer, which drops any fraction: 3.9 would be shown as 3.
    double real = value;
    int32_t integer = static_cast<int32_t>(value);
    const ParameterField field = kind.type == ParameterType::Real
                                     ? ParameterField{&real, nullptr}
                                     : ParameterField{nullptr, &integer};
    return QString::fromStdString(FormatParameter(kind.kind, field));
}

// The row's meaning in plain words, its unit as the row takes it, the built-in patient's
// value and the range in which the model's laws are meant to work.
QString PendingEditTip() {
    return QStringLiteral("This change waits for Refresh Parameters (F5).");
}

QString ToolTip(const ParameterEntry& entry) {
    const ParameterKind& kind = *entry.kind;
    // These two kinds are shown in a unit of their own, in place of the one the table entry
    // reports.
    const QString unit = kind.kind == parameter_kind::Incompetence ? QStringLiteral("%")
                         : kind.kind == parameter_kind::Vref       ? QStringLiteral("ml")
                                                             : QString::fromLatin1(entry.unit());
    QString text = QString::fromStdString(entry.meaning) + QLatin1Char('\n') +
                   CParamListCtrl::tr("Unit: %1").arg(unit) + QLatin1Char('\n') +
                   CParamListCtrl::tr("Built-in patient: %1").arg(Shown(kind, entry.defaultValue));
    // NaN stands for a bound that does not exist, so it has to be tested with isnan; comparing
    // with NaN would be false every time.
    const bool low = !std::isnan(kind.lowest);
    const bool high = !std::isnan(kind.highest);
    if (low && high) {
        text += QLatin1Char('\n') + CParamListCtrl::tr("Works from %1 to %2")
                                        .arg(Shown(kind, kind.lowest), Shown(kind, kind.highest));
    } else if (low) {
        text +=
            QLatin1Char('\n') + CParamListCtrl::tr("Works from %1").arg(Shown(kind, kind.lowest));
    }
    if (kind.kind == parameter_kind::FrankStarling) {
        text += QLatin1Char('\n') + CParamListCtrl::tr(kFrankStarlingNote);
    }
    return text;
}

// Creates nodes in the list and records the entry of each value row in the map it was given. A
// node receives its value rows as soon as it is inserted, before the caller adds child nodes, so a
// root or group has its own values ahead of its groups or interfaces.
class TreeBuilder {
public:
    TreeBuilder(CTreeListCtrl& list,
                std::unordered_map<const CTreeListNode*, const ParameterEntry*>& entries)
        : m_list(list), m_entries(entries) {}

    // Column 1 gets no cell kind here, which counts as read-only.
    CTreeListNode* Root(const char* label, int image, int code) {
        auto item = std::make_unique<CTreeListItem>(QString::fromLatin1(label), code);
        item->SetImage(image);
        item->SetCellKind(0, CELL_READONLY);
        CTreeListNode* root = m_list.InsertRoot(std::move(item));
        Values(root);
        return root;
    }

    CTreeListNode* Group(CTreeListNode* parent, int compartmentIndex) {
        return Node(parent, QString::fromLatin1(CompartmentNames[compartmentIndex]),
                    icon::Compartment, tree::GroupCode(compartmentIndex));
    }

    CTreeListNode* Interface(CTreeListNode* parent, const InterfaceLayout& layout) {
        return Node(parent,
                    QStringLiteral("IF: ") + QString::fromLatin1(CompartmentNames[layout.from]),
                    icon::Interface, tree::InterfaceCode(layout.connection));
    }

private:
    // The rows of the table's entries that this node shows.
    void Values(CTreeListNode* parent) {
        const int code = parent->GetItem().GetCode();
        if (code == tree::kNoRows) {
            return;
        }
        // The whole table is scanned for each node, and matching entries become rows in table
        // order. An entry whose node code matches no node in the layout gets no row and cannot be
        // edited here.
        for (const ParameterEntry& entry : ParameterTable()) {
            if (tree::NodeCode(entry) != code) {
                continue;
            }
            const bool underInterface = entry.place == ParameterPlace::Connection;
            auto item = std::make_unique<CTreeListItem>(
                QString::fromStdString(ShownParameterLabel(entry)), tree::ValueCode(entry));
            item->SetImage(underInterface ? icon::TealBall : icon::GreenBall);
            item->SetToolTip(ToolTip(entry));
            item->SetCellKind(0, CELL_READONLY);
            // A switch is edited by choosing from a list. The chosen text reaches OnEndEdit and
            // StoreParameter by the same path as typed text, so these two words must be ones that
            // StoreParameter understands.
            if (entry.kind->type == ParameterType::Switch) {
                item->SetCellKind(1, CELL_CHOICE);
                item->SetChoices(1, {QStringLiteral("On"), QStringLiteral("Off")});
            } else {
                item->SetCellKind(1, CELL_TEXT);
            }
            // Both addresses are kept for the life of the list: the node's as key, the table
            // entry's as value. The table must therefore keep its entries in place, and a value
            // row that was deleted would leave a stale key behind.
            m_entries[m_list.InsertChild(parent, std::move(item))] = &entry;
        }
    }

    CTreeListNode* Node(CTreeListNode* parent, const QString& label, int image, int code) {
        auto item = std::make_unique<CTreeListItem>(label, code);
        item->SetImage(image);
        item->SetCellKind(0, CELL_READONLY);
        item->SetCellKind(1, CELL_READONLY);
        CTreeListNode* node = m_list.InsertChild(parent, std::move(item));
        Values(node);
        return node;
    }

    CTreeListCtrl& m_list;
    std::unordered_map<const CTreeListNode*, const ParameterEntry*>& m_entries;
};

} // namespace

CParamListCtrl::CParamListCtrl(QWidget* parent) : InfoBarList(parent) {}

// Only the structure is made here; no document is needed, and the value cells get their text from
// RefreshValues. A second call would insert the columns and the whole tree again, since nothing is
// cleared first.
void CParamListCtrl::BuildParameterTree() {
    SetGridLines(true);
    InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 180);
    InsertColumn(1, QStringLiteral("Value"), Qt::AlignLeft, 0);

    TreeBuilder builder(*this, m_rowEntries);
    for (const RootLayout& root : kTreeLayout) {
        CTreeListNode* rootNode = builder.Root(root.label, root.image, root.code);
        for (const GroupLayout& group : root.groups) {
            CTreeListNode* groupNode = builder.Group(rootNode, group.compartment);
            for (const InterfaceLayout& interface : group.interfaces) {
                builder.Interface(groupNode, interface);
            }
        }
    }
}

// A negative chamber index means that the entry belongs to the model's own set, and null tells the
// callers to use that set. The document must be present, because a chamber entry dereferences it
// unchecked; the callers test it beforehand.
CHeartChamber* CParamListCtrl::ChamberOf(const ParameterEntry& entry) const {
    return entry.chamber < 0 ? nullptr
                             : m_pDocument->Chambers()[static_cast<size_t>(entry.chamber)];
}

// Rows without an entry (roots, groups, interfaces) are passed over, so callers may hand in any
// node.
void CParamListCtrl::FormatValue(CTreeListNode& node) {
    const ParameterEntry* entry = EntryOf(node);
    if (entry == nullptr) {
        return;
    }
    const int kind = entry->kind->kind;
    CHeartChamber* chamber = ChamberOf(*entry);
    // Read on the user-interface thread, the only one that writes the edited sets.
    const ParameterField field = chamber != nullptr
                                     ? FieldOf(chamber->Edited, kind)
                                     : FieldOf(m_pDocument->Model().Edited, kind, entry->slot);
    const QString text = QString::fromStdString(FormatParameter(kind, field));
    // The record is written even when the row is hidden. RowOf gives -1 inside a collapsed group,
    // and then there is no shown row to update.
    node.GetItem().SetText(1, text);
    const int row = RowOf(&node);
    if (row >= 0) {
        SetItemText(row, 1, text);
    }
}

const ParameterEntry* CParamListCtrl::EntryOf(const CTreeListNode& node) const {
    const auto found = m_rowEntries.find(&node);
    return found == m_rowEntries.end() ? nullptr : found->second;
}

namespace {

// Bit for bit, so that a not-a-number applied is not an edit pending for ever.
bool SameValue(const ParameterField& a, const ParameterField& b) {
    // Comparing bits also tells 0.0 from -0.0, which == would call equal. Both fields must come
    // from the same kind, so that the same pointer is set in each.
    if (a.real != nullptr) {
        return std::memcmp(a.real, b.real, sizeof(double)) == 0;
    }
    return *a.integer == *b.integer;
}

} // namespace

// Nothing is edited here: EditParameters is called for its lock, so that Active cannot change
// while it is being compared. The result leaves the callback through the captured variable.
bool CParamListCtrl::IsEditPending(const ParameterEntry& entry) const {
    bool pending = false;
    const int kind = entry.kind->kind;
    // The worker writes Active only under the edit lock, at a cycle start.
    if (CHeartChamber* chamber = ChamberOf(entry)) {
        chamber->EditParameters([&](ChamberParameters& edited) {
            pending = !SameValue(FieldOf(edited, kind), FieldOf(chamber->Active, kind));
        });
    } else {
        CCirculationModel& model = m_pDocument->Model();
        model.EditParameters([&](ModelParameters& edited) {
            pending = !SameValue(FieldOf(edited, kind, entry.slot),
                                 FieldOf(model.Active, kind, entry.slot));
        });
    }
    return pending;
}

// Walks all nodes, collapsed ones included, and counts the value rows whose edit is pending. The
// signal goes out only when the count differs from the last one, so one edit becoming pending
// while another is applied moves the marks without a signal.
int CParamListCtrl::RefreshPendingMarks() {
    if (m_pDocument == nullptr) {
        if (m_pendingRows != 0) {
            // Stored before the signal, so that a slot calling PendingRows() already gets the new
            // number.
            m_pendingRows = 0;
            emit PendingEditsChanged(0);
        }
        return 0;
    }
    int pendingRows = 0;
    for (const auto& root : GetRoots()) {
        for (CTreeListNode* node = root.get(); node != nullptr;) {
            if (const ParameterEntry* entry = EntryOf(*node)) {
                const bool pending = IsEditPending(*entry);
                pendingRows += pending ? 1 : 0;
                // Only a row whose state flips is touched, which spares rebuilding the tool tip
                // and repainting for rows that stay as they are.
                if (node->GetItem().IsEmphasized() != pending) {
                    node->GetItem().SetEmphasized(pending);
                    node->GetItem().SetToolTip(pending ? ToolTip(*entry) + QStringLiteral("\n\n") +
                                                             PendingEditTip()
                                                       : ToolTip(*entry));
                    const int row = RowOf(node);
                    if (row >= 0) {
                        // Bold applies to the row's cells, so the area from the name cell to the
                        // value cell is repainted.
                        viewport()->update(visualRect(model()->index(row, 0))
                                               .united(visualRect(model()->index(row, 1))));
                    }
                }
            }
            CTreeListNode* next = NextInSubtree(root.get(), node);
            // A successor equal to the node itself is taken as the end of the subtree, as null is;
            // without this test the loop would stay on that node for ever.
            node = next == node ? nullptr : next;
        }
    }
    if (pendingRows != m_pendingRows) {
        m_pendingRows = pendingRows;
        emit PendingEditsChanged(pendingRows);
    }
    return pendingRows;
}

void CParamListCtrl::RefreshValues() {
    if (m_pDocument == nullptr) {
        return;
    }
    // Painting is held back until values and marks are both up to date, so the rows are not
    // redrawn one by one or shown half refreshed.
    setUpdatesEnabled(false);
    for (const auto& root : GetRoots()) {
        for (CTreeListNode* node = root.get(); node != nullptr;) {
            FormatValue(*node);
            CTreeListNode* next = NextInSubtree(root.get(), node);
            node = next == node ? nullptr : next;
        }
    }
    // The marks depend on the document's Edited and Active sets just as the values do, so they are
    // worked out anew with them.
    RefreshPendingMarks();
    setUpdatesEnabled(true);
}

// Stores the text of an edited value cell. Each outcome other than a real change returns before
// the base class is called, so the row keeps its old text and the document is not marked modified.
// An edit outside column 1, or on a row without an entry, goes straight to the base class.
void CParamListCtrl::OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) {
    // An editor that outlived its patient has nowhere to write.
    if (m_pDocument == nullptr || !result.text) {
        return;
    }
    bool changed = false;
    if (const ParameterEntry* entry = EntryOf(node); result.column == 1 && entry != nullptr) {
        const int kind = entry->kind->kind;
        const std::string text = result.text->toStdString();
        StoreResult stored{StoreOutcome::Unchanged, {}};
        if (CHeartChamber* chamber = ChamberOf(*entry)) {
            // Parsing and storing happen inside the callback, under the same lock the worker holds
            // while it writes Active. The outcome is only noted there and reported after the lock
            // is released.
            chamber->EditParameters([&](ChamberParameters& p) {
                stored = StoreParameter(*entry, FieldOf(p, kind), text);
            });
        } else {
            m_pDocument->Model().EditParameters([&](ModelParameters& p) {
                stored = StoreParameter(*entry, FieldOf(p, kind, entry->slot), text);
            });
        }
        const StoreOutcome outcome = stored.outcome;
        if (outcome == StoreOutcome::Refused) {
            ShowNumberRefusal(this);
            return;
        }
        if (outcome == StoreOutcome::OutOfLimits) {
            // The old value stays in the row; the status bar says why.
            emit EditRefused(QString::fromStdString(stored.message));
            return;
        }
        // Entering the value already held ends here, so merely opening and closing an editor does
        // not make the document modified.
        if (outcome == StoreOutcome::Unchanged) {
            return;
        }
        changed = true;
    }
    if (changed) {
        MarkModified();
    }
    CTreeListCtrl::OnEndEdit(node, result);
    // The marks are compared afresh rather than simply set, because an edit can also end a pending
    // state. With 70 active, entering 80 makes the row bold; entering 70 again clears the mark,
    // although the document was marked modified both times.
    if (changed) {
        RefreshPendingMarks();
    }
}

// Without a patient the click is not passed to the base class, so no cell editor is opened for a
// value that has nowhere to go.
bool CParamListCtrl::OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                                 const TreeListHit& hit) {
    if (m_pDocument == nullptr) {
        return false;
    }
    return CTreeListCtrl::OnCellClick(modifiers, point, hit);
}

bool CParamListCtrl::HandleEnterKey() {
    // Without a patient Enter opens nothing, as a click does.
    return m_pDocument == nullptr;
}
