/*
 * Builds and refreshes a three-part tree: editable cycle-start volumes, hemodynamic indices, and
 * flows measured over the last cycle. CInfoBar calls BuildInfoTree once, then the Update methods
 * when the patient changes or a cycle message arrives; these write a snapshot of the model, or the
 * measurements handed in, into the Value column. A row's item code tells which number it shows, so
 * building and updating must agree on the coding. An edit runs the other way: a click or Enter
 * cuts the cell down to its bare number, and OnEndEdit parses it and stores it in the model,
 * provided no simulation is running.
 */
#include "panels/CInfoListCtrl.h"

#include "panels/InfoBarIcons.h"
#include "panels/NumberRefusal.h"

#include "document/CPacientDoc.h"
#include "model/Topology.h"
#include "plot/NumberText.h"
#include "run/CQuorvanThread.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace icon = infobar_icon;
using namespace compartment;

namespace {

namespace index_kind {
// These numbers are both positions in kHemodynamicLabels and the last two digits of a row code, so
// a new kind needs its label at the same position and must stay below 100.
constexpr int SV = 0;
constexpr int SVI = 1;
constexpr int CO = 2;
constexpr int COI = 3;
constexpr int EF = 4;
constexpr int MeanP = 5;
constexpr int VR = 6;
constexpr int VRI = 7;
constexpr int SW = 8;
constexpr int SWI = 9;
constexpr int BSA = 10;
} // namespace index_kind

const char* const kHemodynamicLabels[] = {
    "Stroke Volume [ml]",
    "Stroke Volume Index [ml/m2]",
    "Cardiac Output [l/min]",
    "Cardiac Output Index [l/min m2]",
    "Ejection Fraction [%]",
    "Mean Pressure [torr]",
    "Vascular Resistance [dyn s/cm5]",
    "Vasc. Res. Index [dyn s/cm5 m2]",
    "Stroke Work [g m]",
    "Stroke Work Index [g m/m2]",
    "BSA [m2]",
};

// What index counts depends on the kind: a compartment for SV to EF, but a mean_pressure,
// ventricle or vascular_bed position for the mean pressures, stroke works and resistances.
struct IndexRow {
    int kind;
    int index;
};

// Picks the array by kind and the element by index. An unknown kind or an index outside the array
// gives NaN instead of reading out of bounds.
double IndexValue(const HemodynamicIndices& h, int kind, int index) {
    const auto at = [index](const auto& values) {
        // The sign is tested before the cast, because a negative int turned into size_t would
        // become a huge number.
        return index >= 0 && static_cast<size_t>(index) < values.size()
                   ? values[static_cast<size_t>(index)]
                   : std::nan("");
    };
    switch (kind) {
    case index_kind::SV:
        return at(h.SV);
    case index_kind::SVI:
        return at(h.SVI);
    case index_kind::CO:
        return at(h.CO);
    case index_kind::COI:
        return at(h.COI);
    case index_kind::EF:
        return at(h.EF);
    case index_kind::MeanP:
        return at(h.MeanP);
    case index_kind::VR:
        return at(h.VR);
    case index_kind::VRI:
        return at(h.VRI);
    case index_kind::SW:
        return at(h.SW);
    case index_kind::SWI:
        return at(h.SWI);
    case index_kind::BSA:
        // The body surface is a single number, so the index, 0 in its row, is not used.
        return h.BSA;
    default:
        return std::nan("");
    }
}

// Shared by VolumeText, which writes it, and ShowBareVolume, which cuts the text at it.
// CInfoBar::LayOut measures a sample text with the same characters to size the Value column, so a
// change here belongs there too.
constexpr const char* kShareSeparator = " ... [";

// Both arguments are in liters. A volume of 0.25 in a total of 5 gives 0.25 / (5 * 0.01) = 5,
// shown as "0.2500 ... [5.00%]".
QString VolumeText(double liters, double totalLiters) {
    return QString::fromStdString(FormatFixed(liters, 4) + kShareSeparator +
                                  FormatFixed(liters / (totalLiters * 0.01), 2) + "%]");
}

} // namespace

