/*
 * Lists one day's equipment events under optional filters and lets the operator edit the set of
 * devices to show. Open loads the controls from the plant's shared history state, then activation
 * runs Form_Activate, which sets the day and rebuilds the list through ShowStatusHistory. Filter
 * controls write their choice to that state without reloading; a new day, the search button or an
 * activation reloads. The device list edits the same state directly and, on closing, calls back
 * the history window that was minimised for it. Form_Load has to come before the first activation,
 * because it sets the day and flags the reload reads.
 */
#include "ui/operator/arch_status_ui.h"

#include "alarms/process_records.h"
#include "controls/window_helpers.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/clock.h"
#include "util/text_trim.h"

#include <QCloseEvent>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace granary {

namespace {

// Each caption names what the next click does, not the present state: while access is open, the
// button offers to close it.
const QString AccessOpenCaption = QStringLiteral("ОТКРыть расширенный доступ");
const QString AccessCloseCaption = QStringLiteral("ЗАКРыть расширенный доступ");
const QString LogDBOnCaption = QStringLiteral("ВКЛючить запись в базу данных лога");
const QString LogDBOffCaption = QStringLiteral("ВЫКЛючить запись в базу данных лога");

}  // namespace

// The element index is held by reference, so the caller's variable must outlive the window, and a
// reload uses the latest pick.
frmArchStatus::frmArchStatus(PlantContext& plant, const qint16& curEquipIndex, PasswordPrompt& prompt, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , state_(plant.historyView)
    , curEquipIndex_(curEquipIndex)
    , prompt_(prompt)
    , DTPicker1_(new QDateEdit(this))
    , ListView1_(new QTreeWidget(this))
    , Label1_(new QLabel(this))
    , labResource_(new QLabel(this))
    , chkTimeFilter_(new QCheckBox(QStringLiteral("ВКЛЮЧИТЬ ФИЛЬТР ПО ВРЕМЕНИ"), this))
    , TimPickBeg_(new QTimeEdit(this))
    , TimPickEnd_(new QTimeEdit(this))
    , chkSwOffFilter_(new QCheckBox(QStringLiteral("ТОЛЬКО ВЫКЛЮЧЕНИЯ"), this))
    , chkFilterEquip_(new QCheckBox(QStringLiteral("ВКЛЮЧИТЬ ФИЛЬТР \"УСТРОЙСТВА\""), this))
    , comFiltre_(new QPushButton(QStringLiteral("НАСТРОИТЬ ФИЛЬТР \"УСТРОЙСТВА\""), this))
    , comSearch_(new QPushButton(QStringLiteral("ВЫПОЛНИТЬ ПОИСК"), this))
    , cmdAccess_(new QPushButton(AccessOpenCaption, this))
    , cmdLogDB_(new QPushButton(LogDBOnCaption, this))
{
    // Closing destroys the window, so a later opening builds a new object with loaded_ false and
    // runs Form_Load again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ИСТОРИЯ СОСТОЯНИЙ"));
    DTPicker1_->setCalendarPopup(true);
    DTPicker1_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The pickers show hours and minutes; the seconds they hold still count.
    TimPickBeg_->setDisplayFormat(QStringLiteral("HH:mm"));
    TimPickEnd_->setDisplayFormat(QStringLiteral("HH:mm"));
    TimPickBeg_->setEnabled(false);
    TimPickEnd_->setEnabled(false);
    ListView1_->setRootIsDecorated(false);
    ListView1_->setHeaderLabels(
        { QStringLiteral("устройство"), QStringLiteral("событие"), QStringLiteral("время"), QStringLiteral("инд") });
    // The header emits sectionClicked only for clickable sections; the sort connection below
    // depends on it.
    ListView1_->header()->setSectionsClickable(true);
    ListView1_->setColumnWidth(0, 200);
    ListView1_->setColumnWidth(1, 300);
    ListView1_->setColumnWidth(2, 150);

    auto* times = new QHBoxLayout;
    times->addWidget(chkTimeFilter_);
    times->addWidget(new QLabel(QStringLiteral("C"), this));  // a Latin C, as on the original window
    times->addWidget(TimPickBeg_);
    times->addWidget(new QLabel(QStringLiteral("ПО"), this));
    times->addWidget(TimPickEnd_);
    times->addStretch(1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(chkSwOffFilter_);
    filters->addWidget(chkFilterEquip_);
    filters->addWidget(comFiltre_);
    filters->addStretch(1);
    filters->addWidget(comSearch_);
    auto* frame1 = new QGroupBox(this);
    auto* frameLayout = new QHBoxLayout(frame1);
    frameLayout->addWidget(cmdAccess_);
    frameLayout->addWidget(cmdLogDB_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DTPicker1_, 0, Qt::AlignLeft);
    layout->addLayout(times);
    layout->addLayout(filters);
    layout->addWidget(ListView1_, 1);
    layout->addWidget(Label1_);
    layout->addWidget(labResource_);
    layout->addWidget(frame1);
    resize(820, 520);

    // ShownDate has to follow the picker, because Form_Activate sets the picker back from it.
    connect(DTPicker1_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        ShownDate = day;
        ShowStatusHistory();
    });
    connect(comSearch_, &QPushButton::clicked, this, [this] { ShowStatusHistory(); });
    connect(chkTimeFilter_, &QCheckBox::toggled, this, [this](bool ticked) { chkTimeFilter_Click(ticked); });
    // The start may not pass the end. With an end of 10:00, a start of 10:30 is set back to 10:00;
    // that emits the signal again, and the inner call passes the check and stores 10:00. The outer
    // call returns so that 10:30 is not written over it.
    connect(TimPickBeg_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (time > TimPickEnd_->time()) {
            TimPickBeg_->setTime(TimPickEnd_->time());
            return;
        }
        state_.HistoryTimeFrom = time;
    });
    connect(TimPickEnd_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (time < TimPickBeg_->time()) {
            TimPickEnd_->setTime(TimPickBeg_->time());
            return;
        }
        state_.HistoryTimeTo = time;
    });
    connect(chkSwOffFilter_, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!Loading)
            state_.HistoryOffOnly = ticked;
    });
    // The query reads FilterEquipActive; the shared flag remembers the choice for later openings.
    connect(chkFilterEquip_, &QCheckBox::toggled, this, [this](bool ticked) {
        if (Loading)
            return;
        state_.HistoryFilterEquipOn = ticked;
        FilterEquipActive = ticked;
    });
    connect(comFiltre_, &QPushButton::clicked, this, [this] { comFiltre_Click(); });
    connect(cmdAccess_, &QPushButton::clicked, this, [this] { cmdAccess_Click(); });
    connect(cmdLogDB_, &QPushButton::clicked, this, [this] { cmdLogDB_Click(); });
    // Cells compare as text, so "10" sorts before "9". Automatic sorting stays off, so a reload
    // returns to the listing's own order.
    connect(ListView1_->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { ListView1_->sortItems(column, Qt::AscendingOrder); });
}

