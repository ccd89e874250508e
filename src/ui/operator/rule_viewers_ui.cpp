/*
 * Shows the switch-on and switch-off rules of one equipment item, either as source text or as
 * coloured runs with their times. After construction the caller sets the item number, the two file
 * names and bShowIndex, then calls Form_Load, which titles the window, points the two readers at
 * their files and fills the boxes. The base supplies the caption, the OK button and the readers; a
 * rule that can't be read is replaced by RuleAbsentText. The windows delete themselves on close,
 * so they must be created with new.
 */
#include "ui/operator/rule_viewers_ui.h"

#include "controls/window_helpers.h"

#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"
#include "util/vb_color.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>

namespace granary {

namespace {

const QString DesignCaption = QStringLiteral("Логические выражения");

}  // namespace

void ShowRichExpr(QTextEdit* box, const RichExpr& expr)
{
    box->clear();
    QTextCursor cursor(box->document());
    for (const RichRun& run : expr.runs) {
        QTextCharFormat format;
        format.setForeground(ToQColor(run.color));
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        // A line break inside a run opens a new block, while consecutive runs without one stay on
        // the same line. For the text "a\nb" the split gives two parts: a is added to the current
        // line, then a block is inserted and b goes into it. A run that ends in a break yields an
        // empty last part, so the next run starts on a fresh line.
        const QStringList lines = run.text.split(QLatin1Char('\n'));
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (k > 0)
                cursor.insertBlock();
            cursor.insertText(lines[k], format);
        }
    }
    // Inserting left the cursor at the end; moving it back makes a long rule show from its first
    // line.
    cursor.movePosition(QTextCursor::Start);
    box->setTextCursor(cursor);
}

RuleViewerBase::RuleViewerBase(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , cmdOk_(new QPushButton(QStringLiteral("Ok"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(DesignCaption);
    connect(cmdOk_, &QPushButton::clicked, this, &QWidget::close);
    // The viewer closes as soon as the operator clicks elsewhere.
    CloseWhenDeactivated(this);
}

QString RuleViewerBase::Caption() const
{
    const std::vector<EquipRecord>& equip = plant_.tables.Equip;
    // The index is tested for being negative before the cast to size_t, and against the table size
    // before the read. For an index outside the table, such as -1, the name stays empty and the
    // quotes in the caption enclose nothing.
    const QString name = iDependEquip >= 0 && size_t(iDependEquip) < equip.size()
        ? TrimPlanText(equip[size_t(iDependEquip)].Name)
        : QString();
    QString caption = DesignCaption + QStringLiteral(" для устройства \"") + name + QLatin1Char('"');
    if (bShowIndex)
        caption += QStringLiteral(" <Equip(") + QString::number(iDependEquip) + QStringLiteral(")>");
    return caption;
}

frmShowExpression::frmShowExpression(PlantContext& plant, QWidget* parent)
    : RuleViewerBase(plant, parent)
    , txtOnExpr_(new QTextEdit(this))
    , txtOffExpr_(new QTextEdit(this))
{
    txtOnExpr_->setReadOnly(true);
    txtOffExpr_->setReadOnly(true);
    txtOnExpr_->setAcceptRichText(false);
    txtOffExpr_->setAcceptRichText(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ВКЛючить устройство при выполнении условия:"), this));
    layout->addWidget(txtOnExpr_);
    layout->addWidget(new QLabel(QStringLiteral("ВЫКЛючить устройство при выполнении условия:"), this));
    layout->addWidget(txtOffExpr_);
    layout->addWidget(cmdOk_, 0, Qt::AlignHCenter);
    resize(520, 360);
}

void frmShowExpression::Form_Load()
{
    setWindowTitle(Caption());
    onReader_.SetFile(SwOnFile);
    offReader_.SetFile(SwOfFile);
    // setPlainText keeps characters such as < in a rule from being taken as markup.
    txtOnExpr_->setPlainText(onReader_.ReadExpr(iDependEquip) ? onReader_.Expr() : RuleAbsentText);
    txtOffExpr_->setPlainText(offReader_.ReadExpr(iDependEquip) ? offReader_.Expr() : RuleAbsentText);
}

frmShowRichExpression::frmShowRichExpression(PlantContext& plant, QWidget* parent)
    : RuleViewerBase(plant, parent)
    , richOnExpr_(new QTextEdit(this))
    , richOffExpr_(new QTextEdit(this))
    , txtTimeOn_(new QLineEdit(this))
    , txtTimeOff_(new QLineEdit(this))
{
    for (QTextEdit* box : { richOnExpr_, richOffExpr_ })
        box->setReadOnly(true);
    for (QLineEdit* box : { txtTimeOn_, txtTimeOff_ })
        box->setReadOnly(true);
    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ВКЛючить устройство если:"), this), 0, 0);
    layout->addWidget(richOnExpr_, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Время включения, сек"), this), 2, 0);
    layout->addWidget(txtTimeOn_, 2, 1);
    layout->addWidget(line1, 3, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("ВЫКЛючить устройство если:"), this), 4, 0);
    layout->addWidget(richOffExpr_, 5, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Время выключения, сек"), this), 6, 0);
    layout->addWidget(txtTimeOff_, 6, 1);
    layout->addWidget(cmdOk_, 7, 0, 1, 2, Qt::AlignHCenter);
    resize(520, 460);
}

void frmShowRichExpression::ShowRule(CLgcFile& reader, QTextEdit* box, QLineEdit* time)
{
    // The rendering and the time below come from the expression read here, so a failed read
    // returns early and leaves the time box untouched.
    if (!reader.ReadExpr(iDependEquip)) {
        box->setPlainText(QLatin1Char('(') + RuleAbsentText + QLatin1Char(')'));
        return;
    }
    ShowRichExpr(box, reader.SetExpr2Rich(plant_.tables));
    time->setText(QString::number(reader.ExecTime()));
}

void frmShowRichExpression::Form_Load()
{
    setWindowTitle(Caption());
    onReader_.SetFile(SwOnFile);
    offReader_.SetFile(SwOfFile);
    ShowRule(onReader_, richOnExpr_, txtTimeOn_);
    ShowRule(offReader_, richOffExpr_, txtTimeOff_);
}

}  // namespace granary
