/*
 * Turns the raw input code of one analog channel into a smoothed, calibrated number on the mimic,
 * once per scan. ProcessAnalogChannel drives the scan: it advances two sample timers, hands some
 * picture kinds to their own routines, and otherwise takes the code through ring, average,
 * calibration, rounding, remote report, colour, archives and caption, in that order. In
 * demonstration Imitate first writes an invented code into the input image the conversion then
 * reads, so both modes share one path. What must survive between scans, such as the ring, the
 * shown value and the counters, lives in the channel's EquipState record.
 */
#include "engine/processors/analog.h"

#include "alarms/process_records.h"
#include "model/equip_index.h"
#include "plant/analog_view.h"
#include "plant/cycle_state.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "engine/processors/count_up.h"
#include "engine/processors/level_displays.h"
#include "engine/processors/value_displays.h"
#include "engine/processors/value_text.h"
#include "exchange/remote_report.h"
#include "exchange/weight_display.h"
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/pulse_view.h"
#include "sites/site_value_hooks.h"
#include "util/vb.h"
#include "util/vb_color.h"
#include "engine/processors/value_sources.h"

#include <QRandomGenerator>
#include <bit>
#include <cmath>

namespace granary {

namespace {

constexpr qint16 FlagSamples = 0x10;  // trend and log-database samples
constexpr qint16 FlagImitate = 0x40;  // imitation forced in demonstration
constexpr qint16 FlagsWeigher = 4;  // exactly this value: a weigher display

constexpr qint32 CountdownWrap = 10000;
// The caption is rewritten at the latest on this scan after the last write.
constexpr qint32 RefreshScans = 11;
constexpr double RefreshBand = 0.03;

// A regulator's setpoint profile: 20 steps in hundredths.
constexpr int ProfileSteps = 20;
// Scans a linked motor runs before the channel shows its running value.
constexpr qint16 MotorRunUpScans = 14;

constexpr qint32 ColorBelowPreAlarm = VbRgb(255, 255, 200);
constexpr qint32 ColorNormal = VbRgb(0, 255, 0);
constexpr qint32 ColorAlarm = VbRgb(255, 0, 0);

constexpr quint8 RegulatorStandalone = PictureKind::StandaloneRegulator;  // "*"
constexpr quint8 RegulatorNetwork = PictureKind::NetworkRegulator;  // "+"

// The three numbers count from 1, so each access to the images subtracts 1.
struct Address
{
    int controller = 0;
    int card = 0;
    int channel = 0;
};

// The casts to quint16 stop a negative low word from being sign-extended over the high half. Low 0
// and high 0x41A0 give 0x41A00000, which is 20.0.
float WordsToFloat(qint16 low, qint16 high)
{
    return std::bit_cast<float>(quint32(quint16(high)) << 16 | quint16(low));
}

double Random01()
{
    return QRandomGenerator::global()->generateDouble();
}

void SetRawCode(PlantContext& plant, const Address& a, double code)
{
    // A code that does not fit the 16-bit image is not written.
    if (const auto value = CInt(code))
        plant.tables.Images.AnalogInputs.Set(*value, a.controller - 1, a.card - 1, a.channel - 1);
}

// The raw code that shows `target`, up to 5 % low. The point x1 is not added
// back, so the code is the true inverse only for x1 = 0.
void ImitateTarget(PlantContext& plant, const EquipRecord& eq, const Address& a, double target)
{
    const double x1 = eq.PrevLinks[0];
    const double x2 = eq.PrevLinks[1];
    const double y2 = eq.PrevLinks[2];
    const double y1 = eq.PrevLinks[5];
    // Equal code points would divide by zero below, so the channel reads code 0 instead.
    if (x2 == x1) {
        plant.tables.Images.AnalogInputs.Set(qint16(0), a.controller - 1, a.card - 1, a.channel - 1);
        return;
    }
    const double slope = (y2 - y1) / (x2 - x1);
    // On a flat line no code can produce the target; the image keeps what it holds.
    if (slope == 0)
        return;
    // With x1 = 0, y1 = 0 and a slope of 0.05, a target of 20 gives 400 times a factor between
    // 0.95 and 1, so a code from 380 to 400.
    SetRawCode(plant, a, (target - y1) / slope * ((1 - Random01()) * 0.05 + 0.95));
}

// Demonstration: the raw code the channel would read, from its own spread
// setting or from the element it measures (a motor's current, a regulator's
// setpoint). The regulator's profile advances one step per scan.
void Imitate(PlantContext& plant, int index, const Address& a)
{
    Tables& t = plant.tables;
    EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];

