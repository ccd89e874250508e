#pragma once
// The silo-selection panel frmSilagesSelProp in its two faces: the control
// panel, which draws the silos of one bin block as shaped boxes coloured by
// their state, and the fixed properties dialog of the selection. The layout
// and the box contents come from SiloPanelModel; this widget places and
// paints them and hands the silo and tripper-car windows their records.
#include "model/mnemo_map.h"
#include "silos/silo_choosing.h"
#include "silos/silo_panel.h"
#include "silos/silo_shapes.h"
#include "util/form_helpers.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QMenu;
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
    // "Свойства тележки": the tripper window, and what it accepted goes into
    // the selection's record and the plan file at once.
    void cmdTrolley_Click();
    QPushButton* cmdMnemo() const { return cmdMnemo_; }

    // The silo shown by box n; -1 for none.
    qint32 SiloOfBox(qint32 box) const;
    // The box framed as the current one; -1 for none.
    qint32 CurShapeIdx() const { return curShapeIdx_; }
    QFrame* shpRect() const { return shpRect_; }
    void SetCurrentSilage(qint32 box);
    void picSilage_MouseDown(qint32 box, Qt::MouseButton button, const QPoint& globalPos);
    // Selects (1), releases (0) or toggles (-1) the silo of box n.
    void ToggleSilageSelection(qint32 box, int select = -1);
    // The pop-up menu of box n with the entries that fit the silo now.
    void BuildSilageMenu(qint32 box);
    void RepairSilage(qint32 box, SiloRepair what);
    // "Ввод культуры" and "Актуализировать вес" of box n: the window, and a
    // changed value goes into the silo and the file.
    void ShowCerealCrop(qint32 box);
    void ShowActualizeWeight(qint32 box);
    // "Мнемосхема": the view of the selection's silo-number display.
    void cmdMnemo_Click();
    QWidget* HandOverWindow() const { return handOverWindow_; }

    // The pop-up menu "Силос" and its entries (the box it was built for: MenuBox).
    QMenu* mnuSilage() const { return mnuSilage_; }
    qint32 MenuBox() const { return menuBox_; }
    QAction* mnuProperties() const { return mnuProperties_; }
    QAction* mnuSelectSilage() const { return mnuSelectSilage_; }
    QAction* mnuDeselectSilage() const { return mnuDeselectSilage_; }
    QAction* mnuTrolleyPosRepair() const { return mnuTrolleyPosRepair_; }
    QAction* mnuTrolleyPosUnrepair() const { return mnuTrolleyPosUnrepair_; }
    QAction* mnuSilGateRepair() const { return mnuSilGateRepair_; }
    QAction* mnuSilGateUnrepair() const { return mnuSilGateUnrepair_; }
    QAction* mnuCerealCrop() const { return mnuCerealCrop_; }
    QAction* mnuActualizeWeight() const { return mnuActualizeWeight_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void CreateSilageMenu();
    SiloChoice Choice();
    void ApplyMimic(const std::vector<SiloMimicChange>& changes);
    void Refuse(const QString& text);
    void OpenHandOver(QDialog* window);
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
    bool commitTrolley_ = false;
    std::map<qint32, qint32> boxSilo_;  // box index -> silo index
    qint32 curShapeIdx_ = -1;
    QFrame* shpRect_ = nullptr;
    QMenu* mnuSilage_ = nullptr;
    qint32 menuBox_ = -1;
    QAction* mnuProperties_ = nullptr;
    QAction* mnuSelectSilage_ = nullptr;
    QAction* mnuDeselectSilage_ = nullptr;
    QAction* mnuTrolleyPosRepair_ = nullptr;
    QAction* mnuTrolleyPosUnrepair_ = nullptr;
    QAction* mnuSilGateRepair_ = nullptr;
    QAction* mnuSilGateUnrepair_ = nullptr;
    QAction* mnuCerealCrop_ = nullptr;
    QAction* mnuActualizeWeight_ = nullptr;
    QAction* gateRepairSeparator_ = nullptr;
    QAction* gateUnrepairSeparator_ = nullptr;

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