namespace {

// One line of the "Measured Flows" part. The position in kMeasuredRows becomes the row's code, so
// rows can be added or reordered in the table alone.
struct MeasuredRow {
    const char* label;
    const char* meaning; // the tool tip
    // Takes both sources because the first row shows an index while the others show measurements.
    // The table's lambdas capture nothing, which lets them convert to this plain function pointer.
    double (*value)(const MeasuredFlows&, const HemodynamicIndices&);
};

namespace cn = connection;

// Short labels, to fit the list's first column; the tool tips say them in full. The two
// outputs first, named so that the index and the blood that went forward are told apart.
const MeasuredRow kMeasuredRows[] = {
    {"Cardiac Output (stroke volume x rate) [l/min]",
     "The index: the left ventricle's volume swing times the heart rate. It counts the blood "
     "that goes back through a leaking valve as output",
     [](const MeasuredFlows&, const HemodynamicIndices& h) { return h.CO[LV]; }},
    {"Forward Cardiac Output [l/min]",
     "The blood that reached the body: the mean flow from the aorta into the systemic and "
     "head arteries, with what leaked back left out",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.forwardCO; }},
    {"Forward SV LV [ml]",
     "Forward stroke volume of the left ventricle: what went out through the aortic valve in "
     "the beat less what came back through it",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.forwardSV[1]; }},
    {"Forward SV RV [ml]",
     "Forward stroke volume of the right ventricle: what went out through the pulmonary valve "
     "in the beat less what came back through it",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.forwardSV[0]; }},
    {"Forward Output RV [l/min]",
     "Forward output of the right ventricle: the mean flow through the pulmonary valve",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.forwardOutput[0]; }},
    {"Aortic Flow [l/min]",
     "Forward output of the left ventricle: the mean flow through the aortic valve",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.Fmean[cn::LV_Ao]; }},
    {"Back Tricuspid [ml]", "Blood let back through the tricuspid valve in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.backward[0]; }},
    {"Back Pulmonary [ml]", "Blood let back through the pulmonary valve in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.backward[1]; }},
    {"Back Mitral [ml]", "Blood let back through the mitral valve in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.backward[2]; }},
    {"Back Aortic [ml]", "Blood let back through the aortic valve in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.backward[3]; }},
    {"RF Tricuspid [%]",
     "Regurgitant fraction of the tricuspid valve: the blood let back over the blood let "
     "through forward in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.regurgitantFraction[0]; }},
    {"RF Pulmonary [%]",
     "Regurgitant fraction of the pulmonary valve: the blood let back over the blood let "
     "through forward in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.regurgitantFraction[1]; }},
    {"RF Mitral [%]",
     "Regurgitant fraction of the mitral valve: the blood let back over the blood let through "
     "forward in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.regurgitantFraction[2]; }},
    {"RF Aortic [%]",
     "Regurgitant fraction of the aortic valve: the blood let back over the blood let through "
     "forward in the beat",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.regurgitantFraction[3]; }},
    {"Forward SVR [dyn s/cm5]",
     "Systemic vascular resistance from the forward flow: (mean aortic - mean right atrial "
     "pressure) over the forward cardiac output",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.forwardVR[1]; }},
    {"Forward PVR [dyn s/cm5]",
     "Pulmonary vascular resistance from the forward flow: (mean pulmonary arterial - mean "
     "left atrial pressure) over the right ventricle's forward output",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.forwardVR[0]; }},
    {"Mean P Aorta [mmHg]", "Mean aortic pressure over the cycle",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.Pmean[Ao]; }},
    {"Mean P LA [mmHg]", "Mean left atrial pressure over the cycle",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.Pmean[LA]; }},
    {"Mean P RA [mmHg]", "Mean right atrial pressure over the cycle",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.Pmean[RA]; }},
    {"Pump Flow [l/min]", "Mean flow of the rotary blood pump",
     [](const MeasuredFlows& m, const HemodynamicIndices&) { return m.Fmean[cn::LV_IRP]; }},
    {"Dialysis Flow [l/min]", "Mean flow into the dialysis circuit",
     [](const MeasuredFlows& m, const HemodynamicIndices&) {
         return m.Fmean[cn::Saa_DialysisPump];
     }},
};

} // namespace

CInfoListCtrl::CInfoListCtrl(QWidget* parent) : InfoBarList(parent) {}

