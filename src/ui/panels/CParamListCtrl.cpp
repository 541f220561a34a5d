#include "panels/CParamListCtrl.h"

#include "panels/InfoBarIcons.h"
#include "panels/NumberRefusal.h"
#include "panels/ParameterFields.h"

#include "document/CPacientDoc.h"
#include "model/Topology.h"

#include <QHeaderView>

#include <initializer_list>

namespace pk = parameter_kind;
namespace icon = infobar_icon;
using namespace compartment;

namespace {

struct Value {
    int kind;
    int slot = 0;
};

// The chamber groups of the "Heart" root, in the order of the document's chambers.
constexpr int kChamberGroupCodes[] = {100 + RA, 100 + RV, 100 + LA, 100 + LV};

class TreeBuilder {
public:
    explicit TreeBuilder(CTreeListCtrl& list) : m_list(list) {}

    CTreeListNode* Root(const char* label, int image, int code) {
        auto item = std::make_unique<CTreeListItem>(QString::fromLatin1(label), code);
        item->SetImage(image);
        item->SetCellKind(0, CELL_READONLY);
        return m_list.InsertRoot(std::move(item));
    }

    CTreeListNode* Group(CTreeListNode* parent, int compartmentIndex) {
        return Node(parent, QString::fromLatin1(CompartmentNames[compartmentIndex]),
                    icon::Compartment, compartmentIndex + 100);
    }

    // An interface stands for the connection that leads into its parent's compartment.
    CTreeListNode* Interface(CTreeListNode* parent, int connection, int fromCompartment) {
        return Node(parent,
                    QStringLiteral("IF: ") + QString::fromLatin1(CompartmentNames[fromCompartment]),
                    icon::Interface, connection + 200);
    }

    void Values(CTreeListNode* parent, std::initializer_list<Value> values) {
        const bool underInterface = parent->GetItem().GetCode() >= 200;
        for (const Value& value : values) {
            auto item =
                std::make_unique<CTreeListItem>(QString::fromLatin1(ParameterLabels[value.kind]),
                                                CParamListCtrl::ValueCode(value.kind, value.slot));
            item->SetImage(underInterface ? icon::TealBall : icon::GreenBall);
            item->SetCellKind(0, CELL_READONLY);
            if (value.kind == pk::Activate) {
                item->SetCellKind(1, CELL_CHOICE);
                item->SetChoices(1, {QStringLiteral("On"), QStringLiteral("Off")});
            } else {
                item->SetCellKind(1, CELL_TEXT);
            }
            m_list.InsertChild(parent, std::move(item));
        }
    }

    void ChamberValues(CTreeListNode* group) {
        Values(group, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}});
    }

private:
    CTreeListNode* Node(CTreeListNode* parent, const QString& label, int image, int code) {
        auto item = std::make_unique<CTreeListItem>(label, code);
        item->SetImage(image);
        item->SetCellKind(0, CELL_READONLY);
        item->SetCellKind(1, CELL_READONLY);
        return m_list.InsertChild(parent, std::move(item));
    }

    CTreeListCtrl& m_list;
};

} // namespace

CParamListCtrl::CParamListCtrl(QWidget* parent) : CInfoBarList(parent) {}

