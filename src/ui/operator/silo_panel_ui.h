#pragma once
// The silo-selection panel frmSilagesSelProp in its two faces: the control
// panel, which draws the silos of one bin block as shaped boxes coloured by
// their state, and the fixed properties dialog of the selection. The layout
// and the box contents come from SiloPanelModel; this widget places and
// paints them and hands the silo and tripper-car windows their records.
#include "model/mnemo_map.h"
#include "silos/silo_panel.h"
#include "silos/silo_shapes.h"
#include "util/form_helpers.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace granary {

struct PlantContext;

// One silo box: 825 × 825 twips, clipped to its shape, painted from its view.
class SilageBox : public QWidget
{
public:
    SilageBox(qint16 kind, QWidget* parent);

    void SetView(const SilageBoxView& view);
    const SilageBoxView& View() const { return view_; }
    const SilageShapeGeometry& Shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SilageShapeGeometry shape_;
    SilageBoxView view_;
};

// "MS Sans Serif" 8.25 pt bold, or the bold sans-serif font standing in for it.
QFont SilageBoxFont();

class frmSilagesSelProp : public QWidget, public GuardedWindow
{
public:
    // `control`: the operator's control panel (resizable), else the
    // selection's properties dialog (fixed).
    frmSilagesSelProp(PlantContext& plant, int equipIdx, bool control, QWidget* parent = nullptr);
    ~frmSilagesSelProp() override;

    SiloPanelModel& Model() { return *model_; }
    bool IsControlPanel() const { return model_->IsControlPanel(); }

    void SetTopmost(bool on) override;
    void PostActivate() override;

    // The box of silo i of the block shown; nullptr for none.
    SilageBox* picSilage(qint32 silo) const;
    QWidget* picLayout() const { return picLayout_; }
    QComboBox* cboBinBlocks() const { return cboBinBlocks_; }
    QComboBox* cboAdjacentSilSel() const { return cboAdjacentSilSel_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QGroupBox* fraProp() const { return fraProp_; }
    QGroupBox* fraBinBlock() const { return fraBinBlock_; }
    QLabel* lblEqIndex() const { return lblEqIndex_; }
    QCheckBox* chkSaveSelectedTopSilageInd() const { return chkSaveTop_; }
    QCheckBox* chkTrolley() const { return chkTrolley_; }
    QPushButton* cmdTrolley() const { return cmdTrolley_; }
    QTimer& SilGatesTimer() { return silGatesTimer_; }
    const PanelMetrics& Metrics() const { return metrics_; }
    const MnemoLampRecord& WorkMnemo() const { return workMnemo_; }
    bool WorkTrolleyChanged() const { return workTrolleyChanged_; }
    const SiloTrolleyRecord& WorkTrolley() const { return workTrolley_; }

    void ShowBinBlock(qint32 blockIndex);
    void ClearSilageShapes();
    void ArrangePanel();
    // Repaints silo i's box from its silo and the plant.
    void RedrawSilage(qint32 silo, bool refresh);
    void SilGatesTimer_Timer();

    // The silo window for silo i of the block shown, modal over the panel;
    // an accepted change goes back into the block and the file.
    void ShowSilageProp(qint32 silo);
    // The tripper-car window over the properties face; an accepted record
    // becomes the working copy.
    void ShowTrolleyProp();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControlPanel();
    void BuildProperties();
    void ResizeToBlock();
    void BeginHandOver();
    void EndHandOver();

    PlantContext& plant_;
    std::unique_ptr<SiloPanelModel> model_;
    PanelMetrics metrics_;
    bool arranging_ = false;
    std::map<qint32, SilageBox*> boxes_;  // by silo index
    QTimer silGatesTimer_;
    SiloTrolleyRecord workTrolley_;
    bool workTrolleyChanged_ = false;
    MnemoLampRecord workMnemo_ {};
    QPointer<QWidget> handOverWindow_;

    QGroupBox* fraControlProp_ = nullptr;
    QRadioButton* optTop_ = nullptr;
    QRadioButton* optBottom_ = nullptr;
    QCheckBox* chkTrolley_ = nullptr;
    QGroupBox* fraAdjacentSilSel_ = nullptr;
    QComboBox* cboAdjacentSilSel_ = nullptr;
    QGroupBox* fraBinBlock_ = nullptr;
    QComboBox* cboBinBlocks_ = nullptr;
    QComboBox* cboOtherBinBlocks_ = nullptr;
    QWidget* picLayout_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QGroupBox* fraProp_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLabel* lblEqIndex_ = nullptr;
    QCheckBox* chkNoSwOff_ = nullptr;
    QCheckBox* chkSaveTop_ = nullptr;
    QPushButton* cmdTrolley_ = nullptr;
    QPushButton* cmdMnemo_ = nullptr;
};

}  // namespace granary