    // The flag rewrites these settings on each scan, so other values do not last while it is set.
    // Code 400 with a spread of 10 gives codes from 380 to 420: the percentage is the full width,
    // half to each side.
    if (eq.Flags & FlagImitate) {
        st.ManualSet = VbTrue;
        AnalogState(st).DemoCode() = 400;
        AnalogState(st).DemoSpreadPercent() = 10;
    }
    if (st.ManualSet != 0) {
        if (AnalogState(st).DemoCode() == 0)
            AnalogState(st).DemoCode() = 250;
        SetRawCode(plant, a,
            ((0.5 - Random01()) * AnalogState(st).DemoSpreadPercent() / 100 + 1) * AnalogState(st).DemoCode());
    }

    // What follows may overwrite the code just written, so a linked motor or regulator takes
    // precedence over the channel's own spread setting.
    const int link = eq.Chan[2].Channel;
    if (link < 1 || !IsEquipIndex(t, link))
        return;
    const EquipRecord& le = t.Equip[size_t(link)];
    EquipStateRecord& ls = t.EquipState[size_t(link)];

    if (le.Mode == ElementMode::Machine) {
        if (ls.RunState != 1 && ls.RunState != 3) {
            plant.tables.Images.AnalogInputs.Set(qint16(0), a.controller - 1, a.card - 1, a.channel - 1);
        } else if (!plant.cycle.FirstCycle) {
            // During the run-up the image is left as it is; the target is imitated once the
            // counter has reached 14.
            if (AnalogState(st).DemoRunUpScans() < MotorRunUpScans) {
                ++AnalogState(st).DemoRunUpScans();
                return;
            }
            ImitateTarget(plant, eq, a, AnalogView(eq).DemoTarget());
        }
    }

    if (le.PictureType != RegulatorStandalone && le.PictureType != RegulatorNetwork)
        return;
    double target = RegulatorState(ls).Setpoint();
    // ManualSet on the regulator means its profile is being played. Each scan takes one step, and
    // a stored 1250 becomes a target of 12.5. After step 19 the next scan rewinds the profile,
    // clears the mark and falls back to the plain setpoint.
    if (ls.ManualSet != 0) {
        if (const auto setpoint = CInt(RegulatorState(ls).Setpoint()))
            AnalogView(eq).DemoTarget() = *setpoint;
        if (RegulatorState(ls).ProfileStep() >= ProfileSteps) {
            RegulatorState(ls).ProfileStep() = 0;
            ls.ManualSet = VbFalse;
        } else {
            const int step = RegulatorState(ls).ProfileStep() < 0 ? 0 : RegulatorState(ls).ProfileStep();
            target = RegulatorState(ls).ProfileValue(step) / 100.0;
            RegulatorState(ls).ProfileStep() = qint16(step + 1);
        }
    }
    ImitateTarget(plant, eq, a, target);
}

}  // namespace

