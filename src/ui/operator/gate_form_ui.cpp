/*
 * A panel of seven buttons that serves one gate at a time and is bound to another gate by ShowFor.
 * ShowFor must run before the buttons are used, since it gives the logic its gate. Clicks go to
 * the logic; closing, opening and repair then redraw the caption and colours, while the last three
 * buttons lead on to other windows through GateOpWindows or the callbacks. The panel object is
 * reused, and loaded_ decides whether the logic loads afresh or is only rebound.
 */
#include "ui/operator/gate_form_ui.h"

#include "ui/operator/gate_op_windows_ui.h"
#include "controls/lv_buttons.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QCloseEvent>

namespace granary {

namespace {

// All in twips. Button k has its top at 120 + k * 720, so the seventh (k = 6) starts at 4440 and
// ends at 4935, inside the panel height of 5100. A further button would not fit.
constexpr int ButtonLeft = 360;
constexpr int ButtonTop = 120;
constexpr int ButtonPitch = 720;
constexpr int ButtonWidth = 1815;
constexpr int ButtonHeight = 495;
constexpr int FlatButtonStyle = 7;

}  // namespace

frmGateForm::frmGateForm(PlantContext& plant, GateOpWindows& gateWindows, int protocolGate, QWidget* owner)
    : QWidget(owner, Qt::Tool)
    , logic_(plant)
    , gateWindows_(gateWindows)
    , protocolGate_(protocolGate)
{
    setFixedSize(TwipsToPixels(2550), TwipsToPixels(5100));
    QPalette back = palette();
    back.setColor(QPalette::Window, ToQColor(VbActiveBorder));
    setPalette(back);
    setAutoFillBackground(true);

    // captions and names run in parallel, and their order must match the indices used by the
    // accessors in the header: entry 3 is the button returned by lvGateButtonRepeir().
    static const char* const captions[]
        = { "Закрыть", "Стоп", "Открыть", "Ремонт", "Закр/Отк.", "История", "Свойства" };
    static const char* const names[] = { "lvGateButtonClose", "lvGateButtonStop", "lvGateButtonOpen",
        "lvGateButtonRepeir", "lvButtonCloseOpen", "lvGateButtonHistory", "lvGateButtonProperty" };
    QFont font(QStringLiteral("MS Sans Serif"), 12);
    for (size_t k = 0; k < buttons_.size(); ++k) {
        auto* button = new lvButtons_H(this);
        button->setObjectName(QString::fromLatin1(names[k]));
        button->SetCaption(QString::fromUtf8(captions[k]));
        button->setGeometry(TwipsToPixels(ButtonLeft), TwipsToPixels(ButtonTop + int(k) * ButtonPitch),
            TwipsToPixels(ButtonWidth), TwipsToPixels(ButtonHeight));
        button->SetButtonStyle(FlatButtonStyle);
        button->SetCaptionAlign(lvButtons_H::AlignCenter);
        button->SetMode(lvButtons_H::ModeCommand);
        button->SetValue(false);
        button->SetGradientColor(0);
        button->SetBackColor(VbButtonFace);
        button->setFont(font);
        buttons_[k] = button;
    }

    // The connects must follow the loop, because the accessors read buttons_, which holds null
    // pointers until it is filled.
    connect(lvGateButtonClose(), &lvButtons_H::Click, this, [this] {
        logic_.lvGateButtonClose_Click();
        Refresh();
    });
    connect(lvGateButtonStop(), &lvButtons_H::Click, this, [this] { logic_.lvGateButtonStop_Click(); });
    connect(lvGateButtonOpen(), &lvButtons_H::Click, this, [this] {
        logic_.lvGateButtonOpen_Click();
        Refresh();
    });
    connect(lvGateButtonRepeir(), &lvButtons_H::Click, this, [this] {
        logic_.lvGateButtonRepeir_Click();
        Refresh();
    });
    connect(lvButtonCloseOpen(), &lvButtons_H::Click, this, [this] {
        // The panel hides before the logic is asked and stays hidden even if it declines to open a
        // window. The history button below does the reverse: the panel remains when the logic
        // refuses.
        hide();
        if (logic_.lvButtonCloseOpen_Click(protocolGate_))
            gateWindows_.Show(protocolGate_, logic_.Index());
    });
    connect(lvGateButtonHistory(), &lvButtons_H::Click, this, [this] {
        if (!logic_.lvGateButtonHistory_Click())
            return;
        hide();
        if (ShowStatusHistory)
            ShowStatusHistory(logic_.Index());
    });
    connect(lvGateButtonProperty(), &lvButtons_H::Click, this, [this] {
        // An empty result means that no dialog is to be opened. The panel stays visible in either
        // case.
        const std::optional<GatePropertyDialog> dialog = logic_.lvGateButtonProperty_Click();
        if (dialog && ShowGateProperties)
            ShowGateProperties(*dialog, logic_.Index());
    });
}

void frmGateForm::ShowFor(int index)
{
    // hide() sends no close event, so a panel hidden by one of its own buttons is still loaded and
    // is only rebound here. Load runs for the first gate and after a real close.
    if (loaded_) {
        logic_.Rebind(index);
    } else {
        logic_.Load(index);
        loaded_ = true;
    }
    Refresh();
    // The gate's mimic position is taken as the panel's place on the screen.
    move(TwipsToPixels(logic_.View().LeftTwips), TwipsToPixels(logic_.View().TopTwips));
    show();
    // show() does nothing for a panel that is already visible, so raise() is needed to bring it to
    // the front.
    raise();
}

void frmGateForm::closeEvent(QCloseEvent* event)
{
    // Closing unloads the panel: the next double-click runs the load step again.
    loaded_ = false;
    QWidget::closeEvent(event);
}

void frmGateForm::Refresh()
{
    setWindowTitle(logic_.View().Caption);
    lvGateButtonOpen()->SetBackColor(logic_.View().OpenColor);
    lvGateButtonRepeir()->SetBackColor(logic_.View().RepairColor);
}

}  // namespace granary
