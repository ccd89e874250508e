/*
 * Runs the exchange behind a window of regulator parameters. InitRequestParametr sends a read and
 * notes its sequence number and row in the shared exchange; an answer then starts TimerReq, which
 * sends the fetch frame. cmdSend_Click writes the selected row from the exchange's text boxes.
 * Sending a request or a value lowers an enable flag, which PidParamTimer raises again. Changes of
 * state are reported through the `changed` callback.
 */
#include "commands/pid_param_dialog.h"

#include "link/controller_link.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace granary {

namespace {

// Frames of the controllers' regulator function (type 12).
constexpr int RegulatorType = 12;
constexpr int ParamCommand = 17;
constexpr int FetchCommand = 18;
constexpr int ParamFunction = 9;
constexpr int ModeAuto = 0;
constexpr int ModeOutput = 1;
constexpr int ModeHand = 2;

constexpr int OutputParam = 11;

// How each row's value travels: 1, 2 or 4 bytes, the 4-byte ones as singles.
int ValueLength(int n)
{
    // Both WriteFrame's encoding and the range named in cmdSend_Click's message follow from this
    // length, so a row's size is changed here.
    switch (n) {
    case 2:
    case 3:
    case 8:
        return 4;
    case 7:
    case 9:
    case 11:
        return 1;
    default:
        return 2;
    }
}

// Byte 8 of a read request: the parameter group of the read-only rows.
int ReadGroup(int n)
{
    switch (n) {
    case 9:
        return 4;
    case 10:
        return 3;
    case 11:
        return 5;
    default:
        return 1;
    }
}

// The placeholder receives the allowed range, chosen by the caller.
const QString RangeMessage = QStringLiteral("ЗНАЧЕНИЕ ВНЕ ДИАПАЗОНА %1");

}  // namespace

PidDialogExchange* LinkPidExchange(PlantContext& plant)
{
    // Points into the link object, so it is valid only as long as the link lives; null when the
    // plant has none.
    return plant.link ? &plant.link->PidDialog : nullptr;
}

PidParamLogic::PidParamLogic(PlantContext& plant, PidDialogExchange& exchange)
    : plant_(plant)
    , exchange_(exchange)
{
    // Intervals are set once here; the later start() calls rely on them.
    PidParamTimer.setInterval(ParamTimerMs);
    TimerReq.setInterval(FetchDelayMs);
    tmrReadOutVal.setInterval(OutputReadMs);
    TimerStartReq.setInterval(StartReqMs);
    QObject::connect(&PidParamTimer, &QTimer::timeout, [this] { PidParamTimer_Timer(); });
    QObject::connect(&TimerReq, &QTimer::timeout, [this] { TimerReq_Timer(); });
    QObject::connect(&tmrReadOutVal, &QTimer::timeout, [this] { tmrReadOutVal_Timer(); });
    QObject::connect(&TimerStartReq, &QTimer::timeout, [this] { TimerStartReq_Timer(); });
    // An acknowledgement starts the fetch even while the window is closed.
    exchange_.OnAnswer = [this] {
        // A timer already running is left alone, so a second answer does not postpone the pending
        // fetch.
        if (exchange_.TimerReqEnabled && !TimerReq.isActive())
            TimerReq.start();
        Changed();
    };
}

PidParamLogic::~PidParamLogic()
{
    // The callback holds `this`, so leaving it in the exchange would let a later answer call into
    // a destroyed object.
    exchange_.OnAnswer = nullptr;
}

std::array<QString, PidParamLogic::ParamCount> PidParamLogic::Captions()
{
    return {
        QStringLiteral("нач. смещение для пропорционального закона"),
        QStringLiteral(" коэффициент пропорциональности"),
        QStringLiteral("коэффициент интегрирования"),
        QStringLiteral("время интегрирования (ед. измерения - 100 мс)"),
        QStringLiteral("максимальное задание (параметр необходим  для согласования входного и выходного "
                       "динамического диапазона)"),
        QStringLiteral("время сброса (если на протяжении этого   времени на входе канала нет сигнала, то он "
                       "сбрасывается) (ед. измерения - 100 мс)"),
        QStringLiteral("параметр, опред. ширину зоны   нечувствительности (ед. измерения - %)"),
        QStringLiteral("коэффиц. обратной связи по выходному сигналу"),
        QStringLiteral("режим работы( ручн/авт)"),
        QStringLiteral("значение уставки"),
        QStringLiteral("чтение вых.сигнала"),
    };
}