void ProcessAnalogChannel(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    const ProcessRecords& logs = plant.processLog;

    // The database interval and the trend period run on accumulators of
    // their own (PulseCountdown and PulseCount), so neither holds back the
    // other, and each sample goes out only when its own period is complete.
    const bool logDb = logs.LogDBActive && logs.SuspensionsLogDBOn && (eq.Flags & FlagSamples) != 0;
    bool logSample = false;
    // Both timers run ahead of every return below that depends on picture kind, calibration or
    // address, so the periods keep their pace whatever the channel shows. A sample that falls due
    // on a scan which returns early is not carried over.
    if (logDb) {
        CountUpClamped(st.PulseCountdown, plant.cycle.TimerInterval);
        if (st.PulseCountdown >= logs.SuspensionsLogIntervalMs) {
            logSample = true;
            st.PulseCountdown = 0;
        }
    }
    bool trendSample = false;
    // StartDelay serves as the trend period in seconds here: 5 gives a sample after 5000 ms, and 0
    // or less switches the samples off.
    if (eq.StartDelay > 0) {
        CountUpClamped(st.PulseCount, plant.cycle.CycleTimeMs);
        if (st.PulseCount >= qint32(eq.StartDelay) * 1000) {
            trendSample = true;
            st.PulseCount = 0;
        }
    }

    if (eq.PictureType == PictureKind::ModbusRtuRegister)
        return ShowDistanceLevel(plant, index);
    if (eq.PictureType == PictureKind::DconDevice)
        return ShowDconValue(plant, index);

    // Countdown counts up here: it holds the scans since the caption was last written.
    if (++st.Countdown > CountdownWrap)
        st.Countdown = 0;

    // Thermometry goes to the site hook in work mode only; in demonstration it continues through
    // the ordinary conversion below.
    if (eq.PictureType != PictureKind::Thermometry) {
        if (eq.Flags == FlagsWeigher)
            return ShowWeigherValue(plant, index);
    } else if (plant.settings.WorkMode) {
        // Temperature channels of the network are the site hook's.
        return PollSiteController(plant, index);
    }

    // PrevLinks holds the calibration: x1, x2 and y2 in 0 to 2, the two marks in 3 and 4, and y1
    // in 5. Without both marks the points are not used and nothing is shown.
    if (eq.PrevLinks[3] != CalibratedMark1 || eq.PrevLinks[4] != CalibratedMark2)
        return;
    const Address a { eq.Chan[0].Controller, eq.Chan[0].Card, eq.Chan[0].Channel };
    // This check has to come before Imitate, which writes to the image at the same address.
    if (CheckIoAddress(plant, a.controller, a.card, a.channel, IoAddressKind::ControllerIo) < 0)
        return;
    // The ring holds 20 codes; the property dialog allows more.
    const int n = std::clamp<int>(eq.CropIdx, AnalogRingMin, AnalogRingMax);

    if (!plant.settings.WorkMode)
        Imitate(plant, index, a);

    const qint16 raw = plant.tables.Images.AnalogInputs.At(a.controller - 1, a.card - 1, a.channel - 1);
    // The index may lie outside the ring when the averaging count has been reduced, so anything
    // out of range restarts at slot 0.
    int k = AnalogState(st).RingIndex() + 1;
    if (k < 0 || k > n - 1)
        k = 0;
    AnalogState(st).RingIndex() = qint16(k);
    AnalogState(st).Sample(k) = raw;

    qint32 low = AnalogState(st).Sample(0);
    qint32 high = AnalogState(st).Sample(0);
    // Twenty 16-bit codes can add up to 655340, so the sum needs 32 bits.
    qint32 sum = 0;
    for (int i = 0; i < n; ++i) {
        const qint16 code = AnalogState(st).Sample(i);
        low = std::min<qint32>(low, code);
        high = std::max<qint32>(high, code);
        sum += code;
    }
    // Dropping one lowest and one highest code removes a single spike. Codes 400, 410, 900, 405
    // and 395 sum to 2510; without 395 and 900 that leaves 1215, and 1215 / 3 = 405. The ring
    // minimum of 3 keeps the divisor at 1 or more.
    const qint32 trimmed = sum - low - high;
    AnalogState(st).AveragedCode() = qint16(RoundHalfEven(double(trimmed) / (n - 2)));

    const float x1 = eq.PrevLinks[0];
    const float x2 = eq.PrevLinks[1];
    float y1 = eq.PrevLinks[5];
    float y2 = eq.PrevLinks[2];
    // Float calibration replaces only the two y values, each split into a low word in Channel and
    // a high word in Card; x1 and x2 still come from PrevLinks.
    if (eq.Chan[1].Flags == FloatCalibration) {
        y2 = WordsToFloat(eq.Chan[1].Channel, eq.Chan[1].Card);
        y1 = WordsToFloat(eq.Chan[2].Channel, eq.Chan[2].Card);
    }
    if (x2 == x1)
        return;
    const float slope = (y2 - y1) / (x2 - x1);
    const float counted = float(n - 2);
    // The trimmed sum is used rather than the rounded average, so fractions of a code are kept.
    // With a sum of 1215 over 3 codes, x1 = 5, slope 0.05 and y1 = 0 the result is 0.05 * (1215 -
    // 15) / 3 = 20.
    float value = slope * (float(trimmed) - counted * x1) / counted + y1;
    // Calibration floats from the plan may be anything; such a channel shows nothing.
    if (!std::isfinite(value))
        return;

    // The image receives the value before the clamp to zero, the display scale and the rounding,
    // so its readers may see negative numbers and other units than the label.
    plant.tables.Images.AnalogValues.Set(double(value), a.controller - 1, a.card - 1, a.channel - 1);

    if (value < 0)
        value = 0;
    value *= AnalogView(eq).DisplayScale();
    // Scaling can overflow a float that was finite before, hence the second test.
    if (!std::isfinite(value))
        return;
    value = float(RoundHalfEven(SingleValue(value), std::min<int>(eq.AnalogFormat, 15)));

    if (plant.remote.BarCode)
        SendAnalogToRemote(plant, index, value);

    ElementDisplayRecord* label = plant.mimic.Element(index);
    // A value equal to a limit belongs to the upper band: exactly the pre-alarm limit is green,
    // exactly the alarm limit is red. The colour is set ahead of the caption's early return, so it
    // follows the value even while the text stands.
    const qint32 color = value < AnalogView(eq).PreAlarmLimit() ? ColorBelowPreAlarm
        : value < AnalogView(eq).AlarmLimit()                   ? ColorNormal
                                                                : ColorAlarm;
    if (label)
        label->BackColor = color;

    QString text = SingleText(value);

    // Both archives are written before the caption decides whether to return, otherwise a steady
    // value would miss its samples.
    if (logDb && logSample)
        WriteSuspensionsLog(plant, value, index);
    if (plant.settings.trends.TrendEnabled && trendSample)
        SaveTrendRecord(plant, index, value);

    // Zero is handled apart because the band divides by the value. With 20 shown, 20.5 differs by
    // 2.4 % and waits, while 20.7 differs by 3.4 % and is written at once.
    if (value == 0) {
        AnalogState(st).ShownValue() = 0;
    } else if (std::fabs((double(value) - AnalogState(st).ShownValue()) / double(value)) > RefreshBand) {
        AnalogState(st).ShownValue() = value;
    } else if (st.Countdown < RefreshScans) {
        return;
    }
    st.Countdown = 0;
    // Values up to 3 % of the pre-alarm limit read as 0 on the label alone: with a limit of 100,
    // 2.5 shows "0" but has been archived as 2.5.
    if (float(AnalogView(eq).PreAlarmLimit() * 0.03) >= value)
        text = QStringLiteral("0");
    if (label)
        label->Caption = text + QLatin1Char(' ') + FieldText(eq.TechNum);
}

