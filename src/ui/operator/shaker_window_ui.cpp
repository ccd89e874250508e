/*
 * Shows the shaker settings as a strip of boxes above an editable grid, and passes load, save and
 * controller commands on to the shaker functions. The records live in plant_.shakers:
 * LoadFromFile() fills them and the strip, and FillShakerGrid() copies them to the grid. Typed
 * text travels back through DialogValues() when the operator saves. The grid has no cell editor;
 * an event filter appends typed keys to the current cell, and a timer blinks a mark at its end.
 * That mark is real cell text, so code that reads a cell as a value must strip it.
 */
#include "ui/operator/shaker_window_ui.h"

#include "commands/shakers.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/process_start.h"
#include "util/vb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcShakerWindow, "granary.ui")

constexpr int GridColumns = 6;
// The grid starts below the strip, whose height is GridTop. At or below the two minimum sizes the
// grid keeps its former width or height.
constexpr int GridLeft = 2;
constexpr int GridTop = 30;
constexpr int MinWidthForGrid = 11;
constexpr int MinHeightForGrid = 50;
// One tick draws the mark and the next removes it, so a full blink takes one second.
constexpr int CaretMs = 500;
constexpr int StateRequestsAtOpening = 3;
const QString Caret = QStringLiteral("|");

// One caption for each of the GridColumns columns. FillShakerGrid() indexes this list by column,
// so the two must change together.
const QStringList Headers {
    QString(),
    QStringLiteral("Продолжит. импульса Тi "),
    QStringLiteral("Продолжит. паузы Тр"),
    QStringLiteral("Контроллер"),
    QStringLiteral("Плата"),
    QStringLiteral("Канал"),
};

// The "0" is set before any signal is connected, so it does not start Text1_Change(). The box and
// its label get their parent from the layout they are added to.
QLineEdit* StripBox(QHBoxLayout* strip, const QString& label, const char* name)
{
    auto* box = new QLineEdit(QStringLiteral("0"));
    box->setObjectName(QString::fromLatin1(name));
    box->setMaximumWidth(50);
    strip->addWidget(new QLabel(label));
    strip->addWidget(box);
    return box;
}

// Times are kept with a decimal point, whatever was typed.
void PointOnly(QLineEdit* box)
{
    QString text = box->text();
    if (text.contains(QLatin1Char(','))) {
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        // setText() emits textChanged and calls this function again; the second call finds no
        // comma and ends there.
        box->setText(text);
    }
}

}  // namespace

prop_Shaker::prop_Shaker(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , strip_(new QWidget)
    , grid_(new QTableWidget)
    , timer1_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("prop_Shaker"));
    setWindowTitle(QStringLiteral("Параметры встряхивателей"));
    // Kept in a replaceable function object, so the help command can be run without starting a
    // real process.
    startProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menuBar = new QMenuBar;
    QMenu* menu = menuBar->addMenu(QStringLiteral("Меню"));
    connect(menu->addAction(QStringLiteral("Загрузить из файла")), &QAction::triggered, this,
        [this] { Menu_load_from_file_Click(); });
    connect(menu->addAction(QStringLiteral("Сохранить изменения")), &QAction::triggered, this,
        [this] { Meny_save_file_Click(); });
    menuHelp_ = menu->addAction(QStringLiteral("Помощь"));
    connect(menuHelp_, &QAction::triggered, this, [this] { Menu_help_Click(); });
    layout->setMenuBar(menuBar);

    // The client area: the strip of boxes and buttons, the grid below it.
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("client"));
    layout->addWidget(client);
    strip_->setParent(client);
    grid_->setParent(client);
    // The client area has no layout of its own. The filter places the strip and the grid whenever
    // this widget is resized.
    client->installEventFilter(this);
    auto* strip = new QHBoxLayout(strip_);
    strip->setContentsMargins(2, 2, 2, 2);
    text1_ = StripBox(strip, QStringLiteral("К-во встряхивателей"), "Text1");
    txTi_ = StripBox(strip, QStringLiteral("Время импульса"), "txTi");
    txTp_ = StripBox(strip, QStringLiteral("Время паузы"), "txTp");
    txNContr_ = StripBox(strip, QStringLiteral("Контроллер"), "txNContr");
    strip->addStretch();
    const std::array<void (prop_Shaker::*)(), 4> commands { &prop_Shaker::Command1_Click, &prop_Shaker::Command2_Click,
        &prop_Shaker::Command3_Click, &prop_Shaker::Command4_Click };
    for (size_t k = 0; k < commands.size(); ++k) {
        auto* button = new QPushButton(QStringLiteral("Command%1").arg(k + 1));
        button->setObjectName(button->text());
        strip->addWidget(button);
        // The member pointer is captured by value because the commands array is gone once the
        // constructor ends.
        connect(button, &QPushButton::clicked, this, [this, command = commands[k]] { (this->*command)(); });
    }

    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->installEventFilter(this);
    // Moving to another cell takes the mark out of the one left behind; otherwise it would stay
    // there as text. A previous cell that no longer exists reads as empty, and nothing is written.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        RemoveCaret(prevRow_, prevCol_);
        prevRow_ = row;
        prevCol_ = column;
    });
    connect(text1_, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(txTi_, &QLineEdit::textChanged, this, [this] { PointOnly(txTi_); });
    connect(txTp_, &QLineEdit::textChanged, this, [this] { PointOnly(txTp_); });
    timer1_->setInterval(CaretMs);
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    resize(940, 360);
    // Comes after the connections, so setting the count box already runs Text1_Change(). The
    // records must be loaded before the grid is filled from them.
    LoadFromFile(0);
    FillShakerGrid(0);
    // The controller's state answer is not waited for.
    for (int k = 0; k < StateRequestsAtOpening; ++k)
        RequestShakerState(plant_);
    timer1_->start();
}

