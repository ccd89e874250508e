#pragma once
// The logic of prop_PID_Param "ПАРАМЕТРЫ PID-регулятора": reads and writes the
// parameters of a PID regulator that runs in a plant controller, switches it
// between automatic and manual work and sets its output byte. Nothing is
// stored in the project. One object serves the whole run, so the sequence
// number, the selected row and a pending fetch outlive a closed window; the
// controller's answers reach it through the PID exchange of the link.
#include "model/pid_exchange.h"

#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace granary {

struct PlantContext;

// The PID exchange of the plant's controller link; nullptr without a link.
PidDialogExchange* LinkPidExchange(PlantContext& plant);

class PidParamLogic
{
public:
    static constexpr int ParamCount = 11;
    // Rows 1..8 can be written; 9..11 are read only.
    static constexpr int WritableCount = 8;
    static constexpr int ParamTimerMs = 1000;
    static constexpr int FetchDelayMs = 500;
    static constexpr int OutputReadMs = 3000;
    static constexpr int StartReqMs = 500;

    PidParamLogic(PlantContext& plant, PidDialogExchange& exchange);
    ~PidParamLogic();
    PidParamLogic(const PidParamLogic&) = delete;
    PidParamLogic& operator=(const PidParamLogic&) = delete;

    // The row captions, parameter 1 first.
    static std::array<QString, ParamCount> Captions();

    // The frames, without their check bytes.
    std::vector<int> ReadFrame(int n) const;
    // nullopt when the text has no encoding in the row's field.
    std::optional<std::vector<int>> WriteFrame(int n, const QString& text) const;
    std::vector<int> FetchFrame() const;

    // The regulator's address from element `index`'s first channel row.
    void Form_Load(int index);
    // The window closed: its timers stop, the output reading is off.
    void Form_Unload();

    void optPar_Click(int row);
    void InitRequestParametr(int n);
    void cmdRecieve_Click() { InitRequestParametr(selectedParam_); }
    // A value that does not fit its field is refused with a message.
    void cmdSend_Click();
    void cmdAuto_Click();
    void cmdHandRegime_Click();
    void cmdOutByte_Click(const QString& text);
    void chkOutSign_Click(bool ticked);

    // The timers' ticks.
    void PidParamTimer_Timer();
    void TimerReq_Timer();
    void tmrReadOutVal_Timer() { InitRequestParametr(ParamCount); }
    void TimerStartReq_Timer();

    PidDialogExchange& Exchange() { return exchange_; }
    int SelectedParam() const { return selectedParam_; }
    quint8 PidSeq() const { return pidSeq_; }
    quint8 PidCard() const { return pidCard_; }
    quint8 PidChannel() const { return pidChannel_; }
    bool SendEnabled() const { return sendEnabled_; }
    bool RecieveEnabled() const { return recieveEnabled_; }
    bool OutSign() const { return outSign_; }
    // Back colour of txtParam(row): light green for the selected row.
    qint32 RowColour(int row) const;

    QTimer PidParamTimer;
    QTimer TimerReq;
    QTimer tmrReadOutVal;
    QTimer TimerStartReq;

    // Told whenever what the window shows changed.
    std::function<void()> changed;

private:
    void Send(const std::vector<int>& frame);
    void Changed();

    PlantContext& plant_;
    PidDialogExchange& exchange_;
    int selectedParam_ = 0;
    quint8 pidCard_ = 0;
    quint8 pidChannel_ = 0;
    quint8 pidSeq_ = 0;
    bool sendEnabled_ = true;
    bool recieveEnabled_ = true;
    bool outSign_ = false;
};

}  // namespace granary
