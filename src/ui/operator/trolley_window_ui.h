#pragma once
// The trolley state window (frmTrolMov): asks the tripper trolley's
// controller for its positions every two seconds and shows the required, the
// current and the two previous ones. It keeps the element it was opened for
// even when the operator picks another one.
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace granary {

struct PlantContext;

class frmTrolMov : public QWidget
{
    Q_OBJECT
public:
    frmTrolMov(PlantContext& plant, int index, QWidget* parent = nullptr);

    void timTroll_Timer();

    int Element() const { return index_; }
    QLineEdit* txtReq() const { return txtReq_; }
    QLineEdit* txtFloat() const { return txtFloat_; }
    QLineEdit* txtPrev() const { return txtPrev_; }
    QLineEdit* txtPrevPrev() const { return txtPrevPrev_; }
    QTimer* timTroll() const { return timTroll_; }

private:
    PlantContext& plant_;
    int index_;
    QLineEdit* txtReq_;
    QLineEdit* txtFloat_;
    QLineEdit* txtPrev_;
    QLineEdit* txtPrevPrev_;
    QTimer* timTroll_;
};

}  // namespace granary
