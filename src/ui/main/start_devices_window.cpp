#include "ui/main/start_devices_window.h"

#include "devices/start_devices.h"
#include "ui/main/general_window.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QEvent>
#include <QFont>
#include <QScrollBar>
#include <QVBoxLayout>

namespace granary {

namespace {

QFont DeviceLabelFont()
{
    QFont font(QStringLiteral("Arial Cyr"));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

}  // namespace

StartDevicesWindow::StartDevicesWindow(frmStartDevices& host, QWidget& mainWindow)
    : QWidget(&mainWindow, Qt::Window)
    , host_(host)
    , mainWindow_(mainWindow)
    , txtLog_(new QPlainTextEdit(this))
    , chkTrace_(new QCheckBox(QStringLiteral("Показывать новое значение"), this))
    , cmdSendTestStart_(new QPushButton(QStringLiteral("Тестовая посылка \"СТАРТ"), this))
    , cmdSendTestStop_(new QPushButton(QStringLiteral("Тестовая посылка \"СТОП"), this))
{
    setObjectName(QStringLiteral("frmStartDevices"));
    setWindowTitle(QStringLiteral("frmStartDevices"));
    txtLog_->setObjectName(QStringLiteral("txtLog"));
    txtLog_->setReadOnly(true);
    txtLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    chkTrace_->setChecked(host.chkTrace);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtLog_);
    layout->addWidget(chkTrace_);
    layout->addWidget(cmdSendTestStart_);
    layout->addWidget(cmdSendTestStop_);
    hide();

    connect(chkTrace_, &QCheckBox::toggled, this, [this](bool on) { host_.chkTrace = on; });
    connect(cmdSendTestStart_, &QPushButton::clicked, this, [this] { host_.cmdSendTestStart_Click(); });
    connect(cmdSendTestStop_, &QPushButton::clicked, this, [this] { host_.cmdSendTestStop_Click(); });
    connect(&host, &frmStartDevices::TextChanged, this, &StartDevicesWindow::ShowLog);
    connect(&host, &frmStartDevices::IndicatorChanged, this, &StartDevicesWindow::PaintIndicator);
    connect(&host, &frmStartDevices::LoadedChanged, this, &StartDevicesWindow::Loaded);
    mainWindow.installEventFilter(this);
    Loaded();
}

void StartDevicesWindow::Loaded()
{
    if (host_.DevicesHostLoaded && !lblExchange_) {
        // 680 twips above the bottom of the window, 40 from its left edge,
        // with the size of the link label "обмен" of the controllers.
        lblExchange_ = new QLabel(&mainWindow_);
        lblExchange_->setObjectName(QStringLiteral("lblExchange"));
        lblExchange_->setFont(DeviceLabelFont());
        lblExchange_->setAlignment(Qt::AlignCenter);
        lblExchange_->setAutoFillBackground(true);
    }
    // The settings load makes the button, whether the host loads or not.
    if (host_.Settings.MillingBlendFlag && !cmdMillingBlend_) {
        cmdMillingBlend_ = new QPushButton(QStringLiteral("Задание помольной партии"), &mainWindow_);
        cmdMillingBlend_->setObjectName(QStringLiteral("cmdMillingBlend"));
        cmdMillingBlend_->setFont(DeviceLabelFont());
        cmdMillingBlend_->setFocusPolicy(Qt::NoFocus);
        connect(cmdMillingBlend_, &QPushButton::clicked, this, [this] { host_.cmdMillingBlend_Click(); });
        cmdMillingBlend_->show();
        cmdMillingBlend_->raise();
    }
    Place();
    PaintIndicator();
    ShowLog();
}

void StartDevicesWindow::Place()
{
    // 680 twips above the bottom edge, 40 from the left, the size of the
    // controllers' link label.
    const int height = mainWindow_.height();
    if (lblExchange_) {
        lblExchange_->setGeometry(TwipsToPixels(40), height - TwipsToPixels(680), TwipsToPixels(600), TwipsToPixels(255));
        lblExchange_->raise();
    }
    if (!cmdMillingBlend_)
        return;
    // One label height and 70 twips above the first route status label, its
    // left 3100 twips left of the clock label's place on the mimic. The
    // status area follows the window, so the button follows the status area.
    auto* row = mainWindow_.findChild<QLabel*>(QStringLiteral("lblRouteStat_1"));
    auto* clock = mainWindow_.findChild<QLabel*>(QStringLiteral("lblTime"));
    QWidget* mimic = clock ? clock->parentWidget() : nullptr;
    QWidget* mimicHost = mimic ? mimic->parentWidget() : nullptr;
    int left = mainWindow_.width() - TwipsToPixels(3100 + 1500);
    int top = height - TwipsToPixels(680 + 400 + 70);
    if (row && mimicHost) {
        if (watchedArea_ != row->parentWidget()) {
            watchedArea_ = row->parentWidget();
            watchedArea_->installEventFilter(this);
        }
        top = row->mapTo(&mainWindow_, QPoint(0, 0)).y() - row->height() - TwipsToPixels(70);
        // The mimic's own origin, not where scrolling has moved it, and the
        // clock label's place before the scroll buttons moved it.
        auto* general = qobject_cast<frmGeneral1*>(&mainWindow_);
        const int shifted = general ? TwipsToPixels(general->ScrollShift().Placed.x()) : 0;
        left = mimicHost->mapTo(&mainWindow_, QPoint(0, 0)).x() + clock->x() - shifted - TwipsToPixels(3100);
    }
    cmdMillingBlend_->setGeometry(left, top, TwipsToPixels(3000), TwipsToPixels(400));
    cmdMillingBlend_->raise();
}

bool StartDevicesWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &mainWindow_ && type == QEvent::Show)
        Loaded();  // the settings are read by the time the window shows
    else if ((watched == &mainWindow_ || watched == watchedArea_) && (type == QEvent::Resize || type == QEvent::Move))
        Place();
    return QWidget::eventFilter(watched, event);
}

void StartDevicesWindow::PaintIndicator()
{
    if (!lblExchange_)
        return;
    const ExchangeIndicator& shown = host_.lblExchange;
    lblExchange_->setText(shown.Caption);
    QPalette palette = lblExchange_->palette();
    palette.setColor(QPalette::Window, ToQColor(shown.BackColor));
    palette.setColor(QPalette::WindowText, ToQColor(shown.ForeColor));
    lblExchange_->setPalette(palette);
    lblExchange_->setVisible(shown.Visible);
    if (shown.Visible)
        lblExchange_->raise();
}

void StartDevicesWindow::ShowLog()
{
    // The text box keeps its lines with LF only.
    QString text = host_.txtLog();
    text.remove(QLatin1Char('\r'));
    if (txtLog_->toPlainText() == text)
        return;
    txtLog_->setPlainText(text);
    if (host_.chkTrace)
        txtLog_->verticalScrollBar()->setValue(txtLog_->verticalScrollBar()->maximum());
}

}  // namespace granary
