/*
 * Lets the operator switch the watch on one device's input humidity on or off and set the change
 * it allows. The constructor builds the form and fills it from the logic's Load; both confirming
 * buttons then lead to Apply, which hands the entries back to the logic and closes the window when
 * they are taken. The object deletes itself on closing, so it has to be created with new and not
 * used afterwards.
 */
#include "ui/operator/in_hum_change_ui.h"

#include "util/text_trim.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace granary {

frmInHumChange::frmInHumChange(HumidityWatch& device, DialogService& dialogs, const QString& name, QWidget* parent)
    : GuardedPopup(parent, Qt::Window)
    , logic_(device)
    , dialogs_(dialogs)
    , optOn_(new QRadioButton(QStringLiteral("Включить")))
    , optOff_(new QRadioButton(QStringLiteral("Выключить")))
    , txtChangeLimit_(new QLineEdit)
    , cmdOk_(new QPushButton(QStringLiteral("Принять")))
    , cmdWrite_(new QPushButton(QStringLiteral("Записать")))
    , cmdCancel_(new QPushButton(QStringLiteral("Отмена")))
{
    setObjectName(QStringLiteral("frmInHumChange"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Изменение входной влажности '") + TrimPlanText(name) + QStringLiteral("'"));
    optOn_->setObjectName(QStringLiteral("optOn"));
    optOff_->setObjectName(QStringLiteral("optOff"));
    txtChangeLimit_->setObjectName(QStringLiteral("txtChangeLimit"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdWrite_->setObjectName(QStringLiteral("cmdWrite"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));

    auto* frame1 = new QGroupBox(QStringLiteral("Слежение за изменением входной влажности:"), this);
    auto* options = new QHBoxLayout(frame1);
    options->addWidget(optOn_);
    options->addWidget(optOff_);
    auto* frame2 = new QGroupBox(QStringLiteral("Допустимое изменение входной влажности, +-%"), this);
    auto* limit = new QHBoxLayout(frame2);
    limit->addWidget(txtChangeLimit_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdWrite_);
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame1);
    layout->addWidget(frame2);
    layout->addLayout(buttons);

    const InHumChangeView view = logic_.Load();
    txtChangeLimit_->setText(view.txtChangeLimit);
    optOn_->setChecked(view.optOn);
    // Set explicitly, because unchecking the first option alone would leave neither of the pair
    // selected.
    optOff_->setChecked(!view.optOn);
    // The two buttons differ only in the write flag passed on to the logic.
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Apply(false); });
    connect(cmdWrite_, &QPushButton::clicked, this, [this] { Apply(true); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QWidget::close);
    txtChangeLimit_->setFocus();
}

void frmInHumChange::Apply(bool write)
{
    QString text = txtChangeLimit_->text();
    const bool done = logic_.Apply(dialogs_, *this, optOn_->isChecked(), text, write);
    // The logic works on a local copy of the text, and whatever it leaves there is shown again,
    // also when the window stays open.
    txtChangeLimit_->setText(text);
    if (done)
        close();
}

}  // namespace granary
