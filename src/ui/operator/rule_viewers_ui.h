#pragma once
// The two rule viewers of one equipment item, opened by F1 on the mimic:
// frmShowExpression shows each rule's source text as written,
// frmShowRichExpression renders it as Russian lines with colours and shows the
// delays. Both read the rule files afresh; each closes on OK or as soon as it
// loses the focus.
#include "interlocks/lgc_file.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace granary {

struct PlantContext;

class RuleViewerBase : public QWidget
{
    Q_OBJECT
public:
    bool bShowIndex = false;
    QString SwOnFile;
    QString SwOfFile;
    qint16 iDependEquip = 0;

    // Fills the window from the rule files; the properties are set first.
    virtual void Form_Load() = 0;

    QPushButton* cmdOk() const { return cmdOk_; }

protected:
    RuleViewerBase(PlantContext& plant, QWidget* parent);
    QString Caption() const;

    PlantContext& plant_;
    CLgcFile onReader_;
    CLgcFile offReader_;
    QPushButton* cmdOk_;
};

class frmShowExpression : public RuleViewerBase
{
    Q_OBJECT
public:
    explicit frmShowExpression(PlantContext& plant, QWidget* parent = nullptr);
    void Form_Load() override;

    QTextEdit* txtOnExpr() const { return txtOnExpr_; }
    QTextEdit* txtOffExpr() const { return txtOffExpr_; }

private:
    QTextEdit* txtOnExpr_;
    QTextEdit* txtOffExpr_;
};

class frmShowRichExpression : public RuleViewerBase
{
    Q_OBJECT
public:
    explicit frmShowRichExpression(PlantContext& plant, QWidget* parent = nullptr);
    void Form_Load() override;

    QTextEdit* richOnExpr() const { return richOnExpr_; }
    QTextEdit* richOffExpr() const { return richOffExpr_; }
    QLineEdit* txtTimeOn() const { return txtTimeOn_; }
    QLineEdit* txtTimeOff() const { return txtTimeOff_; }

private:
    void ShowRule(CLgcFile& reader, QTextEdit* box, QLineEdit* time);

    QTextEdit* richOnExpr_;
    QTextEdit* richOffExpr_;
    QLineEdit* txtTimeOn_;
    QLineEdit* txtTimeOff_;
};

// Puts the rendered runs into a rich-text box that starts empty, caret at
// the start afterwards.
void ShowRichExpr(QTextEdit* box, const RichExpr& expr);

}  // namespace granary