// With keepCount 0 the count box is set from the loaded count. If that changes its text,
// Text1_Change() runs inside setText() and loads the records again with 1.
void prop_Shaker::LoadFromFile(int keepCount)
{
    LoadShakeConfig(plant_.shakers, plant_.programFolder, keepCount);
    if (keepCount == 0)
        text1_->setText(QString::number(plant_.shakers.ShakerCount));
    // Fetched only after the count box is set, since that may have reloaded the records. The strip
    // shows the values of shaker 1, the first one used.
    const ShakerRecord& first = plant_.shakers.Shakers[1];
    txNContr_->setText(QString::number(first.Controller));
    txTi_->setText(FormatNumber(first.ImpulseTime));
    txTp_->setText(FormatNumber(first.PauseTime));
}

// Runs at each edit of the count box, also when code sets it. A refused count gives a message and
// leaves the stored count and the grid as they were.
void prop_Shaker::Text1_Change()
{
    const std::optional<qint32> count = ShakerCountOf(text1_->text());
    if (!count) {
        plant_.dialogs.MsgBox(ShakerCountTooLarge, DialogButtons::Ok, DialogIcon::None, QString());
        return;
    }
    plant_.shakers.ShakerCount = *count;
    // One row more than the count, for the headers: 12 shakers need 13 rows. It is done here
    // because FillShakerGrid(1) leaves the number of rows alone.
    grid_->setRowCount(*count + 1);
    LoadShakeConfig(plant_.shakers, plant_.programFolder, 1);
    FillShakerGrid(1);
}

// keepRows 1 keeps the present number of rows; other values size the grid to the count plus the
// header row. The column count is set first, because SetCellText() ignores cells outside the grid.
void prop_Shaker::FillShakerGrid(int keepRows)
{
    grid_->setColumnCount(GridColumns);
    const int count = plant_.shakers.ShakerCount;
    if (keepRows != 1)
        grid_->setRowCount(std::max(count, 0) + 1);
    if (grid_->rowCount() >= 1)
        for (int c = 0; c < GridColumns; ++c)
            SetCellText(0, c, Headers[c]);
    // Shaker i goes to row i, since row 0 holds the headers. The second limit matters when the
    // rows were kept and are fewer than the count.
    for (int i = 1; i <= count && i < grid_->rowCount(); ++i) {
        const ShakerRecord& shaker = plant_.shakers.Shakers[static_cast<size_t>(i)];
        SetCellText(i, 0, QString::number(i));
        SetCellText(i, 1, FormatNumber(shaker.ImpulseTime));
        SetCellText(i, 2, FormatNumber(shaker.PauseTime));
        SetCellText(i, 3, QString::number(shaker.Controller));
        SetCellText(i, 4, QString::number(shaker.Card));
        SetCellText(i, 5, QString::number(shaker.Channel));
    }
    // Row 0 and column 0 are fixed: headers and numbers, not selectable.
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (QTableWidgetItem* item = grid_->item(r, c); item && (r == 0 || c == 0)) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
            }
    // Gives typing and the blinking mark a cell to work in when none is current or the header row
    // is.
    if (grid_->rowCount() > 1 && grid_->currentRow() < 1)
        grid_->setCurrentCell(1, 1);
}

QString prop_Shaker::CellText(int row, int column) const
{
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text() : QString();
}

// Positions outside the grid are ignored. An existing item is reused, which keeps the flags and
// background set for the fixed cells.
void prop_Shaker::SetCellText(int row, int column, const QString& text)
{
    if (row < 0 || column < 0 || row >= grid_->rowCount() || column >= grid_->columnCount())
        return;
    if (QTableWidgetItem* item = grid_->item(row, column))
        item->setText(text);
    else
        grid_->setItem(row, column, new QTableWidgetItem(text));
}