void CParamListCtrl::BuildParameterTree() {
    SetGridLines(true);
    InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 180);
    InsertColumn(1, QStringLiteral("Value"), Qt::AlignLeft, 0);

    TreeBuilder t(*this);
    CTreeListNode* personal = t.Root("Personal", icon::Patient, 0);
    t.Values(personal, {{pk::Frequency}, {pk::Consistency}, {pk::Weight}, {pk::Height}});

    CTreeListNode* heart = t.Root("Heart", icon::Heart, -1);
    CTreeListNode* g = t.Group(heart, RA);
    t.ChamberValues(g);
    t.Values(t.Interface(g, 11, Sv), {{pk::R, 11}});
    g = t.Group(heart, RV);
    t.ChamberValues(g);
    t.Values(t.Interface(g, 0, RA), {{pk::R, 0}, {pk::ValveTime, 0}, {pk::Incompetence, 0}});
    g = t.Group(heart, LA);
    t.ChamberValues(g);
    t.Values(t.Interface(g, 5, PV), {{pk::R, 5}});
    g = t.Group(heart, LV);
    t.ChamberValues(g);
    t.Values(t.Interface(g, 6, LA), {{pk::R, 6}, {pk::ValveTime, 2}, {pk::Incompetence, 2}});

    CTreeListNode* pulmonary = t.Root("Pulmonary", icon::Lungs, -1);
    g = t.Group(pulmonary, Pa);
    t.Values(g, {{pk::C, 0}, {pk::VU, 0}, {pk::ViscosityCoef, 0}});
    t.Values(
        t.Interface(g, 1, RV),
        {{pk::R, 1}, {pk::L, 0}, {pk::ValveTime, 1}, {pk::Incompetence, 1}, {pk::InertiaCoef, 0}});
    g = t.Group(pulmonary, Paa);
    t.Values(g, {{pk::C, 1}, {pk::VU, 1}});
    t.Values(t.Interface(g, 2, Pa), {{pk::R, 2}, {pk::L, 1}});
    g = t.Group(pulmonary, Pc);
    t.Values(g, {{pk::C, 2}, {pk::VU, 2}});
    t.Values(t.Interface(g, 3, Paa), {{pk::R, 3}});
    g = t.Group(pulmonary, PV);
    t.Values(g, {{pk::C, 3}, {pk::VU, 3}});
    t.Values(t.Interface(g, 4, Pc), {{pk::R, 4}});

    CTreeListNode* system = t.Root("System", icon::Vessels, -1);
    g = t.Group(system, Ao);
    t.Values(g, {{pk::C, 4}, {pk::VU, 4}, {pk::ViscosityCoef, 1}});
    t.Values(
        t.Interface(g, 7, LV),
        {{pk::R, 7}, {pk::L, 2}, {pk::ValveTime, 3}, {pk::Incompetence, 3}, {pk::InertiaCoef, 1}});
    t.Values(t.Interface(g, 16, ORP), {{pk::R, 16}, {pk::L, 6}, {pk::FlowArea, 1}});
    g = t.Group(system, Saa);
    t.Values(g, {{pk::C, 5}, {pk::VU, 5}});
    t.Values(t.Interface(g, 8, Ao), {{pk::R, 8}, {pk::L, 3}});
    g = t.Group(system, Sc);
    t.Values(g, {{pk::C, 6}, {pk::VU, 6}});
    t.Values(t.Interface(g, 9, Saa), {{pk::R, 9}});
    g = t.Group(system, Sv);
    t.Values(g, {{pk::C, 7}, {pk::VU, 7}});
    t.Values(t.Interface(g, 10, Sc), {{pk::R, 10}});
    t.Values(t.Interface(g, 14, Hv), {{pk::R, 14}});
    t.Values(t.Interface(g, 20, Kidney), {{pk::R, 18}});
    t.Values(t.Interface(g, 22, SaaSvShunt), {{pk::R, 20}});
    t.Values(t.Interface(g, 24, DialysisPump), {{pk::R, 22}, {pk::L, 7}, {pk::FlowArea, 2}});

    CTreeListNode* head = t.Root("Head", icon::Head, -1);
    g = t.Group(head, Haa);
    t.Values(g, {{pk::C, 8}, {pk::VU, 8}});
    t.Values(t.Interface(g, 12, Ao), {{pk::R, 12}, {pk::L, 4}});
    g = t.Group(head, Hv);
    t.Values(g, {{pk::C, 9}, {pk::VU, 9}});
    t.Values(t.Interface(g, 13, Haa), {{pk::R, 13}});

    CTreeListNode* pump = t.Root("Rotation Pump", icon::PumpConsole, 116);
    t.Values(pump, {{pk::Activate, 0}, {pk::Speed}});
    g = t.Group(pump, IRP);
    t.Values(g, {{pk::C, 10}, {pk::VU, 10}});
    t.Values(t.Interface(g, 15, LV), {{pk::R, 15}, {pk::L, 5}, {pk::FlowArea, 0}});
    g = t.Group(pump, ORP);
    t.Values(g, {{pk::C, 11}, {pk::VU, 11}});
    t.Interface(g, 17, ORP);

    CTreeListNode* dialysis = t.Root("Dialysis", icon::Head, -1);
    g = t.Group(dialysis, Kidney);
    t.Values(g, {{pk::C, 12}, {pk::VU, 12}});
    t.Values(t.Interface(g, 19, Saa), {{pk::R, 17}});
    g = t.Group(dialysis, SaaSvShunt);
    t.Values(g, {{pk::Activate, 1}, {pk::C, 13}, {pk::VU, 13}});
    t.Values(t.Interface(g, 21, Saa), {{pk::R, 19}});
    g = t.Group(dialysis, DialysisPump);
    t.Values(g, {{pk::Activate, 2}, {pk::PAmpl}, {pk::DialysisPeriod}});
    t.Values(t.Interface(g, 23, Saa), {{pk::R, 21}});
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
                                     ? ChamberField(chamber->Edited, kind)
                                     : ModelField(m_pDocument->Model().Edited, kind, slot);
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
                outcome = StoreParameter(kind, ChamberField(p, kind), text);
            });
        } else {
            m_pDocument->Model().EditParameters([&](ModelParameters& p) {
                outcome = StoreParameter(kind, ModelField(p, kind, slot), text);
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
