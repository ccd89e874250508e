/*
 * Shows one humidifier's name and its linked regulators, and keeps the mimic's mark in step with
 * the list. Load may be called again on the same window: it takes off the old mark, resets the
 * state and refills the list. Each list row carries its equipment index, which lstURZ_Click reads
 * back to mark that regulator. chosen_ is the shared state: nonzero means a mark may still have to
 * be removed, by Load or by closeEvent.
 */
#include "ui/main/humidifier_tool_window.h"

#include "devices/device_collection.h"
#include "mimic/selection_marks.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace granary {

namespace {

constexpr int TwipsPerPixel = 15;
// The list as designed, and what the enabled list grows by (twips).
constexpr int DesignedListHeight = 1095;
// Twips are divided by 15 for pixels: the list is 1095 / 15 = 73 pixels high while disabled and
// (1095 + 900) / 15 = 133 once enabled.
constexpr int EnabledListGrowth = 900;

}  // namespace

frmHumidifierTool::frmHumidifierTool(PlantContext& plant, QWidget* parent)
    : GuardedPopup(parent, Qt::Window)
    , plant_(plant)
    , lblHeading_(new QLabel(
          QStringLiteral("Настройка режима работы 2 (для  получения данных о расходе зерна с компонентов УРЗ)"), this))
    , lblName_(new QLabel(this))
    , lblURZList_(new QLabel(QStringLiteral("Список подключенных компонентов УРЗ:"), this))
    , lstURZ_(new QListWidget(this))
    , cmdYes_(new QPushButton(QStringLiteral("Ок"), this))
{
    setObjectName(QStringLiteral("frmHumidifierTool"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Дополнительные свойства увлажнения"));
    lblHeading_->setObjectName(QStringLiteral("lblHeading"));
    lblHeading_->setWordWrap(true);
    lblName_->setObjectName(QStringLiteral("lblName"));
    lblName_->setFrameShape(QFrame::Panel);
    lblName_->setFrameShadow(QFrame::Sunken);
    lblURZList_->setObjectName(QStringLiteral("lblURZList"));
    lstURZ_->setObjectName(QStringLiteral("lstURZ"));
    lstURZ_->setFixedHeight(DesignedListHeight / TwipsPerPixel);
    cmdYes_->setObjectName(QStringLiteral("cmdYes"));
    // "Выбор УРЗ на схеме и добавление их в список" and "Очистить список"
    // carry no action, so the window leaves them out.
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblHeading_, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Наименование устройства увлажнения:"), this), 1, 0);
    grid->addWidget(lblName_, 1, 1);
    grid->addWidget(lblURZList_, 2, 0, 1, 2);
    grid->addWidget(lstURZ_, 3, 0, 1, 2);
    grid->addWidget(cmdYes_, 4, 1, Qt::AlignRight);
    SetURZListEnabled(false);
    connect(lstURZ_, &QListWidget::itemSelectionChanged, this, &frmHumidifierTool::lstURZ_Click);
    connect(cmdYes_, &QPushButton::clicked, this, &QWidget::close);
}

// An index outside the equipment table gives a blank name and an empty list, and so does a device
// without a collection as far as the list goes; the list is enabled either way.
void frmHumidifierTool::Load(int humidifier)
{
    // Filled anew: a regulator marked for the humidifier shown before goes unmarked.
    if (chosen_ != 0)
        HideSquare1(plant_, chosen_);
    chosen_ = 0;
    activated_ = false;
    humidifier_ = humidifier;
    // Clearing can change the selection, so signals are held back to keep lstURZ_Click out while
    // the rows go.
    lstURZ_->blockSignals(true);
    lstURZ_->clear();
    lstURZ_->blockSignals(false);
    const bool known = IsEquipIndex(plant_.tables, humidifier);
    lblName_->setText(known ? TrimPlanText(plant_.tables.Equip[static_cast<size_t>(humidifier)].Name) : QString());
    if (const std::vector<int>* regulators = known ? GetDeviceCollection(plant_.devices, humidifier) : nullptr) {
        for (int index : *regulators) {
            if (!IsEquipIndex(plant_.tables, index))
                continue;
            auto* item = new QListWidgetItem(TrimPlanText(plant_.tables.Equip[static_cast<size_t>(index)].Name));
            // The row number can't stand in for the equipment index, because invalid indexes are
            // skipped above.
            item->setData(Qt::UserRole, index);
            lstURZ_->addItem(item);
        }
    }
    SetURZListEnabled(true);
}

void frmHumidifierTool::SetURZListEnabled(bool on)
{
    lblURZList_->setEnabled(on);
    lstURZ_->setEnabled(on);
    lstURZ_->setFixedHeight((DesignedListHeight + (on ? EnabledListGrowth : 0)) / TwipsPerPixel);
}

// Runs on a change of selection, so moving with the arrow keys marks a regulator too. An emptied
// selection leaves chosen_ and the mark as they were.
void frmHumidifierTool::lstURZ_Click()
{
    const QList<QListWidgetItem*> selected = lstURZ_->selectedItems();
    if (selected.isEmpty())
        return;
    chosen_ = selected.front()->data(Qt::UserRole).toInt();
    GetEquipMimicControl(plant_, chosen_);
}

bool frmHumidifierTool::event(QEvent* event)
{
    // Only the first activation after a Load moves the focus to the list; later ones leave it
    // where the operator put it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
        activated_ = true;
        if (lstURZ_->isEnabled())
            lstURZ_->setFocus();
    }
    return GuardedPopup::event(event);
}

void frmHumidifierTool::keyPressEvent(QKeyEvent* event)
{
    // Shift+Esc is not taken here and goes on to the base class.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & Qt::ShiftModifier)) {
        close();
        return;
    }
    GuardedPopup::keyPressEvent(event);
}

void frmHumidifierTool::closeEvent(QCloseEvent* event)
{
    if (chosen_ != 0)
        HideSquare1(plant_, chosen_);
    // Zeroed so that a second close event doesn't try to remove the mark again.
    chosen_ = 0;
    GuardedPopup::closeEvent(event);
}

}  // namespace granary
