/*
 * Shows one element's live status in a grid of labels. The constructor lays out the fixed labels
 * and a hidden row for each sensor slot, fills them once through StatusDet and then lets a timer
 * repeat that call. Each pass takes a fresh EquipStatus and copies it into the labels, so the
 * window keeps no state of its own beyond what the labels show.
 */
#include "ui/operator/status_window_ui.h"

#include "commands/equip_status.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb_color.h"

#include <QGridLayout>

namespace granary {

namespace {

constexpr int RefreshMs = 2000;

// Without auto-fill a label lets its parent's background through, and the palette's Window colour
// would not be seen.
void Paint(QLabel* label, const StatusText& text)
{
    label->setText(text.Text);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToQColor(text.BackColor));
    label->setPalette(palette);
}

}  // namespace

// A dialog-type window: the window manager keeps only a dialog above the
// window it belongs to (a plain window with an owner is left to fall behind
// the full-screen mimic at its next click).
frmStatusShow::frmStatusShow(PlantContext& plant, const qint16& curEquipIndex, QWidget* parent)
    : QWidget(parent, Qt::Dialog)
    , plant_(plant)
    , curEquipIndex_(curEquipIndex)
    , labSwOnOff_(new QLabel(this))
    , labDeblock_(new QLabel(this))
    , labBell_(new QLabel(this))
    , labNumSens_(new QLabel(QStringLiteral("ДАТЧИКИ"), this))
    , timerDet_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    layout->addWidget(labSwOnOff_, 0, 0, 1, 3);
    layout->addWidget(labDeblock_, 1, 0, 1, 3);
    layout->addWidget(labBell_, 2, 0, 1, 3);
    layout->addWidget(labNumSens_, 3, 0, 1, 3);
    // Slot k takes grid row 4 + k, below the four fixed lines: slot 0 is on row 4, with name,
    // value and repair mark in columns 0, 1 and 2. Hidden labels take no room in the layout.
    for (int k = 0; k < SensorSlots; ++k) {
        labName_[size_t(k)] = new QLabel(this);
        labStat_[size_t(k)] = new QLabel(this);
        labRepair_[size_t(k)] = new QLabel(this);
        for (int c = 0; QLabel* label : { labName_[size_t(k)], labStat_[size_t(k)], labRepair_[size_t(k)] }) {
            label->hide();
            layout->addWidget(label, 4 + k, c++);
        }
    }
    if (IsEquipIndex(plant.tables, curEquipIndex))
        setWindowTitle(plant.tables.Equip[size_t(curEquipIndex)].Name);
    // Filled once directly, since the first timeout comes only after RefreshMs.
    StatusDet();
    connect(timerDet_, &QTimer::timeout, this, [this] { StatusDet(); });
    timerDet_->start(RefreshMs);
}

void frmStatusShow::StatusDet()
{
    // The index is a reference to the caller's variable, so it is checked at every pass; while it
    // is out of range the labels keep their last contents.
    if (!IsEquipIndex(plant_.tables, curEquipIndex_))
        return;
    // The namespace is spelled out because the bare name would find this member function, which
    // takes no arguments.
    const EquipStatus status = granary::StatusDet(plant_, curEquipIndex_);
    labBell_->setText(status.Bell);
    Paint(labDeblock_, status.Deblock);
    if (status.State)
        Paint(labSwOnOff_, *status.State);
    // Rows once shown stay shown while the window lives.
    for (size_t k = 0; k < status.Rows.size(); ++k) {
        // An empty optional marks a slot with nothing to show; the row number k is also the label
        // index, so the rows must not outnumber SensorSlots.
        const std::optional<EquipStatusRow>& row = status.Rows[k];
        if (!row)
            continue;
        labName_[k]->setText(row->Name);
        labName_[k]->show();
        labStat_[k]->show();
        if (row->Value)
            Paint(labStat_[k], *row->Value);
        if (row->Repair) {
            labRepair_[k]->setText(StatusInRepairText);
            labRepair_[k]->show();
        }
    }
    if (status.SensorCount)
        labNumSens_->setText(*status.SensorCount);
}

}  // namespace granary
