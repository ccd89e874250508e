/*
 * Asks the operator a question whose text and buttons depend on a mode, and hands the answer to
 * the route commands. Form_Load takes a snapshot of the mode, the route number and its run, and
 * SendLoad turns mode and route into the label and the choice of visible buttons. The button
 * handlers use that snapshot, so Form_Load must run again before the window can answer another
 * question.
 */
#include "ui/operator/send_question_ui.h"

#include "exchange/truck_intake.h"
#include "plant/plant_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

frmSend::frmSend(PlantContext& plant, RouteCommandState& command, std::function<qint16()> mode,
    std::function<int()> curRouteNum, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , command_(command)
    , mode_(std::move(mode))
    , curRouteNum_(std::move(curRouteNum))
    , label1_(new QLabel(this))
    , cmdYes_(new QPushButton(QStringLiteral("ДА"), this))
    , cmdNo_(new QPushButton(QStringLiteral("НЕТ"), this))
    , cmdExit_(new QPushButton(QStringLiteral("ВЫХОД"), this))
{
    setObjectName(QStringLiteral("frmSend"));
    setWindowTitle(QStringLiteral("ВНИМАНИЕ"));
    setAttribute(Qt::WA_DeleteOnClose);
    label1_->setObjectName(QStringLiteral("Label1"));
    cmdYes_->setObjectName(QStringLiteral("cmdYES"));
    cmdNo_->setObjectName(QStringLiteral("cmdNO"));
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    label1_->setAlignment(Qt::AlignCenter);
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes_);
    buttons->addWidget(cmdNo_);
    buttons->addWidget(cmdExit_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
    layout->addLayout(buttons);

    // The answers are about the question shown, whatever route the toolbar
    // holds by the time a button is pressed.
    connect(cmdYes_, &QPushButton::clicked, this, [this] {
        // A false result from SendYes leaves the question open for another answer; the other two
        // buttons close the window in any case.
        if (SendYes(plant_, command_, askedMode_, askedRun_))
            close();
    });
    connect(cmdNo_, &QPushButton::clicked, this, [this] {
        SendNo(plant_, command_, askedMode_, askedRun_);
        close();
    });
    connect(cmdExit_, &QPushButton::clicked, this, [this] {
        SendExit(plant_, askedMode_);
        close();
    });
    Form_Load();
}

void frmSend::Form_Load()
{
    // An empty callback counts as mode 0, and on the next line as route 0.
    askedMode_ = mode_ ? mode_() : qint16(0);
    askedRoute_ = curRouteNum_ ? curRouteNum_() : 0;
    askedRun_ = RunOf(plant_, askedRoute_);
    SendForm form;
    SendLoad(plant_.intake, askedMode_, askedRoute_, form);
    label1_->setText(form.Label1);
    cmdYes_->setVisible(form.YesVisible);
    cmdNo_->setVisible(form.NoVisible);
    cmdExit_->setVisible(form.ExitVisible);
    // Comes last, since the size depends on the label text and on which buttons are visible.
    adjustSize();
}

}  // namespace granary
