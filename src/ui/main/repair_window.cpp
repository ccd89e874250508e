/*
 * Builds a one-message notice with an Ok button and leaves its lifetime to Qt.
 */
#include "ui/main/repair_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

frmRepair::frmRepair(QWidget* parent)
    : GuardedPopup(parent, Qt::Window)
    , tasklab1_(new QLabel(QStringLiteral("Устройство находится в состоянии ремонта!"), this))
    , cmdOk_(new QPushButton(QStringLiteral("Ok"), this))
{
    setObjectName(QStringLiteral("frmRepair"));
    // Closing destroys the object, so it has to be created with new, and a caller must not use its
    // pointer after the window has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Управление"));
    tasklab1_->setObjectName(QStringLiteral("tasklab1"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tasklab1_, 0, Qt::AlignHCenter);
    layout->addWidget(cmdOk_, 0, Qt::AlignHCenter);
    connect(cmdOk_, &QPushButton::clicked, this, &QWidget::close);
}

}  // namespace granary
