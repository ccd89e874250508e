#pragma once
// The operator inputs inside the element frames of the mimic, as real
// widgets over the painted frames: the command button, spinner and value
// boxes of a pulse, regulator or inverter frame, the value box of a
// value-output frame, the switch-on and switch-off buttons of a
// control-button frame and the counter-reset button of a control frame. Each
// is made once the plan load has created its element and follows the
// element's place on the mimic; the selection decides which inputs are open.
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace granary {

class MimicPicking;
struct MimicElements;
struct PlantContext;

class FrameControls : public QObject
{
    Q_OBJECT
public:
    FrameControls(PlantContext& plant, const MimicElements& elements, MimicPicking& picking, QWidget* canvas);
    ~FrameControls() override;

    // Makes the widgets of elements created since, and places and opens them
    // as the elements' records say. The canvas calls it after it repaints.
    void Update();

    QPushButton* cmdOnPulse(int index) const;
    QSpinBox* UpDownPer(int index) const;
    QLineEdit* txtPer(int index) const;
    QLineEdit* txtFreq(int index) const;
    QLineEdit* txtPutValue(int index) const;
    QPushButton* comOn(int index) const;
    QPushButton* comOff(int index) const;
    QPushButton* cmdControl(int index) const;

    // The text typed into element `index`'s value box; its shown value
    // when the element has no box.
    QString PutValueText(int index) const;

    void cmdOnPulse_Click(int index);
    void comOn_Click(int index);
    void comOff_Click(int index);
    void cmdControl_Click(int index);

    // The device list window of control-button frames: closed before a list
    // is switched, opened by a right press on either button.
    std::function<void()> closeButtOnOff;
    std::function<void(int index)> showButtOnOff;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Frame
    {
        QPointer<QPushButton> button;  // cmdOnPulse or cmdControl
        QPointer<QSpinBox> spinner;
        QPointer<QLineEdit> per;
        QPointer<QLineEdit> freq;
        QPointer<QLineEdit> put;
        QPointer<QPushButton> on;
        QPointer<QPushButton> off;
        quint32 freqSerial = 0;  // the read-back last taken from the display
    };
    void Make(int index);
    void Place(int index, Frame& frame);
    void Watch(QWidget* control, int index);
    const Frame* Find(int index) const;

    PlantContext& plant_;
    const MimicElements& elements_;
    MimicPicking& picking_;
    QWidget* canvas_;
    std::map<int, Frame> frames_;
    int made_ = 0;
    bool updatePending_ = false;
};

}  // namespace granary
