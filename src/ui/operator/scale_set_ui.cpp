/*
 * Lets the operator enter the mass limits of a bunker and the blast time. frmScaleSet is a thin
 * layer over ScaleSetLogic: clicks are handed to logic_, and Refresh copies its view back into the
 * widgets, with refreshing_ set so that the spinners don't write into the text boxes meanwhile.
 * The set button passes the row 2 text and the row 3 spinner value to the logic and closes the
 * window if they were stored. frmBlast has no such logic object and calls LoadBlastWindow and
 * SetTimeOfBlast directly.
 */
#include "ui/operator/scale_set_ui.h"

#include "controls/window_helpers.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

namespace granary {

namespace {

// A spinner whose text box is the row's own line edit: the spinner's arrows
// write the box, the box is read when the values are set.
QSpinBox* RowSpinner(QWidget* parent, const QString& name)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setMaximumWidth(60);
    return spin;
}

}  // namespace

frmScaleSet::frmScaleSet(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , txtMinMass2_(new QLineEdit(this))
    , txtMinMass3_(new QLineEdit(this))
    , upDown2_(RowSpinner(this, QStringLiteral("UpDown1_2")))
    , upDown3_(RowSpinner(this, QStringLiteral("UpDown1_3")))
    , chkMass_(new QCheckBox(QStringLiteral("завершать загрузку по набору массы"), this))
    , txtDiscrett_(new QLineEdit(QStringLiteral("1"), this))
    , txtDebugMass_(new QLineEdit(this))
    , cmdDebugMass_(new QPushButton(QStringLiteral("ТЕКУЩАЯ МАССА"), this))
    , commSet_(new QPushButton(QStringLiteral("УСТАНОВИТЬ ЗНАЧЕНИЯ"), this))
{
    setObjectName(QStringLiteral("frmScaleSet"));
    setWindowTitle(QStringLiteral("ВВОД ПАРАМЕТРОВ БУНКЕРОВ"));
    setAttribute(Qt::WA_DeleteOnClose);
    txtMinMass2_->setObjectName(QStringLiteral("txtMinMass_2"));
    txtMinMass3_->setObjectName(QStringLiteral("txtMinMass_3"));
    chkMass_->setObjectName(QStringLiteral("chkMass"));
    txtDiscrett_->setObjectName(QStringLiteral("txtDiscrett"));
    txtDebugMass_->setObjectName(QStringLiteral("txtDebugMass"));
    cmdDebugMass_->setObjectName(QStringLiteral("cmdDebugMass"));
    commSet_->setObjectName(QStringLiteral("commSet"));

    auto* grid = new QGridLayout(this);
    // Row 3, the greatest permitted mass, stands above row 2, the mass at which loading ends.
    grid->addWidget(new QLabel(QStringLiteral("максимально допустимая масса  в бункере"), this), 0, 0, 1, 3);
    grid->addWidget(txtMinMass3_, 1, 0);
    grid->addWidget(upDown3_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("кг"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("масса,при которой завершается загрузка"), this), 2, 0, 1, 3);
    grid->addWidget(txtMinMass2_, 3, 0);
    grid->addWidget(upDown2_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("кг"), this), 3, 2);
    grid->addWidget(chkMass_, 4, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("дискретность установки задания, кг"), this), 5, 0, 1, 2);
    grid->addWidget(txtDiscrett_, 5, 2);
    grid->addWidget(txtDebugMass_, 6, 0);
    grid->addWidget(cmdDebugMass_, 6, 1, 1, 2);
    grid->addWidget(commSet_, 7, 0, 1, 3);

    for (auto [spin, box] : { std::pair { upDown2_, txtMinMass2_ }, std::pair { upDown3_, txtMinMass3_ } }) {
        // The lambda captures this plain copy, because a structured binding can't be captured
        // before C++20.
        QLineEdit* text = box;
        connect(spin, &QSpinBox::valueChanged, this, [this, text](int value) {
            if (!refreshing_)
                text->setText(QString::number(value));
        });
    }
    // A maximum typed into its box is what the spinner holds when the values are set.
    connect(txtMinMass3_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // Text that is no whole number, or lies outside the spinner's range, leaves the spinner at
        // its earlier value. With a range of 0 to 500, typing 450 moves it to 450, while 900 is
        // passed over.
        if (ok && value >= upDown3_->minimum() && value <= upDown3_->maximum()) {
            // Without the block, valueChanged would write the number back into the box being typed
            // in, so 007 would turn into 7 under the operator's hands.
            const QSignalBlocker block(upDown3_);
            upDown3_->setValue(value);
        }
    });
    connect(chkMass_, &QCheckBox::clicked, this, [this](bool ticked) { logic_.chkMass_Click(ticked); });
    connect(cmdDebugMass_, &QPushButton::clicked, this, [this] {
        logic_.cmdDebugMass_Click(txtDebugMass_->text());
        // Just this box is rewritten from the view, so limits typed but not yet set stay as they
        // are.
        txtDebugMass_->setText(logic_.View().txtDebugMass);
    });
    connect(commSet_, &QPushButton::clicked, this, &frmScaleSet::commSet_Click);
    logic_.Load();
    Refresh();
}

