#include "panels/CParamListCtrl.h"

#include "panels/InfoBarIcons.h"
#include "panels/NumberRefusal.h"
#include "panels/ParameterFields.h"

#include "document/CPacientDoc.h"
#include "model/Topology.h"

#include <QHeaderView>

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
            auto item = std::make_unique<CTreeListItem>(QString::fromLatin1(entry.label()),
                                                        entry.treeCode());
            item->SetImage(underInterface ? icon::TealBall : icon::GreenBall);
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

CParamListCtrl::CParamListCtrl(QWidget* parent) : CInfoBarList(parent) {}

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
    setUpdatesEnabled(true);
}

void CParamListCtrl::OnEndEdit(CTreeListNode& node, const CTreeListEditResult& result) {
    // An editor that outlived its patient has nowhere to write.
    if (m_pDocument == nullptr || !result.text) {
        return;
    }
    bool changed = false;
    if (result.column == 1 && IsValueRow(node)) {
        const int code = node.GetItem().GetCode() - 1000;
        const int kind = code % 100;
        const int slot = code / 100;
        const std::string text = result.text->toStdString();
        StoreOutcome outcome = StoreOutcome::Unchanged;
        if (CHeartChamber* chamber = ChamberOf(node.GetParent()->GetItem().GetCode())) {
            chamber->EditParameters([&](ChamberParameters& p) {
                outcome = StoreParameter(kind, FieldOf(p, kind), text);
            });
        } else {
            m_pDocument->Model().EditParameters([&](ModelParameters& p) {
                outcome = StoreParameter(kind, FieldOf(p, kind, slot), text);
            });
        }
        if (outcome == StoreOutcome::Refused) {
            ShowNumberRefusal(this);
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
}

bool CParamListCtrl::OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                                 const CTreeListHit& hit) {
    if (m_pDocument == nullptr) {
        return false;
    }
    return CTreeListCtrl::OnCellClick(modifiers, point, hit);
}

bool CParamListCtrl::HandleEnterKey() {
    // Without a patient Enter opens nothing, as a click does.
    return m_pDocument == nullptr;
}