// The second byte counts what follows the first five: 8 in the 13-byte frame, 7 in the 12-byte
// one. The tenth byte likewise counts the bytes after it, 3 or 2. For writable rows the final 0
// marks a read, where WriteFrame puts 1.
std::vector<int> PidParamLogic::ReadFrame(int n) const
{
    const int controller = exchange_.PidController;
    if (n <= WritableCount)
        return { controller, 8, 0, RegulatorType, ParamCommand, ParamFunction, pidSeq_, pidCard_, 1, 3, pidChannel_, n,
            0 };
    return { controller, 7, 0, RegulatorType, ParamCommand, ParamFunction, pidSeq_, pidCard_, ReadGroup(n), 2,
        pidChannel_, 0 };
}

std::optional<std::vector<int>> PidParamLogic::WriteFrame(int n, const QString& text) const
{
    if (n < 1 || n > WritableCount)
        return std::nullopt;
    const int length = ValueLength(n);
    std::vector<int> value;
    if (length == 4) {
        const std::optional<double> v = ParseNumber(text);
        // The size check must precede the cast, since converting a double beyond the range of
        // float is undefined behaviour.
        if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max())
            return std::nullopt;
        const float single = static_cast<float>(*v);
        quint32 bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        // Low byte first: 1.0 has the bits 0x3F800000 and travels as 0, 0, 128, 63.
        for (int k = 0; k < 4; ++k)
            value.push_back(int(bits >> (8 * k) & 0xFF));
    } else {
        // A value outside the field would go out as its low bits into a
        // running controller.
        const std::optional<qint32> v = CLng(Val(text));
        const qint32 low = length == 1 ? 0 : -32768;
        // Two-byte rows accept signed and unsigned notation alike: -1 and 65535 both travel as
        // 255, 255.
        const qint32 high = length == 1 ? 255 : 65535;
        if (!v || *v < low || *v > high)
            return std::nullopt;
        // Low byte first again: 300 in two bytes is 44, 1.
        for (int k = 0; k < length; ++k)
            value.push_back(int(quint32(*v) >> (8 * k) & 0xFF));
    }
    // Both counters grow with the value: four value bytes give 12 in the second byte and 7 in the
    // tenth.
    std::vector<int> frame { exchange_.PidController, 8 + length, 0, RegulatorType, ParamCommand, ParamFunction,
        pidSeq_, pidCard_, 1, 3 + length, pidChannel_, n, 1 };
    frame.insert(frame.end(), value.begin(), value.end());
    return frame;
}

std::vector<int> PidParamLogic::FetchFrame() const
{
    return { exchange_.PidController, 1, 0, RegulatorType, FetchCommand, ParamFunction };
}

void PidParamLogic::Form_Load(int index)
{
    // An invalid index keeps the address from the previous load, yet the timer below still starts.
    if (IsEquipIndex(plant_.tables, index)) {
        // Each address part travels as one byte.
        const ChanRecord& address = plant_.tables.Equip[static_cast<size_t>(index)].Chan[0];
        exchange_.PidController = static_cast<quint8>(address.Controller);
        pidCard_ = static_cast<quint8>(address.Card);
        pidChannel_ = static_cast<quint8>(address.Channel);
    }
    outSign_ = false;
    // Its first tick sets the send and receive flags.
    PidParamTimer.start();
    Changed();
}

void PidParamLogic::Form_Unload()
{
    // The sequence number, address and selected row survive closing.
    PidParamTimer.stop();
    TimerReq.stop();
    tmrReadOutVal.stop();
    TimerStartReq.stop();
    outSign_ = false;
}

void PidParamLogic::optPar_Click(int row)
{
    if (row < 0 || row >= ParamCount)
        return;
    // Rows count from 0 and parameters from 1, which leaves 0 free for "nothing selected".
    selectedParam_ = row + 1;
    Changed();
}

qint32 PidParamLogic::RowColour(int row) const
{
    return row + 1 == selectedParam_ ? VbRgb(200, 255, 200) : VbRgb(255, 255, 255);
}

