/*
 * Covers the primary screen with the splash texts, then puts the start-condition questions from a
 * timer tick. The constructor only builds the widgets and sets the timer's interval; Form_Load has
 * to follow, since it places and fills them and starts the timer. The tick passes the folder, the
 * dialogs and the program end on to AskStartConditions. The last two are held by reference, so
 * they must outlive the window.
 */
#include "ui/main/splash_window.h"

#include "startup/start_conditions.h"
#include "util/twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace granary {

QString SplashVersionText()
{
    const QString version = QStringLiteral(GRANARY_VERSION);
    const QStringList parts = version.split(QLatin1Char('.'));
    auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QStringLiteral("0"); };
    return QStringLiteral("ВЕРСИЯ ") + part(0) + QLatin1Char('.') + part(1) + QLatin1Char('.') + part(2);
}

frmSplash1::frmSplash1(QString programFolder, DialogService& dialogs, ProgramEnd& programEnd, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , programFolder_(std::move(programFolder))
    , dialogs_(dialogs)
    , programEnd_(programEnd)
    , Frame1_(new QWidget(this))
    , lblCompanyProduct_(new QLabel(QStringLiteral("Granary"), Frame1_))
    , lblFaktoryName_(new QLineEdit(Frame1_))
    , lblProductName_(new QLabel(QStringLiteral("СИСТЕМА УПРАВЛЕНИЯ ЭЛЕВАТОРОМ"), Frame1_))
    , lblVersion_(new QLabel(Frame1_))
{
    setWindowTitle(QStringLiteral("Form2"));
    lblFaktoryName_->setReadOnly(true);
    lblFaktoryName_->setFrame(false);
    QFont big = lblProductName_->font();
    big.setPointSize(20);
    big.setBold(true);
    lblProductName_->setFont(big);
    lblFaktoryName_->setFont(big);
    timStartDialog_.setInterval(StartDialogDelayMs);
    connect(&timStartDialog_, &QTimer::timeout, this, [this] { timStartDialog_Timer(); });
}

void frmSplash1::Form_Load(const QString& title, const QString& siteName)
{
    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    setGeometry(screen);
    Frame1_->setGeometry(0, 0, screen.width(), screen.height());

    // Placed about the screen centre, as the window was laid out in twips.
    const int cx = screen.width() / 2;
    const int cy = screen.height() / 2;
    auto place = [&](QWidget* w, int dxTwips, int dyTwips) {
        w->move(cx + TwipsToPixels(dxTwips), cy + TwipsToPixels(dyTwips));
        w->adjustSize();
    };
    place(lblCompanyProduct_, -6500, -3000);
    place(lblFaktoryName_, -3000, -2000);
    place(lblProductName_, -3000, -1000);
    place(lblVersion_, -3000, 0);

    // place() sized the widgets by their earlier texts, so each is sized again once its text is
    // set.
    lblFaktoryName_->setText(siteName);
    // A line edit's size hint does not follow its text; the minimum width makes the room for a
    // long name.
    lblFaktoryName_->setMinimumWidth(TwipsToPixels(9000));
    lblFaktoryName_->adjustSize();
    lblProductName_->setText(title);
    lblProductName_->adjustSize();
    lblVersion_->setText(SplashVersionText());
    lblVersion_->adjustSize();
    timStartDialog_.start();
}

bool frmSplash1::timStartDialog_Timer()
{
    // Stopped first: the questions are modal, and the timer must not fire
    // again while one of them is open.
    timStartDialog_.stop();
    if (asked_)
        return true;
    // Set before asking, so a call that arrives while a question is open returns true without
    // asking twice.
    asked_ = true;
    return AskStartConditions(programFolder_, dialogs_, programEnd_);
}

}  // namespace granary
