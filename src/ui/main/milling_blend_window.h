#pragma once
// frmMillingBlend ("Задание помольной партии"): the milling-batch blend of
// four grain-stream regulators. A new window for every opening, modal over the
// main window; it reads the regulators once as it opens and writes them only
// when the operator sets the job. The calculation is MillingBlend
// (devices/milling_blend.h); the window shows it and reports the operator's
// edits and where the focus is.
#include "devices/milling_blend.h"

#include <QDialog>
#include <array>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace granary {

class DialogService;
class frmStartDevices;
struct PlantContext;

class frmMillingBlend : public QDialog
{
    Q_OBJECT
public:
    // `host` keeps the setting of the largest line stream and its file.
    frmMillingBlend(PlantContext& plant, frmStartDevices& host, QWidget* owner = nullptr);
    ~frmMillingBlend() override;

    // The four regulators 1.1, 1.2, 2.1, 2.2; false, with the message shown,
    // when an index is no grain-stream regulator of the plan (the window must
    // not open then).
    bool Init(const std::array<int, 4>& regulators);

    const MillingBlend& Blend() const { return blend_; }
    QLineEdit* Box(BlendControl box) const;
    QPushButton* Button(BlendControl button) const;
    QCheckBox* chkNotChange() const { return chkNotChange_; }
    QLabel* lblGeneralStream() const { return lblGeneralStream_; }
    QLabel* lblStream(int regulator) const { return lblStream_.at(static_cast<size_t>(regulator)); }
    QStatusBar* MsgBar() const { return msgBar_; }

private:
    void FocusChanged(QWidget* now);
    void SetJob();
    // Shows what the blend keeps; moves the focus where a check put it.
    void Refresh();

    PlantContext& plant_;
    frmStartDevices& host_;
    MillingBlend blend_;
    std::map<BlendControl, QLineEdit*> boxes_;
    std::map<BlendControl, QPushButton*> buttons_;
    QCheckBox* chkNotChange_;
    QLabel* lblLineMaxStream_;
    QLabel* lblGeneralStreamLabel_;
    QLabel* lblGeneralStream_;
    QLabel* lblLine1Weight_;
    QLabel* lblLine2Weight_;
    std::array<QLabel*, 4> lblURZWeight_ {};
    std::array<QLabel*, 4> lblURZPercent_ {};
    std::array<QLabel*, 4> lblStream_ {};
    QStatusBar* msgBar_;
    QMetaObject::Connection focusWatch_;
    bool refreshing_ = false;
};

// frmStartDevices.cmdMillingBlend_Click's window: a new window over `owner`
// for the four regulators; none when one of them is no regulator (the
// operator is told). The previous window, if any, is closed.
frmMillingBlend* ShowMillingBlend(frmStartDevices& host, const std::array<int, 4>& regulators, QWidget* owner);

}  // namespace granary