// Removes the mark wherever it stands, not just at the end, because text may have been typed
// behind it: "12|5" becomes "125".
void prop_Shaker::RemoveCaret(int row, int column)
{
    QString text = CellText(row, column);
    if (text.contains(Caret))
        SetCellText(row, column, text.remove(Caret));
}

void prop_Shaker::GridKeyPress(const QString& text, bool backspace)
{
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (row < 0 || column < 0)
        return;
    QString cell = CellText(row, column);
    if (backspace) {
        // The mark goes first, or chop() would take it instead of the last digit: "12|" becomes
        // "12" and then "1".
        cell.remove(Caret);
        cell.chop(1);
    } else {
        cell += text;
    }
    SetCellText(row, column, cell);
}

void prop_Shaker::Timer1_Timer()
{
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (row < 0 || column < 0)
        return;
    // caretOn_ tells what this tick has to do: 1 draws the mark, anything else removes it.
    if (caretOn_ == 1) {
        SetCellText(row, column, CellText(row, column) + Caret);
        caretOn_ = 0;
    } else {
        RemoveCaret(row, column);
        caretOn_ = 1;
    }
}

void prop_Shaker::Command1_Click()
{
    // Gets only plant_, so times typed in the window reach it only by way of saving.
    SendShakerTimes(plant_);
}

void prop_Shaker::Command2_Click()
{
    SendShakerChannels(plant_);
}

void prop_Shaker::Command3_Click()
{
    RequestShakerState(plant_);
}

void prop_Shaker::Command4_Click()
{
    ShakersOn(plant_);
}

void prop_Shaker::Menu_load_from_file_Click()
{
    LoadFromFile(0);
    FillShakerGrid(0);
}

// Collects what is to be saved. The controller and both times come from the strip; each grid row
// adds its number, card and channel from columns 0, 4 and 5. With a count of 3 and 4 rows, rows 1
// to 3 are taken.
ShakerDialogValues prop_Shaker::DialogValues() const
{
    ShakerDialogValues values;
    values.Controller = txNContr_->text();
    values.ImpulseTime = txTi_->text();
    values.PauseTime = txTp_->text();
    values.Count = plant_.shakers.ShakerCount;
    for (int i = 1; i <= values.Count && i < grid_->rowCount(); ++i) {
        // The blinking mark is not part of a number.
        const auto cell = [&](int column) { return CellText(i, column).remove(Caret); };
        values.Rows.push_back({ cell(0), cell(4), cell(5) });
    }
    return values;
}

void prop_Shaker::Meny_save_file_Click()
{
    if (!SaveShakeFile(plant_, DialogValues()))
        plant_.dialogs.MsgBox(QStringLiteral("Файл не записан: %1").arg(ShakeFilePath(plant_.programFolder)));
    // Reloads whether or not the write succeeded, so the strip and the grid again show the loaded
    // records.
    LoadFromFile(0);
    FillShakerGrid(0);
}

void prop_Shaker::Menu_help_Click()
{
    // Made absolute so that the path does not depend on the editor's working folder.
    const QString help = QFileInfo(JoinPath(JoinPath(plant_.programFolder, QStringLiteral("DATA")),
                                       QStringLiteral("HELP_Shaker.txt")))
                             .absoluteFilePath();
    const QString program = TextEditorProgram(plant_.programFolder);
    if (!startProgram || !startProgram(program, { help }))
        qCWarning(lcShakerWindow).noquote() << QStringLiteral("%1 could not be started to show %2").arg(program, help);
}

// Serves two widgets: key presses in the grid and resizes of the client area. Keys used for typing
// end here with true, so the grid does not also use them for its own search by typed text.
bool prop_Shaker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            GridKeyPress({}, true);
            return true;
        }
        if (!key->text().isEmpty()) {
            GridKeyPress(key->text(), false);
            return true;
        }
        return false;  // arrows and the like move between cells
    }
    if (watched != grid_ && watched == grid_->parentWidget() && event->type() == QEvent::Resize) {
        const QSize client = grid_->parentWidget()->size();
        strip_->setGeometry(0, 0, client.width(), GridTop);
        // Starts from the present geometry, so a side that is too small to change keeps its value.
        // A client 940 wide gives a grid of 936, with 2 free on either side.
        QRect area = grid_->geometry();
        area.moveTo(GridLeft, GridTop);
        if (client.width() > MinWidthForGrid)
            area.setWidth(client.width() - 2 * GridLeft);
        if (client.height() > MinHeightForGrid)
            area.setHeight(client.height() - GridTop);
        grid_->setGeometry(area);
    }
    return QWidget::eventFilter(watched, event);
}

void prop_Shaker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Goes on only when this window has just lost activation; becoming active ends here.
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    // Another window of the station took over; another program, or a message
    // of this window, does not close it.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && !qobject_cast<QDialog*>(active))
        close();
}

}  // namespace granary