// Must run before any update, since those find their rows by the codes given here, and before
// CInfoBar reads the name column's width as the wanted one.
void CInfoListCtrl::BuildInfoTree() {
    SetGridLines(true);
    InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 160);
    // The width of 0 does not last: CInfoBar makes the last section stretch over the rest of the
    // list.
    InsertColumn(1, QStringLiteral("Value"), Qt::AlignLeft, 0);

    // Makes a record whose name cell cannot be edited; the caller sets the kind of the value cell
    // where it matters.
    auto item = [](const QString& label, int code, int image) {
        auto record = std::make_unique<CTreeListItem>(label, code);
        record->SetImage(image);
        record->SetCellKind(0, CELL_READONLY);
        return record;
    };

    CTreeListNode* volumes =
        InsertRoot(item(QStringLiteral("Initial Volumes"), kVolumesRoot, icon::Filter));
    for (int c = 0; c < kCompartmentCount; ++c) {
        auto row = item(QString::fromLatin1(CompartmentNames[c]), 1000 + c, icon::GreenBall);
        // Volumes are the one part of the tree whose value cell is opened for typing.
        row->SetCellKind(1, CELL_TEXT);
        InsertChild(volumes, std::move(row));
    }

    CTreeListNode* indices = InsertRoot(
        item(QStringLiteral("Hemodynamical Parameters"), kIndicesRoot, icon::DevicePanel));
    auto rows = [&](CTreeListNode* parent, std::initializer_list<IndexRow> list) {
        for (const IndexRow& r : list) {
            // Packs kind and index into one code that UpdateIndexRows takes apart again. Kind EF
            // (4) with index 3 gives 4 + 300 + 1000 = 1304.
            auto row = item(QString::fromLatin1(kHemodynamicLabels[r.kind]),
                            r.kind + 100 * r.index + 1000, icon::TealBall);
            row->SetCellKind(1, CELL_READONLY);
            InsertChild(parent, std::move(row));
        }
    };
    // Group codes stay below 1000, which marks them as rows without a value. They need not be
    // unique: "Pulmonary" and "Systemic" both get 101, and no lookup here goes by a group's code.
    auto group = [&](const QString& label, int code) {
        auto record = item(label, code, icon::Compartment);
        record->SetCellKind(1, CELL_READONLY);
        return InsertChild(indices, std::move(record));
    };
    auto chamber = [&](int c) { return group(QString::fromLatin1(CompartmentNames[c]), c + 100); };
    using namespace index_kind;
    rows(indices, {{BSA, 0}});
    CTreeListNode* g = chamber(RA);
    // The last entry uses mean_pressure::RA, not the compartment number RA, because MeanP is an
    // array with its own numbering; the ventricles' SW and SWI below follow the same rule.
    rows(g, {{SV, RA}, {SVI, RA}, {CO, RA}, {COI, RA}, {EF, RA}, {MeanP, mean_pressure::RA}});
    g = chamber(RV);
    rows(g, {{SV, RV},
             {SVI, RV},
             {CO, RV},
             {COI, RV},
             {EF, RV},
             {SW, ventricle::RV},
             {SWI, ventricle::RV}});
    g = chamber(LA);
    rows(g, {{SV, LA}, {SVI, LA}, {CO, LA}, {COI, LA}, {EF, LA}, {MeanP, mean_pressure::LA}});
    g = chamber(LV);
    rows(g, {{SV, LV},
             {SVI, LV},
             {CO, LV},
             {COI, LV},
             {EF, LV},
             {SW, ventricle::LV},
             {SWI, ventricle::LV}});
    rows(chamber(Ao), {{MeanP, mean_pressure::Ao}});
    rows(chamber(Pa), {{MeanP, mean_pressure::Pa}});
    rows(group(QStringLiteral("Pulmonary"), 101),
         {{VR, vascular_bed::Pulmonary}, {VRI, vascular_bed::Pulmonary}});
    rows(group(QStringLiteral("Systemic"), 101),
         {{VR, vascular_bed::Systemic}, {VRI, vascular_bed::Systemic}});

    // Where the blood went in the last cycle, beside the indices built on volume swings.
    CTreeListNode* measured =
        InsertRoot(item(tr("Measured Flows"), kMeasuredRoot, icon::DevicePanel));
    // The code is 1000 plus the table position, and UpdateMeasuredRows subtracts 1000 to get back
    // to the table entry.
    for (size_t r = 0; r < std::size(kMeasuredRows); ++r) {
        auto row = item(tr(kMeasuredRows[r].label), 1000 + static_cast<int>(r), icon::TealBall);
        // The label in full first: a narrow column cuts it.
        row->SetToolTip(tr(kMeasuredRows[r].label) + QLatin1Char('\n') +
                        tr(kMeasuredRows[r].meaning));
        row->SetCellKind(1, CELL_READONLY);
        InsertChild(measured, std::move(row));
    }
    // Done last and without a document, as the width depends on the labels and the font but not on
    // values.
    setColumnWidth(0, NaturalNameWidth());
}