void frmScaleSet::Refresh()
{
    const ScaleSetView& v = logic_.View();
    refreshing_ = true;
    cmdDebugMass_->setVisible(v.DebugVisible);
    txtDebugMass_->setVisible(v.DebugVisible);
    txtDebugMass_->setText(v.txtDebugMass);
    for (auto [row, spin, box] : { std::tuple { &v.Row2, upDown2_, txtMinMass2_ }, std::tuple { &v.Row3, upDown3_, txtMinMass3_ } }) {
        // The range has to come before the value, because setValue clamps to the range in force:
        // with an old range of 0 to 100, a new value of 300 would end as 100. The std::max keeps
        // the upper bound from falling below the lower one, so Min 10 with Max 5 gives 10 to 10.
        spin->setRange(row->Min, std::max(row->Min, row->Max));
        spin->setSingleStep(row->Step);
        spin->setValue(row->Value);
        box->setText(row->Text);
        spin->setVisible(row->Visible);
        box->setVisible(row->Visible);
    }
    chkMass_->setChecked(v.chkMass);
    txtDiscrett_->setText(v.txtDiscrett);
    refreshing_ = false;
}

void frmScaleSet::commSet_Click()
{
    // Refresh follows even when nothing was stored, so the widgets show the logic's view again and
    // the window stays open.
    const bool stored = logic_.commSet_Click(txtMinMass2_->text(), upDown3_->value());
    Refresh();
    if (stored)
        close();
}

frmBlast::frmBlast(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , upDown1_(new QSpinBox(this))
    , comSet_(new QPushButton(QStringLiteral("УСТАНОВИТЬ"), this))
{
    setObjectName(QStringLiteral("frmBlast"));
    setWindowTitle(QStringLiteral("ПРОДУВКА"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Losing the focus closes the window; nothing is saved by it.
    CloseWhenDeactivatedWhileShown(this);
    upDown1_->setObjectName(QStringLiteral("UpDown1"));
    comSet_->setObjectName(QStringLiteral("comSet"));
    upDown1_->setRange(BlastSpinner::Min, BlastSpinner::Max);
    upDown1_->setSingleStep(BlastSpinner::Step);
    upDown1_->setValue(BlastSpinner::Min);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ВРЕМЯ ПРОДУВКИ,С"), this));
    layout->addWidget(upDown1_);
    layout->addWidget(comSet_);
    connect(comSet_, &QPushButton::clicked, this, &frmBlast::comSet_Click);
    // The minimum set above is the value handed to LoadBlastWindow; setValue clamps the result to
    // the spinner's range.
    upDown1_->setValue(LoadBlastWindow(plant_, upDown1_->value()));
}

void frmBlast::comSet_Click()
{
    SetTimeOfBlast(plant_, upDown1_->value());
}

}  // namespace granary