void PidParamLogic::Send(const std::vector<int>& frame)
{
    // Without a send function the frame is dropped silently. The span refers to the caller's
    // vector and is valid during this call alone.
    if (plant_.sendFrame)
        plant_.sendFrame(std::span<const int>(frame.data(), frame.size()));
}

void PidParamLogic::Changed()
{
    if (changed)
        changed();
}

void PidParamLogic::InitRequestParametr(int n)
{
    if (n < 1 || n > ParamCount)
        return;
    recieveEnabled_ = false;
    // Restarts a running timer, so each further request prolongs the time until the flags rise
    // again.
    PidParamTimer.start();
    const std::vector<int> frame = ReadFrame(n);
    // Must hold the same number that ReadFrame put into the frame, so the increment comes after
    // both uses. Row and number are noted before sending, so they are in place when an answer
    // arrives.
    exchange_.PidReadRegulator = pidSeq_;
    exchange_.PidReadParam = static_cast<quint8>(n);
    ++pidSeq_;  // a byte: 255 is followed by 0
    Send(frame);
    Changed();
}

void PidParamLogic::cmdSend_Click()
{
    const int n = selectedParam_;
    if (n < 1 || n > WritableCount)
        return;
    const QString& text = exchange_.txtParam[static_cast<size_t>(n - 1)];
    // Text that is not a number is ignored without a message; a number outside the row's range
    // gets one below.
    if (!IsNumeric(text))
        return;
    const std::optional<std::vector<int>> frame = WriteFrame(n, text);
    if (!frame) {
        const int length = ValueLength(n);
        plant_.dialogs.MsgBox(RangeMessage.arg(length == 1 ? QStringLiteral("0..255")
                : length == 2                              ? QStringLiteral("-32768..65535")
                              : QStringLiteral("ЧИСЛА ОДИНАРНОЙ ТОЧНОСТИ")));
        return;
    }
    sendEnabled_ = false;
    PidParamTimer.start();
    Send(*frame);
    if (n == WritableCount)
        ++pidSeq_;
    Changed();
}

void PidParamLogic::cmdAuto_Click()
{
    // Mode commands carry no sequence number and leave the exchange's pending read untouched. Two
    // bytes follow the first five, hence the 2.
    Send({ exchange_.PidController, 2, 0, RegulatorType, ModeAuto, pidCard_, pidChannel_ });
}

void PidParamLogic::cmdHandRegime_Click()
{
    Send({ exchange_.PidController, 2, 0, RegulatorType, ModeHand, pidCard_, pidChannel_ });
}

void PidParamLogic::cmdOutByte_Click(const QString& text)
{
    const std::optional<double> n = ParseNumber(text);
    if (!n)
        return;
    // CByte gives nothing outside 0..255, so 256 brings up the message instead of going out as 0.
    const std::optional<quint8> byte = CByte(*n);
    if (!byte) {
        plant_.dialogs.MsgBox(RangeMessage.arg(QStringLiteral("0..255")));
        return;
    }
    Send({ exchange_.PidController, 3, 0, RegulatorType, ModeOutput, pidCard_, pidChannel_, *byte });
}

void PidParamLogic::chkOutSign_Click(bool ticked)
{
    outSign_ = ticked;
    // Ticking again while the timer runs starts its interval afresh.
    ticked ? tmrReadOutVal.start() : tmrReadOutVal.stop();
}

void PidParamLogic::PidParamTimer_Timer()
{
    sendEnabled_ = true;
    recieveEnabled_ = true;
    PidParamTimer.stop();
    Changed();
}

void PidParamLogic::TimerReq_Timer()
{
    TimerReq.stop();
    // Cleared before sending, so a request flag raised during the send is not wiped out.
    exchange_.TimerReqEnabled = false;
    Send(FetchFrame());
}

void PidParamLogic::TimerStartReq_Timer()
{
    // Requests one row per tick. Since it uses the operator's selection as its counter, a click on
    // another row makes the pass continue from there.
    if (selectedParam_ == 0)
        selectedParam_ = 1;
    InitRequestParametr(selectedParam_);
    if (selectedParam_ <= ParamCount)
        ++selectedParam_;
    // After the last row the increment has gone one past ParamCount; the selection returns to 1
    // and the pass ends.
    if (selectedParam_ > ParamCount) {
        selectedParam_ = 1;
        TimerStartReq.stop();
    }
}

}  // namespace granary
