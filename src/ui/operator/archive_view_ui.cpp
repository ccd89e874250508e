/*
 * Lists one day of a text archive in a tree of plain rows, with a result line below. Gaining
 * activation sets the date box to the plant clock's day and loads it; a date picked by the
 * operator loads through the same method. The loader's result then decides whether the list is
 * emptied, left alone or refilled. The second window class adds no behaviour: it passes another
 * archive kind, caption and column set to the shared constructor.
 */
#include "ui/operator/archive_view_ui.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "util/clock.h"

#include <QEvent>
#include <algorithm>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace granary {

frmArch::frmArch(PlantContext& plant, QWidget* parent)
    : frmArch(plant, TextArchiveKind::RouteEvents, QStringLiteral("ПРОСМОТР ДАННЫХ ПО МАРШРУТАМ"),
          { QStringLiteral("событие"), QStringLiteral("время"), QStringLiteral("маршрут"), QStringLiteral("культура"),
              QString() },
          parent)
{
}

frmArch::frmArch(PlantContext& plant, TextArchiveKind kind, const QString& caption, const QStringList& columns,
    QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , kind_(kind)
    , DTPicker1_(new QDateEdit(this))
    , ListView1_(new QTreeWidget(this))
    , Label1_(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    DTPicker1_->setCalendarPopup(true);
    DTPicker1_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ListView1_->setRootIsDecorated(false);
    // The number of captions also sets the number of columns, so each caller passes one for every
    // value of a row, even a blank one.
    ListView1_->setHeaderLabels(columns);
    ListView1_->setFont(QFont(QStringLiteral("Courier New")));
    ListView1_->header()->setSectionResizeMode(QHeaderView::Interactive);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DTPicker1_, 0, Qt::AlignLeft);
    layout->addWidget(ListView1_, 1);
    layout->addWidget(Label1_);
    resize(760, 420);
    connect(DTPicker1_, &QDateEdit::dateChanged, this, [this] { LoadRouteArchive(); });
}

void frmArch::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This event comes on losing activation as well as on gaining it, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmArch::Form_Activate()
{
    {
        // Unblocked, a changed date would emit dateChanged and load the archive a second time,
        // ahead of the call below.
        const QSignalBlocker quiet(DTPicker1_);
        DTPicker1_->setDate(plant_.clock.Now().date());
    }
    LoadRouteArchive();
}

void frmArch::LoadRouteArchive()
{
    // The member of the same name hides the free function, so the namespace must be spelled out.
    const ArchiveListing listing = granary::LoadRouteArchive(plant_.settings.ArchivePath, kind_, DTPicker1_->date());
    if (listing.result == DayArchiveRead::Missing) {
        Label1_->setText(DataFileMissingText);
        ListView1_->clear();
        return;
    }
    // A day whose count says nothing was written keeps what the list showed.
    if (listing.result == DayArchiveRead::Empty)
        return;
    ListView1_->clear();
    int position = 0;
    for (const ArchiveViewRow& row : listing.rows)
        AddArchiveItem(++position, row);
    // Each column as wide as its longest text, so no event is cut short.
    for (int column = 0; column < ListView1_->columnCount(); ++column)
        ListView1_->resizeColumnToContents(column);
    Label1_->setText(DataFoundText);
}

void frmArch::AddArchiveItem(int position, const ArchiveViewRow& values)
{
    auto* item = new QTreeWidgetItem;
    for (int column = 0; column < int(values.size()); ++column)
        item->setText(column, values[size_t(column)]);
    // Position 1 becomes index 0; position 7 in a list of 3 becomes 3, which appends.
    const int at = std::clamp(position - 1, 0, ListView1_->topLevelItemCount());
    ListView1_->insertTopLevelItem(at, item);
}

frmArchSensor::frmArchSensor(PlantContext& plant, QWidget* parent)
    : frmArch(plant, TextArchiveKind::SensorRepairs, QStringLiteral("Form1"),
          { QStringLiteral("операция с датчиком"), QStringLiteral("дата время"), QStringLiteral("устройство"),
              QStringLiteral("датчик"), QStringLiteral("индекс") },
          parent)
{
}

}  // namespace granary