// The device list has no Qt parent, so it must be deleted here. The QPointer reads null if the
// list has already deleted itself on closing.
frmArchStatus::~frmArchStatus()
{
    if (filters_)
        delete filters_.data();
}

void frmArchStatus::Open(bool fromMenu)
{
    ArchStatusFromMenu = fromMenu;
    if (!loaded_)
        Form_Load();
    // Read before ShowWindow, which may itself activate the window; read later, it could cause a
    // second reload.
    const bool wasActive = isActiveWindow();
    ShowWindow(this);
    // Showing an open, active window brings no activation of its own.
    if (wasActive)
        Form_Activate();
}

void frmArchStatus::Form_Load()
{
    loaded_ = true;
    Loading = true;
    ShowAccessState();
    ShowLogDBState(plant_.settings.devicesCommon.LogDBOn);
    if (state_.HistoryTimeFilterOn) {
        // Both pickers are muted while the stored range goes in. Otherwise a stored start of 08:00
        // would meet an end still at 00:00, be pulled back to 00:00 and overwrite the stored
        // value.
        const QSignalBlocker quietBeg(TimPickBeg_);
        const QSignalBlocker quietEnd(TimPickEnd_);
        TimPickBeg_->setTime(state_.HistoryTimeFrom);
        TimPickEnd_->setTime(state_.HistoryTimeTo);
        // This runs chkTimeFilter_Click, which enables the pickers and, as Loading is set, stops
        // before replacing the restored range.
        chkTimeFilter_->setChecked(true);
    }
    if (state_.HistoryOffOnly)
        chkSwOffFilter_->setChecked(true);
    // An opening from the menu turns the device filter off for this window only; the stored choice
    // is left for other openings.
    if (ArchStatusFromMenu) {
        FilterEquipActive = false;
        chkFilterEquip_->setEnabled(false);
    } else {
        chkFilterEquip_->setEnabled(true);
        chkFilterEquip_->setChecked(state_.HistoryFilterEquipOn);
        // The box's handler returns early during loading, so the flag is set here directly.
        FilterEquipActive = state_.HistoryFilterEquipOn;
    }
    ShownDate = plant_.clock.Now().date();
    Loading = false;
}

