/*
 * Shows the loss of the PLC link and takes a typed value for OPC. ErrorPLCConnect does not watch
 * the link itself: it installs two callbacks in PlcLinkLost, which then decides when the window
 * appears and goes. Form2 is a fixed notice with no logic. Form1 passes the typed text to an
 * OpcValueEntry and changes its own widgets according to the result.
 */
#include "ui/main/plc_link_windows.h"

#include "fieldbus/opc_value_entry.h"
#include "fieldbus/plc_link_lost.h"
#include "util/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace granary {

namespace {

// The icon comes from the parent's style, so it follows the platform's look. 64 by 64 is an upper
// limit: an icon without that size may give a smaller pixmap.
QLabel* WarningPicture(QWidget* parent)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64));
    return image;
}

QLabel* BigLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1"));
    QFont font = label->font();
    font.setPointSize(24);
    label->setFont(font);
    return label;
}

}  // namespace

// `logic` has one slot for each callback, so a second window on the same object would take over
// from the first. `logic` must outlive the window, because the destructor writes to it.
ErrorPLCConnect::ErrorPLCConnect(PlcLinkLost& logic, QWidget* parent)
    : QDialog(parent)
    , logic_(logic)
{
    setWindowTitle(QStringLiteral("ERROR PLC"));
    // Modal for the operator, but shown without a loop of its own: the links
    // and the cycle go on while it is open.
    setWindowModality(Qt::ApplicationModal);
    image1_ = WarningPicture(this);
    label1_ = BigLabel(QString(), this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(image1_);
    layout->addWidget(label1_);
    logic_.show = [this](const QString& label) {
        label1_->setText(label);
        show();
        raise();
    };
    // hide() sends no close event, so closeEvent cannot refuse it, whatever IsOpen returns at that
    // moment.
    logic_.close = [this] { hide(); };
}

ErrorPLCConnect::~ErrorPLCConnect()
{
    // Both callbacks capture this window; left in place, the next link loss would call into a
    // destroyed object.
    logic_.show = nullptr;
    logic_.close = nullptr;
}

void ErrorPLCConnect::closeEvent(QCloseEvent* event)
{
    // The window goes when the link is back, not before.
    if (logic_.IsOpen())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

Form2::Form2(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ERROR PLC"));
    label1_ = BigLabel(QStringLiteral("Утеряна связь с PLC!"), this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(WarningPicture(this));
    layout->addWidget(label1_);
}

// Both arguments are functions and are called at each press of OK, so the press uses the element
// and entry valid then, not those from when the window was built. Either may be empty.
Form1::Form1(std::function<OpcValueEntry()> entry, std::function<QString()> suffix, QWidget* parent)
    : QDialog(parent)
    , entry_(std::move(entry))
    , suffix_(std::move(suffix))
{
    setWindowTitle(QStringLiteral("Input Data"));
    auto* label = new QLabel(QStringLiteral("Введите значение:"), this);
    textInput_ = new QLineEdit(this);
    textInput_->setObjectName(QStringLiteral("TextInput"));
    yes_ = new QPushButton(QStringLiteral("OK"), this);
    yes_->setObjectName(QStringLiteral("Yes"));
    no_ = new QPushButton(QStringLiteral("Отмена"), this);
    no_->setObjectName(QStringLiteral("No"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(yes_);
    buttons->addWidget(no_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(textInput_);
    layout->addLayout(buttons);
    connect(yes_, &QPushButton::clicked, this, &Form1::Yes_Click);
    connect(no_, &QPushButton::clicked, this, &QDialog::close);
}

void Form1::Yes_Click()
{
    const OpcValueEntry entry = entry_ ? entry_() : OpcValueEntry {};
    // A missing suffix function counts as an empty suffix. Only a refused value clears the field;
    // after a written one, or when nothing was done, the text stays and the window remains open.
    switch (entry.Ok(suffix_ ? suffix_() : QString(), textInput_->text())) {
    case OpcValueEntryResult::NewButton: {
        auto* button = new QPushButton(QStringLiteral("Нажми на меня!!!!"), this);
        button->setObjectName(QStringLiteral("NewButton"));
        // The button is outside the layout, so it needs its own geometry. A child added to a
        // window already on screen stays hidden until show(), and raise() puts it above the
        // widgets it overlaps.
        button->setGeometry(0, 0, TwipsToPixels(1000), TwipsToPixels(1000));
        button->show();
        button->raise();
        newButton_ = button;
        break;
    }
    case OpcValueEntryResult::Refused:
        textInput_->clear();
        break;
    case OpcValueEntryResult::Written:
    case OpcValueEntryResult::Nothing:
        break;
    }
}

}  // namespace granary