// Returns the width at which the index and measured labels show uncut, and at least 160.
int CInfoListCtrl::NaturalNameWidth() const {
    // A label's row is indented by its level and one more for the tree's lines.
    constexpr int kImageAndPadding = 16 + 16;
    const auto width = [&](const QString& label, int level) {
        // A label on level 2 is moved in by three indent units, then gets 32 pixels for its image
        // and padding.
        return fontMetrics().horizontalAdvance(label) + (level + 1) * GetIndentUnit() +
               kImageAndPadding;
    };
    int widest = 160;
    for (const char* label : kHemodynamicLabels) {
        // Level 2 is right for rows inside a group. The BSA row sits one level higher, so
        // measuring it here can only overstate its need.
        widest = std::max(widest, width(QString::fromLatin1(label), 2));
    }
    for (const MeasuredRow& row : kMeasuredRows) {
        widest = std::max(widest, width(tr(row.label), 1));
    }
    return widest;
}

// Fills the measured rows and emphasizes the volume rows whose smallest volume in the cycle was
// negative. It returns the names of those compartments, from which CInfoBar::CheckCycle builds its
// warning.
QStringList CInfoListCtrl::UpdateMeasuredRows(const MeasuredFlows& measured) {
    QStringList belowZero;
    CTreeListNode* root = Root(kMeasuredRoot);
    if (m_pDocument == nullptr || root == nullptr) {
        return belowZero;
    }
    // Without samples the value cells are emptied rather than showing zeros, no compartment is
    // reported, and emphasis left from before is taken away.
    const bool measuredYet = measured.samples > 0;
    const HemodynamicIndices indices = m_pDocument->Model().ReadCycleSnapshot().indices;
    for (const auto& child : root->GetChildren()) {
        const MeasuredRow& row =
            kMeasuredRows[static_cast<size_t>(child->GetItem().GetCode() - 1000)];
        SetValueText(*child, measuredYet ? QString::fromStdString(
                                               FormatGeneral(row.value(measured, indices)))
                                         : QString());
    }
    for (int c = 0; c < kCompartmentCount; ++c) {
        CTreeListNode* volume = VolumeRow(c);
        // Vmin is looked at only for the physiological compartments; the rows after them are never
        // emphasized. A NaN compares false and so does not count as below zero.
        const bool below = measuredYet && c < kPhysiologicalCompartments && measured.Vmin[c] < 0;
        if (below) {
            belowZero << QString::fromLatin1(CompartmentNames[c]);
        }
        // Acts only on a change, so a cycle that leaves the emphasis as it was causes no repaint
        // here.
        if (volume != nullptr && volume->GetItem().IsEmphasized() != below) {
            volume->GetItem().SetEmphasized(below);
            const int row = RowOf(volume);
            if (row >= 0) {
                viewport()->update();
            }
        }
    }
    return belowZero;
}

// Searches the top level only, and gives null for a code that is not there, for example before the
// tree is built; callers check for that.
CTreeListNode* CInfoListCtrl::Root(int code) const {
    for (const auto& root : GetRoots()) {
        if (root->GetItem().GetCode() == code) {
            return root.get();
        }
    }
    return nullptr;
}

CTreeListNode* CInfoListCtrl::VolumeRow(int c) const {
    const CTreeListNode* root = Root(kVolumesRoot);
    if (root == nullptr) {
        return nullptr;
    }
    for (const auto& child : root->GetChildren()) {
        if (child->GetItem().GetCode() == 1000 + c) {
            return child.get();
        }
    }
    return nullptr;
}

// The code alone is not enough, because index and measured rows also start at 1000; the parent
// decides. The null test keeps a top-level node from matching when the volumes root does not
// exist.
bool CInfoListCtrl::IsVolumeRow(const CTreeListNode& node) const {
    return node.GetParent() != nullptr && node.GetParent() == Root(kVolumesRoot) &&
           node.GetItem().GetCode() >= 1000;
}

// Writes the text to the node's record even when RowOf finds no row for it, and to the list's row
// only when there is one.
void CInfoListCtrl::SetValueText(CTreeListNode& node, const QString& text) {
    node.GetItem().SetText(1, text);
    const int row = RowOf(&node);
    if (row >= 0) {
        SetItemText(row, 1, text);
    }
}

void CInfoListCtrl::UpdateVolumeRows() {
    if (m_pDocument == nullptr) {
        return;
    }
    CTreeListNode* root = Root(kVolumesRoot);
    if (root == nullptr) {
        return;
    }
    // One snapshot serves the total and all rows, so the shares belong to the same moment as the
    // sum they are taken of.
    const auto volumes = m_pDocument->Model().ReadCycleSnapshot().volumes;
    double sum = 0;
    for (const double v : volumes) {
        sum += v;
    }
    // The model keeps cubic meters and the list shows liters, hence the factor 1000 here and in
    // the rows below.
    const double total = sum * 1000;
    SetValueText(*root, QString::fromStdString(FormatFixed(total, 2) + " liters"));
    for (int c = 0; c < kCompartmentCount; ++c) {
        if (CTreeListNode* row = VolumeRow(c)) {
            SetValueText(*row, VolumeText(volumes[static_cast<size_t>(c)] * 1000, total));
        }
    }
}

