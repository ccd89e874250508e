/*
 * Builds three list windows over the plant's data and turns clicks and keys on their rows back
 * into actions on that data. The alarm window works on the live journal, so clearing or deleting
 * there changes the plant's own list. The repair window shows a snapshot taken when its button is
 * pressed, and the route window one taken in its constructor. A row number is the link back to the
 * data behind it, so the rows must stay in the order of that data. The windows delete themselves
 * on closing, so a plain pointer to one must not be kept past that point.
 */
#include "ui/operator/list_windows_ui.h"

#include "controls/window_helpers.h"

#include "controls/input_widgets.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "util/text_trim.h"
#include "util/twips.h"

#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace granary {

namespace {

// Gaps of the alarm window's layout, twips.
constexpr int AlarmGapTwips = 60;
// Added to the widest text when the window is widened, so the longest message does not end right
// at the edge.
constexpr int AlarmWidenTwips = 180;

}  // namespace

// The steps depend on each other: the button gets its size and visibility first, LayOut reads
// both, and FillAlarmList then measures against the list width LayOut has set.
frmAlarmArch::frmAlarmArch(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , lstAlarm_(new QListWidget(this))
    , comClear_(new QPushButton(QStringLiteral("ОЧИСТИТЬ СПИСОК АВАРИЙ"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("СПИСОК ПОСЛЕДНИХ АВАРИЙ"));
    // The window lives only while it is the active one.
    CloseWhenDeactivated(this);
    comClear_->adjustSize();
    comClear_->setVisible(!plant.settings.ShortLogFile_ResetDisable);
    resize(480, 260);
    lstAlarm_->installEventFilter(this);
    // The journal and the shown rows are emptied together, because a deletion later relies on the
    // row number being the same in both.
    connect(comClear_, &QPushButton::clicked, this, [this] {
        plant_.journal.RecentAlarms.clear();
        lstAlarm_->clear();
    });
    // A hidden window gets its resize event only when shown: the list is laid
    // out here, so the widening below measures against its real width.
    LayOut();
    FillAlarmList();
}

// Refills the rows in journal order and widens the window if a message does not fit; it does not
// make the window narrower. With 15 twips to a pixel, a list of 480 pixels is 7200 twips; a
// message of 7800 twips gives (7800 + 180) / 15 = 532 pixels as the new width.
void frmAlarmArch::FillAlarmList()
{
    lstAlarm_->clear();
    const QStringList& recent = plant_.journal.RecentAlarms;
    if (recent.isEmpty())
        return;
    const int listWidthTwips = lstAlarm_->width() * TwipsPerPixel;
    float widest = float(listWidthTwips);
    for (const QString& entry : recent) {
        lstAlarm_->addItem(entry);
        widest = std::max(widest, MeasureTextWidth(entry, lstAlarm_->font()));
    }
    if (widest > float(listWidthTwips)) {
        // The window's outer width less its inner width is the frame, which
        // Qt adds around the inner size it is given: the inner width becomes
        // the text's width and the margin.
        resize(int((widest + AlarmWidenTwips) / TwipsPerPixel), height());
    }
}

// The row number and the text are both passed on to find the journal entry, so the text has to be
// read while the item still exists. With no row selected currentRow is -1 and nothing happens.
void frmAlarmArch::DeleteSelectedLine()
{
    const int line = lstAlarm_->currentRow();
    if (line < 0)
        return;
    QListWidgetItem* item = lstAlarm_->item(line);
    DeleteShownAlarm(plant_.journal.RecentAlarms, line, item->text());
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lstAlarm_->takeItem(line);
}

void frmAlarmArch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void frmAlarmArch::LayOut()
{
    const int gap = AlarmGapTwips / TwipsPerPixel;
    // isVisibleTo tells whether the button would show once the window does; isVisible would be
    // false during the constructor's call. Without the button the list takes the full height.
    const int buttonHeight = comClear_->isVisibleTo(this) ? comClear_->height() : 0;
    const int buttonTop = height() - gap - comClear_->height();
    comClear_->move((width() - comClear_->width()) / 2, buttonTop);
    lstAlarm_->setGeometry(0, 0, width(), buttonHeight > 0 ? buttonTop - gap : height());
}

bool frmAlarmArch::eventFilter(QObject* watched, QEvent* event)
{
    // The list has the focus and receives the key itself, so Delete is caught here before it gets
    // there. Other keys go on to the list.
    if (watched == lstAlarm_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedLine();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

frmListOfRepairs::frmListOfRepairs(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , ListOfEquipm_(new QListWidget(this))
    , ListOfSensors_(new QListWidget(this))
    , comDone_(new QPushButton(QStringLiteral("создать списки"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("СПИСКИ ОБОРУДОВАНИЯ В РЕМОНТЕ"));
    auto* equip = new QVBoxLayout;
    equip->addWidget(new QLabel(QStringLiteral("ОБОРУДОВАНИЕ, НАХОДЯЩЕЕСЯ В РЕМОНТЕ"), this));
    equip->addWidget(ListOfEquipm_);
    auto* sensors = new QVBoxLayout;
    sensors->addWidget(new QLabel(QStringLiteral("ДАТЧИКИ, НАХОДЯЩИЕСЯ В РЕМОНТЕ"), this));
    sensors->addWidget(ListOfSensors_);
    auto* lists = new QHBoxLayout;
    lists->addLayout(equip);
    lists->addLayout(sensors);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(comDone_, 0, Qt::AlignHCenter);
    resize(640, 360);
    connect(comDone_, &QPushButton::clicked, this, [this] { comDone_Click(); });
    connect(ListOfEquipm_, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { Select(lists_.equipIndices, ListOfEquipm_->row(item)); });
    connect(ListOfSensors_, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { Select(lists_.sensorIndices, ListOfSensors_->row(item)); });
}

// The index lists and the rows are renewed in one go, since Select looks a clicked row up in
// lists_ by its number. Until the first press both lists are empty.
void frmListOfRepairs::comDone_Click()
{
    lists_ = BuildRepairLists(plant_.tables);
    ListOfEquipm_->clear();
    ListOfSensors_->clear();
    for (const QString& line : lists_.equipLines)
        ListOfEquipm_->addItem(TrimPlanText(line));
    ListOfSensors_->addItems(lists_.sensorLines);
}

void frmListOfRepairs::Select(const std::vector<qint16>& indices, int line)
{
    // The negative test comes before the conversion to size_t, which would turn -1 into a huge
    // number. A click also does nothing while no SelectEquipment is installed.
    if (line < 0 || size_t(line) >= indices.size() || !SelectEquipment)
        return;
    SelectEquipment(indices[size_t(line)]);
}

// A dialog-type window, so that the window manager keeps it above the main
// window it belongs to.
frmDebugRoute::frmDebugRoute(PlantContext& plant, int debugRouteIndex, QWidget* parent)
    : QWidget(parent, Qt::Dialog)
    , entries_(RouteEquipmentList(plant.tables, debugRouteIndex))
    , lstRoute_(new QListWidget(this))
    , ListView1_(new QTreeWidget(this))
    , Label1_(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form1"));
    ListView1_->setRootIsDecorated(false);
    ListView1_->setHeaderLabels({ QStringLiteral("событие"), QStringLiteral("время"), QStringLiteral("маршрут"),
        QStringLiteral("культура"), QString() });
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lstRoute_, 1);
    layout->addWidget(ListView1_, 2);
    resize(640, 360);
    Label1_->hide();
    // Row n shows entries_[n], so Entries can be read by row number.
    for (const RouteEquipmentEntry& entry : entries_)
        lstRoute_->addItem(TrimPlanText(entry.name));
}

}  // namespace granary
