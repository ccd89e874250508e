/*
 * A small form that takes a password and a choice between shift start and shift end, and hands
 * both to ShiftRegistration. The confirm button and the Enter key lead to the same RegisterShift.
 * A refusal keeps the form open for another try; other results emit ShiftChanged and close the
 * form, which also deletes it. A timer that runs as long as the form exists controls when the
 * message label is visible.
 */
#include "ui/operator/passw_window.h"

#include "util/twips.h"

#include <QKeyEvent>

namespace granary {

namespace {

// Lets the layout below be written in twips, 1440 to the inch; at 96 dpi, 240 twips come to 16
// pixels.
QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

frmPassw::frmPassw(Station& station, ShiftRegistration::FindUserPassword findUserPassword, QWidget* owner)
    : QWidget(owner, Qt::Tool)
    , logic_(station, std::move(findUserPassword))
    , lblPassw_(new QLabel(QStringLiteral("ПАРОЛЬ:"), this))
    , txtPassw_(new QLineEdit(this))
    , optPassw1_(new QRadioButton(QStringLiteral("НАЧАЛО СМЕНЫ"), this))
    , optPassw2_(new QRadioButton(QStringLiteral("КОНЕЦ СМЕНЫ"), this))
    , OKButton_(new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ"), this))
    , CancelButton_(new QPushButton(QStringLiteral("ОТМЕНА"), this))
    , lblPassw1_(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("РЕГИСТРАЦИЯ СМЕНЫ"));
    setFixedSize(TwipsToPixels(4800), TwipsToPixels(3000));
    lblPassw_->setGeometry(Twips(240, 240, 1200, 315));
    txtPassw_->setGeometry(Twips(1560, 240, 2880, 315));
    txtPassw_->setEchoMode(QLineEdit::Password);
    optPassw1_->setGeometry(Twips(240, 780, 2160, 315));
    optPassw2_->setGeometry(Twips(2520, 780, 2160, 315));
    OKButton_->setGeometry(Twips(240, 1920, 2040, 495));
    CancelButton_->setGeometry(Twips(2520, 1920, 2040, 495));
    lblPassw1_->setGeometry(Twips(240, 1320, 4320, 435));
    lblPassw1_->setAlignment(Qt::AlignCenter);
    QPalette red = lblPassw1_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblPassw1_->setPalette(red);
    // Starts hidden and without text; from here on only Timer1_Timer changes its visibility.
    lblPassw1_->hide();

    (logic_.Form_Load() ? optPassw2_ : optPassw1_)->setChecked(true);
    txtPassw_->installEventFilter(this);
    connect(OKButton_, &QPushButton::clicked, this, &frmPassw::RegisterShift);
    connect(CancelButton_, &QPushButton::clicked, this, &QWidget::close);
    Timer1_.setInterval(ShiftRegistration::BlinkIntervalMs);
    connect(&Timer1_, &QTimer::timeout, this, &frmPassw::Timer1_Timer);
    Timer1_.start();
}

void frmPassw::showEvent(QShowEvent* event)
{
    // Focus is set on each showing, so the password can be typed at once.
    txtPassw_->setFocus();
    QWidget::showEvent(event);
}

bool frmPassw::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the password box confirms; other keys only edit the text.
    if (watched == txtPassw_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main keyboard's key, Key_Enter the one on the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RegisterShift();
            // The key is consumed here. RegisterShift may have closed the form by now, but
            // delete-on-close defers the deletion to the event loop, so returning through this
            // object still works.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPassw::RegisterShift()
{
    // The radio buttons share a parent and exclude each other, and the constructor checks one of
    // them, so an unchecked optPassw1_ means the end of the shift.
    const ShiftRegistration::Result result = logic_.RegisterShift(txtPassw_->text(), optPassw1_->isChecked());
    if (result == ShiftRegistration::Result::Refused) {
        // Only the text is set; the label shows up when the timer next applies MessageVisible.
        lblPassw1_->setText(logic_.Message());
        txtPassw_->clear();
        return;
    }
    // Emitted before closing, so directly connected receivers run while the form still exists.
    Q_EMIT ShiftChanged();
    close();
}

void frmPassw::Timer1_Timer()
{
    // When the logic returns false, the label keeps its present visibility.
    if (logic_.Timer1_Timer())
        lblPassw1_->setVisible(logic_.MessageVisible());
}

}  // namespace granary