void CInfoListCtrl::UpdateIndexRows() {
    if (m_pDocument == nullptr) {
        return;
    }
    CTreeListNode* root = Root(kIndicesRoot);
    if (root == nullptr) {
        return;
    }
    const HemodynamicIndices indices = m_pDocument->Model().ReadCycleSnapshot().indices;
    // Walks the root and everything under it in tree order, whatever the depth, so new groups need
    // no change here.
    for (CTreeListNode* node = root; node != nullptr;) {
        const int code = node->GetItem().GetCode();
        if (code >= 1000) {
            // Reverses the packing of BuildInfoTree: 1304 - 1000 = 304, where 304 % 100 = 4 is the
            // kind and 304 / 100 = 3 the index.
            const double value = IndexValue(indices, (code - 1000) % 100, (code - 1000) / 100);
            SetValueText(*node, QString::fromStdString(FormatGeneral(value)));
        }
        CTreeListNode* next = NextInSubtree(root, node);
        // The walk ends on null and also when the same node comes back, which would otherwise loop
        // forever.
        node = next == node ? nullptr : next;
    }
}

// Volumes can be edited with a document whose thread is absent or stopped. CInfoBar enables
// "Refresh Volumes" under the same condition.
bool CInfoListCtrl::VolumesLocked() const {
    if (m_pDocument == nullptr) {
        return true;
    }
    const CQuorvanThread* thread = m_pDocument->Thread();
    return thread != nullptr && thread->IsRunning();
}

// Turns "0.2500 ... [5.00%]" into "0.2500", so that the editor opens on a number ParseDecimal can
// take. Text without the separator stays as it is.
void CInfoListCtrl::ShowBareVolume(int row) {
    const QString text = GetItemText(row, 1);
    const int cut = text.indexOf(QLatin1String(kShareSeparator));
    if (cut >= 0) {
        SetItemText(row, 1, text.left(cut));
    }
}

// While the volumes are locked, a click on any cell of this list ends here and does not reach the
// base class.
bool CInfoListCtrl::OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                                const TreeListHit& hit) {
    if (VolumesLocked()) {
        return false;
    }
    const CTreeListNode* node = GetNodeAt(hit.row);
    if (node != nullptr && hit.column == 1 && IsVolumeRow(*node)) {
        // Has to come before the base class handles the click, so that an editor it opens starts
        // from the shortened text.
        ShowBareVolume(hit.row);
    }
    return CTreeListCtrl::OnCellClick(modifiers, point, hit);
}

bool CInfoListCtrl::HandleEnterKey() {
    // Enter is held to the checks of a click.
    if (VolumesLocked()) {
        // Returning true counts the key as handled, so Enter opens nothing while the volumes are
        // locked.
        return true;
    }
    const int row = GetSelectedRow();
    const CTreeListNode* node = GetNodeAt(row);
    if (node != nullptr && GetFocusColumn() == 1 && IsVolumeRow(*node)) {
        ShowBareVolume(row);
        EditCellText(row, 1);
        return true;
    }
    return false;
}

// Takes over edits of volume values and leaves the others to the base class. Without a document or
// a text nothing is stored.
void CInfoListCtrl::OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) {
    if (m_pDocument == nullptr || !result.text) {
        return;
    }
    if (result.column != 1 || !IsVolumeRow(node)) {
        CTreeListCtrl::OnEndEdit(node, result);
        return;
    }
    // The simulation may have been started while the editor was open.
    if (!VolumesLocked()) {
        const int c = node.GetItem().GetCode() - 1000;
        const std::optional<double> liters = ParseDecimal(result.text->toStdString());
        if (!liters) {
            ShowNumberRefusal(this);
        } else {
            // Typed liters become the model's cubic meters: 0.25 is stored as 0.00025.
            const double x = *liters * 0.001;
            const double stored =
                m_pDocument->Model().ReadCycleSnapshot().volumes[static_cast<size_t>(c)];
            // A difference within 1e-15 is conversion round-off, so retyping the stored value does
            // not mark the document modified. The test is negated so that a stored NaN, which
            // fails every comparison, can still be replaced.
            if (!(std::fabs(x - stored) <= 1e-15)) {
                m_pDocument->Model().SetCycleStartVolume(c, x);
                MarkModified();
            }
        }
    }
    // Runs after a stored, refused or locked-out edit alike: it replaces the typed text with the
    // model's value and its share, and recomputes the other rows' shares.
    UpdateVolumeRows();
}