void ShowWeigherValue(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const int n = t.Equip[size_t(index)].Chan[0].Controller;
    if (n < 1 || n > WeightScaleCount)
        return;
    const ScaleWeightTable* weights = plant.valueLinks.Weights;
    // Without a weight table the display reads as zero weight.
    const double kg = weights ? weights->ScaleWeights[size_t(n - 1)] : 0.0;
    const double w = RoundHalfEven(kg / 1000, 2);
    QString text;
    if (w > 77) {
        text = QStringLiteral("??.??");
    } else {
        // 5250 kg becomes 5,25 and is padded to 05,25; 12,50 has its comma at index 2 and stays.
        text = FormatNumber(w, 2);
        // "00.00": at least two digits before the decimal comma.
        if (w >= 0 && text.indexOf(QLatin1Char(',')) == 1)
            text.prepend(QLatin1Char('0'));
    }
    if (ElementDisplayRecord* label = plant.mimic.Element(index))
        label->Caption = text;
}

void SendAnalogToRemote(PlantContext& plant, int index, float value)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    RemoteReport& remote = plant.remote;
    const QString name = FieldText(t.Equip[size_t(index)].Name);
    // The value as shown: the last value sent is kept exactly, so a value
    // with decimals goes out once per change, not on every scan.
    const double shown = SingleValue(value);
    const QString text = SingleText(value);
    // Only the first two rows send, each with its own last value, so the position of a row in the
    // table matters.
    for (size_t row = 0; row < remote.RouterCommands2.size(); ++row) {
        const RouterCommandRow& command = remote.RouterCommands2[row];
        if (command.Name != name)
            continue;
        // The last value sent is not touched while offline, so the current value still goes out
        // after the connection is made if it differs.
        if (!remote.ClientConnected) {
            TryConnect(remote);
            continue;
        }
        const QString message = command.Address + QLatin1Char(';') + text + QLatin1Char('!');
        if (row == 0 && shown != remote.RemoteCmdFlag1) {
            SendData(remote, message);
            remote.RemoteCmdFlag1 = shown;
        } else if (row == 1 && shown != remote.RemoteCmdFlag2) {
            SendData(remote, message);
            remote.RemoteCmdFlag2 = shown;
        }
        remote.TimerCanalEnabled = true;
    }
}

}  // namespace granary
