#include "panels/CParamListCtrl.h"

#include "panels/InfoBarIcons.h"
#include "panels/NumberRefusal.h"
#include "panels/ParameterFields.h"

#include "document/CPacientDoc.h"
#include "model/Topology.h"

#include <QHeaderView>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace icon = infobar_icon;
using namespace compartment;

namespace {

namespace cn = connection;

// The chamber groups of the "Heart" root, in the order of the document's chambers.
constexpr int kChamberGroupCodes[] = {100 + RA, 100 + RV, 100 + LA, 100 + LV};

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
struct RootLayout {
    const char* label;
    int image;
    int code;
    std::initializer_list<GroupLayout> groups;
};

const RootLayout kTreeLayout[] = {
    {"Personal", icon::Patient, 0, {}},
    {"Heart",
     icon::Heart,
     -1,
     {{RA, {{cn::Sv_RA, Sv}}},
      {RV, {{cn::RA_RV, RA}}},
      {LA, {{cn::PV_LA, PV}}},
      {LV, {{cn::LA_LV, LA}}}}},
    {"Pulmonary",
     icon::Lungs,
     -1,
     {{Pa, {{cn::RV_Pa, RV}}},
      {Paa, {{cn::Pa_Paa, Pa}}},
      {Pc, {{cn::Paa_Pc, Paa}}},
      {PV, {{cn::Pc_PV, Pc}}}}},
    {"System",
     icon::Vessels,
     -1,
     {{Ao, {{cn::LV_Ao, LV}, {cn::ORP_Ao, ORP}}},
      {Saa, {{cn::Ao_Saa, Ao}}},
      {Sc, {{cn::Saa_Sc, Saa}}},
      {Sv,
       {{cn::Sc_Sv, Sc},
        {cn::Hv_Sv, Hv},
        {cn::Kidney_Sv, Kidney},
        {cn::SaaSvShunt_Sv, SaaSvShunt},
        {cn::DialysisPump_Sv, DialysisPump}}}}},
    {"Head", icon::Head, -1, {{Haa, {{cn::Ao_Haa, Ao}}}, {Hv, {{cn::Haa_Hv, Haa}}}}},
    // The pump's inflow cannula is labelled after LV, though it draws from LA; the
    // interface into the output compartment is labelled after itself and has no rows.
    {"Rotation Pump",
     icon::PumpConsole,
     116,
     {{IRP, {{cn::LV_IRP, LV}}}, {ORP, {{cn::IRP_RP, ORP}}}}},
    {"Dialysis",
     icon::Head,
     -1,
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
    const QString unit = kind.kind == parameter_kind::Incompetence ? QStringLiteral("%")
                         : kind.kind == parameter_kind::Vref       ? QStringLiteral("ml")
                                                             : QString::fromLatin1(entry.unit());
    QString text = QString::fromStdString(entry.meaning) + QLatin1Char('\n') +
                   CParamListCtrl::tr("Unit: %1").arg(unit) + QLatin1Char('\n') +
                   CParamListCtrl::tr("Built-in patient: %1").arg(Shown(kind, entry.defaultValue));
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

class TreeBuilder {
public:
    explicit TreeBuilder(CTreeListCtrl& list) : m_list(list) {}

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
                    icon::Compartment, compartmentIndex + 100);
    }

    CTreeListNode* Interface(CTreeListNode* parent, const InterfaceLayout& layout) {
        return Node(parent,
                    QStringLiteral("IF: ") + QString::fromLatin1(CompartmentNames[layout.from]),
                    icon::Interface, layout.connection + 200);
    }

private:
    // The rows of the table's entries that this node shows.
    void Values(CTreeListNode* parent) {
        const int code = parent->GetItem().GetCode();
        const bool underInterface = code >= 200;
        for (const ParameterEntry& entry : ParameterTable()) {
            if (entry.treeNode != code) {
                continue;
            }
            auto item = std::make_unique<CTreeListItem>(
                QString::fromStdString(ShownParameterLabel(entry)), entry.treeCode());
            item->SetImage(underInterface ? icon::TealBall : icon::GreenBall);
            item->SetToolTip(ToolTip(entry));
            item->SetCellKind(0, CELL_READONLY);
            if (entry.kind->type == ParameterType::Switch) {
                item->SetCellKind(1, CELL_CHOICE);
                item->SetChoices(1, {QStringLiteral("On"), QStringLiteral("Off")});
            } else {
                item->SetCellKind(1, CELL_TEXT);
            }
            m_list.InsertChild(parent, std::move(item));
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
};

} // namespace

CParamListCtrl::CParamListCtrl(QWidget* parent) : InfoBarList(parent) {}

void CParamListCtrl::BuildParameterTree() {
    SetGridLines(true);
    InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 180);
    InsertColumn(1, QStringLiteral("Value"), Qt::AlignLeft, 0);

    TreeBuilder builder(*this);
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

bool CParamListCtrl::IsValueRow(const CTreeListNode& node) {
    const CTreeListNode* parent = node.GetParent();
    if (parent == nullptr || node.GetItem().GetCode() < 1000) {
        return false;
    }
    const int parentCode = parent->GetItem().GetCode();
    return parentCode >= 0 && parentCode <= 999;
}

CHeartChamber* CParamListCtrl::ChamberOf(int parentCode) const {
    for (size_t i = 0; i < 4; ++i) {
        if (kChamberGroupCodes[i] == parentCode) {
            return m_pDocument->Chambers()[i];
        }
    }
    return nullptr;
}

void CParamListCtrl::FormatValue(CTreeListNode& node) {
    if (!IsValueRow(node)) {
        return;
    }
    const int code = node.GetItem().GetCode() - 1000;
    const int kind = code % 100;
    const int slot = code / 100;
    CHeartChamber* chamber = ChamberOf(node.GetParent()->GetItem().GetCode());
    // Read on the user-interface thread, the only one that writes the edited sets.
    const ParameterField field = chamber != nullptr
                                     ? FieldOf(chamber->Edited, kind)
                                     : FieldOf(m_pDocument->Model().Edited, kind, slot);
    const QString text = QString::fromStdString(FormatParameter(kind, field));
    node.GetItem().SetText(1, text);
    const int row = RowOf(&node);
    if (row >= 0) {
        SetItemText(row, 1, text);
    }
}

const ParameterEntry* CParamListCtrl::EntryOf(const CTreeListNode& node) {
    if (!IsValueRow(node)) {
        return nullptr;
    }
    const int parentCode = node.GetParent()->GetItem().GetCode();
    for (const ParameterEntry& entry : ParameterTable()) {
        if (entry.treeNode == parentCode && entry.treeCode() == node.GetItem().GetCode()) {
            return &entry;
        }
    }
    return nullptr;
}

namespace {

// Bit for bit, so that a not-a-number applied is not an edit pending for ever.
bool SameValue(const ParameterField& a, const ParameterField& b) {
    if (a.real != nullptr) {
        return std::memcmp(a.real, b.real, sizeof(double)) == 0;
    }
    return *a.integer == *b.integer;
}

} // namespace

bool CParamListCtrl::IsEditPending(const ParameterEntry& entry, int parentCode) const {
    bool pending = false;
    const int kind = entry.kind->kind;
    // The worker writes Active only under the edit lock, at a cycle start.
    if (CHeartChamber* chamber = ChamberOf(parentCode)) {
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

int CParamListCtrl::RefreshPendingMarks() {
    if (m_pDocument == nullptr) {
        if (m_pendingRows != 0) {
            m_pendingRows = 0;
            emit PendingEditsChanged(0);
        }
        return 0;
    }
    int pendingRows = 0;
    for (const auto& root : GetRoots()) {
        for (CTreeListNode* node = root.get(); node != nullptr;) {
            if (const ParameterEntry* entry = EntryOf(*node)) {
                const bool pending = IsEditPending(*entry, node->GetParent()->GetItem().GetCode());
                pendingRows += pending ? 1 : 0;
                if (node->GetItem().IsEmphasized() != pending) {
                    node->GetItem().SetEmphasized(pending);
                    node->GetItem().SetToolTip(pending ? ToolTip(*entry) + QStringLiteral("\n\n") +
                                                             PendingEditTip()
                                                       : ToolTip(*entry));
                    const int row = RowOf(node);
                    if (row >= 0) {
                        viewport()->update(visualRect(model()->index(row, 0))
                                               .united(visualRect(model()->index(row, 1))));
                    }
                }
            }
            CTreeListNode* next = NextInSubtree(root.get(), node);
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
    setUpdatesEnabled(false);
    for (const auto& root : GetRoots()) {
        for (CTreeListNode* node = root.get(); node != nullptr;) {
            FormatValue(*node);
            CTreeListNode* next = NextInSubtree(root.get(), node);
            node = next == node ? nullptr : next;
        }
    }
    RefreshPendingMarks();
    setUpdatesEnabled(true);
}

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
        if (CHeartChamber* chamber = ChamberOf(node.GetParent()->GetItem().GetCode())) {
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
        if (outcome == StoreOutcome::Unchanged) {
            return;
        }
        changed = true;
    }
    if (changed) {
        MarkModified();
    }
    CTreeListCtrl::OnEndEdit(node, result);
    if (changed) {
        RefreshPendingMarks();
    }
}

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
