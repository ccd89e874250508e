#pragma once
// The spinners of the main window: the silo spinners updSyl and the
// set-value spinners UpDownPer drawn on the mimic (a press on their upper or
// lower arrow), the typed silo number in txtSyl (a click opens the box for
// typing), and the route variant spinner UpDown1 with txtNumVar in the
// frame fraVar. What the clicks do lives in route building
// (routes/building/route_spinners.h); here they are only taken from the mouse.
#include "routes/building/route_spinners.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace granary {

class MimicCanvas;
class MimicPicking;
class UpDown;
struct MimicElements;
struct PlantContext;

// The tip of a silo number box: how the operator types a silo's number.
QString SiloBoxToolTip();

class RouteSpinners : public QObject
{
    Q_OBJECT
public:
    RouteSpinners(PlantContext& plant, MimicPicking& picking, MimicCanvas& canvas, const MimicElements& elements,
        QObject* parent = nullptr);

    // Sizes the silo pointers for the loaded mimic (after the plan load).
    void Load();

    // An arrow of the spinner of element `index`: silo spinner or set-value spinner.
    void SpinnerClick(int index, bool up);
    // Value of silo spinner updSyl(index) (range -30000..30000).
    int SiloSpinnerValue(int index) const;
    // The silo number box of element `index` typed by the operator.
    void TypeSiloNumber(int index, const QString& text);
    // The box open for typing, nullptr when none is.
    QLineEdit* SiloEditor() const { return editor_; }

    SiloSpinnerState& Silos() { return silos_; }
    const SiloSpinnerHooks& Hooks() const { return hooks_; }

    // The frame fraVar of the status area gets the spinner and its text box.
    void AttachVariantFrame(QGroupBox& fraVar);
    UpDown* UpDown1() const { return upDown1_; }
    QLineEdit* txtNumVar() const { return txtNumVar_; }
    // Closes the rebuild question frmSend, when its window installs it.
    std::function<void()> unloadSend;
    // Shows the variant frame as route building left it.
    void RefreshVariantFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The spinner or value box of element `index` under `pixel` of the canvas.
    bool HitsPart(int index, QPoint pixel, int partKind, QRectF* area) const;
    void OpenSiloEditor(int index, const QRect& area);

    PlantContext& plant_;
    MimicPicking& picking_;
    MimicCanvas& canvas_;
    const MimicElements& elements_;
    SiloSpinnerState silos_;
    SiloSpinnerHooks hooks_;
    std::vector<int> siloValues_;
    QPointer<QLineEdit> editor_;
    int editorIndex_ = 0;
    // Silo element whose number box the left button went down on, 0 = none.
    int boxPressIndex_ = 0;
    QPointer<QGroupBox> fraVar_;
    UpDown* upDown1_ = nullptr;
    QLineEdit* txtNumVar_ = nullptr;
    QTimer refresh_;
};

}  // namespace granary
