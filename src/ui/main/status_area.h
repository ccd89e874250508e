#pragma once
// The main window's status area: the controller-link labels, the failure and
// information lines along the bottom of the screen, the bell, archive and
// route-editor buttons at the right edge, the shift indicator and button, and
// the bell-zone list. Laid out once, at the window's first activation, for
// the screen, the configuration and the project.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

namespace granary {

struct LinkIndicators;

struct StatusAreaConfig
{
    QString ProjectName;
    bool WorkMode = false;  // network mode; false is demonstration
    bool BellPresent = false;
    bool BellZoneListOn = false;
    bool RouteEditButtonOn = false;
    bool OpcEnabled = false;
    qint16 ControllerCount = 0;
    std::array<qint16, 32> ControllerList {};
    QString TcpHostName;
    QSize ScreenTwips;  // the screen the area is laid out for
    int MainWindowHeightTwips = 0;
};

// The zone texts of the bell-zone list; the position is the zone code sent
// to the bells (as position + 1).
const std::array<const char*, 13>& BellZoneNames();

class StatusArea : public QWidget
{
    Q_OBJECT
public:
    explicit StatusArea(QWidget* parent = nullptr);

    // Places and switches every control; runs once per window.
    void ArrangeStatusControls(const StatusAreaConfig& config);

    // Follows a new size of the place the area lies over: what was laid out
    // from the bottom edge keeps its distance to it, likewise the right edge.
    void FitTo(QSize size);

    // Shift button colour (VB colour; -1 leaves the button's own).
    void SetRegistrColor(qint32 color);
    // The failure line: `caption` in the large font of a failure (an empty
    // caption keeps the line's own), shown or hidden.
    void ShowFailureLine(const QString& caption, bool visible);
    // The bell indicator red or grey.
    void ShowBellIndicator(bool red);
    // The remote client's last command with the time it came.
    void ShowBarcodeMsg(const QString& caption, bool visible);
    // The sensor switch's colour (VB colour) and tool tip.
    void ShowSensorSwitch(qint32 color, const QString& toolTip);
    // The controller-link labels as the receivers and the main cycle left
    // them: "обмен", the group label once the group answered, each listed
    // controller's label, the group caption.
    void ShowLinkIndicators(const LinkIndicators& shown);

    QLabel* lblNet() const { return lblNet_; }
    // Element 0 is the template; 1.. are the controllers of the list.
    const std::vector<QLabel*>& labNetStat() const { return labNetStat_; }
    QLabel* lblNetStatus() const { return lblNetStatus_; }
    QLabel* labScal() const { return labScal_; }
    QLabel* labFailureMsg() const { return labFailureMsg_; }
    QLabel* labBarcodeMsg() const { return labBarcodeMsg_; }
    QPushButton* cmdArch() const { return cmdArch_; }
    QLabel* Shape1() const { return Shape1_; }
    QPushButton* comStartBell() const { return comStartBell_; }
    QPushButton* comStopBell() const { return comStopBell_; }
    QPushButton* cmdEdit() const { return cmdEdit_; }
    QGroupBox* fraVar() const { return fraVar_; }
    QLabel* labSens() const { return labSens_; }
    QLabel* shaReg() const { return shaReg_; }
    QPushButton* cmdRegistr() const { return cmdRegistr_; }
    QLineEdit* Text7() const { return Text7_; }
    QLineEdit* Text8() const { return Text8_; }
    QLineEdit* txtCollection() const { return txtCollection_; }
    QComboBox* cmbCodeBell() const { return cmbCodeBell_; }
    QCheckBox* chkOldLine() const { return chkOldLine_; }
    // The demonstration commands of the element menus are offered.
    bool DemoCommandsOffered() const { return demoCommandsOffered_; }

    // Position and size of a control in twips, as the layout set them.
    static QRect TwipsRect(const QWidget* control);

Q_SIGNALS:
    // The operator chose a bell zone (list position 0..12).
    void cmbCodeBell_Click(int zone);
    void cmdRegistr_Click();

private:
    template <typename T> T* Make(const QString& name, QSize twips, const QString& text = {});
    void PlaceTwips(QWidget* control, int left, int top);
    void UpdateMask();

    QLabel* lblNet_;
    std::vector<QLabel*> labNetStat_;
    QLabel* lblNetStatus_;
    QLabel* labScal_;
    QLabel* labFailureMsg_;
    QLabel* labBarcodeMsg_;
    QPushButton* cmdArch_;
    QLabel* Shape1_;
    QPushButton* comStartBell_;
    QPushButton* comStopBell_;
    QPushButton* cmdEdit_;
    QGroupBox* fraVar_;
    QLabel* labSens_;
    QLabel* shaReg_;
    QPushButton* cmdRegistr_;
    QLineEdit* Text7_;
    QLineEdit* Text8_;
    QLineEdit* txtCollection_;
    QComboBox* cmbCodeBell_;
    QCheckBox* chkOldLine_;
    bool arranged_ = false;
    bool demoCommandsOffered_ = true;
};

}  // namespace granary