void frmArchStatus::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Losing activation sends the same event, hence the isActiveWindow test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && loaded_)
        Form_Activate();
}

void frmArchStatus::Form_Activate()
{
    if (ArchStatusFromMenu) {
        const std::vector<RunHoursRecord>& hours = plant_.tables.RunHours;
        if (curEquipIndex_ >= 0 && size_t(curEquipIndex_) < hours.size())
            labResource_->setText(OnTimeLine(hours[size_t(curEquipIndex_)]));
    }
    {
        // Unmuted, a changed date would load the list once here and again below.
        const QSignalBlocker quiet(DTPicker1_);
        DTPicker1_->setDate(ShownDate);
    }
    ShowStatusHistory();
}

void frmArchStatus::ShowStatusHistory()
{
    HistoryQuery query;
    query.day = DTPicker1_->date();
    query.timeFilter = state_.HistoryTimeFilterOn;
    query.from = TimPickBeg_->time();
    query.to = TimPickEnd_->time();
    query.equipFilter = FilterEquipActive;
    if (FilterEquipActive)
        query.filterIndices = state_.HistoryFilterList;
    query.fromMenu = ArchStatusFromMenu;
    query.curEquipIndex = curEquipIndex_;
    query.offOnly = state_.HistoryOffOnly;
    const HistoryListing listing = LoadStatusHistory(plant_, query);
    // An Empty result returns before the clear, so the earlier rows and result line stay on show.
    if (listing.result == DayArchiveRead::Empty)
        return;
    ListView1_->clear();
    int position = 0;
    for (const HistoryRow& row : listing.rows)
        AddHistoryRow(++position, row);
    // Each column as wide as its longest text, so no event is cut short, and
    // never narrower than the window was designed with.
    const int designWidths[] = { 200, 300, 150, 0 };
    // Fitting to contents can shrink a column, so the floor comes after it: 120 in column 0 goes
    // back to 200, while 340 in column 1 stays.
    for (int column = 0; column < ListView1_->columnCount(); ++column) {
        ListView1_->resizeColumnToContents(column);
        if (column < 4 && ListView1_->columnWidth(column) < designWidths[column])
            ListView1_->setColumnWidth(column, designWidths[column]);
    }
    Label1_->setText(HistoryResultText(listing));
}

void frmArchStatus::AddHistoryRow(int position, const HistoryRow& row)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, Trim(row.name));
    item->setText(1, Trim(row.text));
    item->setText(2, Trim(row.time));
    item->setText(3, Trim(row.index));
    // Positions count from 1 and are clamped to the list: position 1 goes to row 0, and position 9
    // with three rows present is appended as row 3.
    ListView1_->insertTopLevelItem(std::clamp(position - 1, 0, ListView1_->topLevelItemCount()), item);
}

void frmArchStatus::chkTimeFilter_Click(bool ticked)
{
    TimPickBeg_->setEnabled(ticked);
    TimPickEnd_->setEnabled(ticked);
    state_.HistoryTimeFilterOn = ticked;
    if (!ticked || Loading)
        return;
    const QTime now = plant_.clock.Now().time();
    {
        const QSignalBlocker quietBeg(TimPickBeg_);
        const QSignalBlocker quietEnd(TimPickEnd_);
        TimPickBeg_->setTime(QTime(0, 0));
        // Milliseconds are dropped: ticking at 14:25:37.480 gives the range 00:00:00 to 14:25:37.
        TimPickEnd_->setTime(QTime(now.hour(), now.minute(), now.second()));
    }
    // The muted pickers did not run their handlers, so the range is stored here.
    state_.HistoryTimeFrom = TimPickBeg_->time();
    state_.HistoryTimeTo = TimPickEnd_->time();
}

void frmArchStatus::ShowAccessState()
{
    cmdAccess_->setText(state_.ExtendedAccess ? AccessCloseCaption : AccessOpenCaption);
    cmdLogDB_->setEnabled(state_.ExtendedAccess);
}

void frmArchStatus::ShowLogDBState(bool on)
{
    cmdLogDB_->setText(on ? LogDBOffCaption : LogDBOnCaption);
}

void frmArchStatus::cmdAccess_Click()
{
    // Closing access needs no password; a refused password leaves it closed.
    if (state_.ExtendedAccess) {
        state_.ExtendedAccess = false;
    } else if (ConfirmByPassword(
                   *this, prompt_, plant_.settings.devicesCommon.ChiefPassword, &plant_.dialogs, plant_.settings.ProjectName)) {
        state_.ExtendedAccess = true;
    }
    ShowAccessState();
}

void frmArchStatus::cmdLogDB_Click()
{
    // The switch checks the access itself; the greyed button is only a hint.
    if (SwitchLogDB(plant_))
        ShowLogDBState(plant_.processLog.LogDBActive);
}

void frmArchStatus::comFiltre_Click()
{
    ShowSingle(filters_, [this] { return new frmArchStatus_Filters(plant_, curEquipIndex_, *this); });
    showMinimized();
}

void frmArchStatus::RestoreFromFilters()
{
    // The direct call reloads the list with the edited devices even if showNormal brings no
    // activation event.
    showNormal();
    Form_Activate();
}

void frmArchStatus::SetTopmost(bool on)
{
    // The window stays above the others whatever the guard asks afterwards.
    if (on)
        SetFormTopmost(this);
}

void frmArchStatus::PostActivate()
{
    // The qualified name reaches the free function; unqualified, the lookup would stop at this
    // member.
    granary::PostActivate(this);
}

void frmArchStatus::closeEvent(QCloseEvent* event)
{
    PasswordConfirmed = false;
    // Closing the list calls RestoreFromFilters, so this window is restored and reloaded once more
    // before its own close completes.
    if (filters_)
        filters_->close();
    QWidget::closeEvent(event);
}

frmArchStatus_Filters::frmArchStatus_Filters(PlantContext& plant, const qint16& curEquipIndex, frmArchStatus& owner)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , state_(plant.historyView)
    , curEquipIndex_(curEquipIndex)
    , owner_(&owner)
    , lstEquipFiltr_(new QListWidget(this))
    , comAddEquip_(new QPushButton(QStringLiteral("ДОБАВИТЬ УСТРОЙСТВО В ФИЛЬТР"), this))
    , comDelEquip_(new QPushButton(QStringLiteral("ИСКЛЮЧИТЬ ОТМЕЧЕННЫЕ УСТРОЙСТВА ИЗ ФИЛЬТРА"), this))
    , comDelAll_(new QPushButton(QStringLiteral("УДАЛИТЬ ВСЕ УСТРОЙСТВА ИЗ ФИЛЬТРА"), this))
    , comApply_(new QPushButton(QStringLiteral("ПРИМЕНИТЬ"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("СПИСОК УСТРОЙСТВ ДЛЯ ПРОСМОТРА"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstEquipFiltr_, 1);
    layout->addWidget(comAddEquip_);
    layout->addWidget(comDelEquip_);
    layout->addWidget(comDelAll_);
    layout->addWidget(comApply_);
    resize(420, 400);
    // Line k of the widget stands for entry k of HistoryFilterList; removal relies on this, so
    // both must change together.
    for (qint16 index : state_.HistoryFilterList)
        AddLine(index);

    connect(comAddEquip_, &QPushButton::clicked, this, [this] {
        if (AddHistoryFilterEquip(state_, curEquipIndex_))
            AddLine(curEquipIndex_);
    });
    // Rows are collected from the bottom up, so removing one does not shift those still to go:
    // with rows 1 and 3 ticked, 3 goes first and 1 keeps its number. takeItem hands over
    // ownership, hence the delete.
    connect(comDelEquip_, &QPushButton::clicked, this, [this] {
        std::vector<int> ticked;
        for (int k = lstEquipFiltr_->count() - 1; k >= 0; --k)
            if (lstEquipFiltr_->item(k)->checkState() == Qt::Checked)
                ticked.push_back(k);
        RemoveHistoryFilterEntries(state_, ticked);
        for (int k : ticked)
            delete lstEquipFiltr_->takeItem(k);
    });
    connect(comDelAll_, &QPushButton::clicked, this, [this] {
        lstEquipFiltr_->clear();
        state_.HistoryFilterList.clear();
    });
    // Edits take effect in the shared state at once; this button only closes the window, as its
    // frame does.
    connect(comApply_, &QPushButton::clicked, this, [this] { close(); });
}

void frmArchStatus_Filters::AddLine(qint16 index)
{
    const std::vector<EquipRecord>& equip = plant_.tables.Equip;
    // An index outside the table still gets a line, with an empty name, which keeps the lines in
    // step with the entries.
    const QString name = index >= 0 && size_t(index) < equip.size() ? TrimPlanText(equip[size_t(index)].Name) : QString();
    auto* item = new QListWidgetItem(name, lstEquipFiltr_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws no check box until a check state is set, even on a checkable item.
    item->setCheckState(Qt::Unchecked);
}

void frmArchStatus_Filters::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The QPointer is null once the history window is gone, and then there is nothing to restore.
    if (owner_)
        owner_->RestoreFromFilters();
}

}  // namespace granary
