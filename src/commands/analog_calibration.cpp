/*
 * Measures, stores, corrects and restores the two calibration points of an analog channel, and
 * sets its simulated raw code. The wizard runs in a fixed order: Load, Tick until true,
 * TakeZeroValue, Tick until true, Finish; the zero point waits in the wizard until Finish writes
 * both. StoreViewedCalibration writes four typed numbers together with the copies that
 * RestoreCalibration reads back. The wizard, the correction and the restore all write through
 * WritePoint0 and WritePoint1, which keep the real copies in step. A changed point goes into the
 * table in memory first and then to the plan through SaveRecord.
 */
#include "commands/analog_calibration.h"

#include "commands/command_frames.h"
#include "commands/counter_correction.h"
#include "plant/io_address.h"
#include "model/equip_index.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/analog_view.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QLoggingCategory>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace granary {

namespace {

// Where the record keeps the points (PrevLinks) and the restore copies.
constexpr size_t Code0Slot = 0;
constexpr size_t Code1Slot = 1;
constexpr size_t Value1Slot = 2;
constexpr size_t MarkASlot = 3;
constexpr size_t MarkBSlot = 4;
// Value 0 lies behind the two marks and not beside value 1, so the slots cannot be walked as code
// and value pairs.
constexpr size_t Value0Slot = 5;
// Channel rows holding the real copies: Card the upper, Channel the lower 16 bits.
constexpr size_t Real1Row = 1;
// The rows run opposite to the points: row 1 holds value 1 and row 2 holds value 0. Row 0 is the
// channel's own address.
constexpr size_t Real0Row = 2;
// The averaged code follows the scan's ring of raw codes in the run state.
constexpr size_t AvgCodeWord = 20;

// Joins the two 16-bit halves into the bits of a float. The casts to quint16 stop a negative half
// from spreading its sign into the upper bits: 0.1 is 0x3DCCCCCD, kept as Card 15820 and Channel
// -13107.
float RowReal(const ChanRecord& row)
{
    return std::bit_cast<float>(quint32(quint16(row.Card)) << 16 | quint16(row.Channel));
}

// Sets the row's flag along with the value, so writing a real copy also marks it as valid.
void SetRowReal(ChanRecord& row, float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    row.Flags = FloatCalibration;
    row.Card = qint16(quint16(bits >> 16));
    row.Channel = qint16(quint16(bits & 0xFFFF));
}

bool RealCopiesInForce(const EquipRecord& eq)
{
    // The scan tests this one flag for both points.
    return eq.Chan[Real1Row].Flags == FloatCalibration;
}

// Only the wizard's Finish and the point view set the marks; a correction or a restore leaves them
// as they are.
void SetMark(EquipRecord& eq)
{
    eq.PrevLinks[MarkASlot] = CalibratedMark1;
    eq.PrevLinks[MarkBSlot] = CalibratedMark2;
}

// The whole-number operations: the real copy follows where the scan reads it.
void WritePoint0(EquipRecord& eq, qint16 code, qint16 value)
{
    // The whole numbers are written in any case. The real copy of point 0 follows on the flag of
    // row 1, not of its own row 2, because that is the flag the scan goes by.
    eq.PrevLinks[Code0Slot] = code;
    eq.PrevLinks[Value0Slot] = value;
    if (RealCopiesInForce(eq))
        SetRowReal(eq.Chan[Real0Row], float(value));
}

void WritePoint1(EquipRecord& eq, qint16 code, qint16 value)
{
    eq.PrevLinks[Code1Slot] = code;
    eq.PrevLinks[Value1Slot] = value;
    // A channel without real copies keeps to whole numbers: this write never switches the copies
    // on by itself.
    if (RealCopiesInForce(eq))
        SetRowReal(eq.Chan[Real1Row], float(value));
}

// The callers do not use the result: the new points stay in memory whether or not the plan was
// written, and a failed write is reported in the log.
bool SaveRecord(PlantContext& plant, int index)
{
    // Without a project there is no plan name to build, so this returns before the lookup and logs
    // nothing.
    if (plant.settings.ProjectBase.isEmpty())
        return false;
    const QString plan = FindFileCaseInsensitive(plant.settings.ProjectBase + QStringLiteral(".pln11"));
    QString error;
    if (SaveEquipRecord(plant.tables.Equip, plan, index, &error))
        return true;
    qCWarning(lcCommandRefusals).noquote()
        << QStringLiteral("calibration of item %1 not saved in the plan: %2").arg(index).arg(error);
    return false;
}

// Gives a pointer into the live table, so edits through it change the record the rest of the
// program sees; nullptr for a bad index.
EquipRecord* Channel(PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index) ? &plant.tables.Equip[size_t(index)] : nullptr;
}

std::optional<qint16> FloorToInt16(double value)
{
    const double whole = std::floor(value);
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // Flooring comes first: 32767.9 gives 32767, 32768 is refused and -0.5 gives -1.
    if (!(whole >= -32768.0 && whole <= 32767.0))
        return std::nullopt;
    return qint16(whole);
}

}  // namespace

CalibrationPoints ReadCalibrationPoints(const EquipRecord& eq)
{
    CalibrationPoints p;
    // Codes have a single, whole-number form; only the values may have a real copy.
    p.Code0 = eq.PrevLinks[Code0Slot];
    p.Code1 = eq.PrevLinks[Code1Slot];
    // Each real copy counts only while its own flag holds the fixed mark the
    // scan tests; a channel never typed in has 0 in both the flag and its
    // mark slot, and must show its whole numbers.
    p.Value1 = eq.Chan[Real1Row].Flags == FloatCalibration ? RowReal(eq.Chan[Real1Row])
                                                           : float(eq.PrevLinks[Value1Slot]);
    p.Value0 = eq.Chan[Real0Row].Flags == FloatCalibration ? RowReal(eq.Chan[Real0Row])
                                                           : float(eq.PrevLinks[Value0Slot]);
    return p;
}

qint16 AveragedCode(const EquipStateRecord& st)
{
    return AnalogState(st).AveragedCode();
}

std::optional<double> CalibrationEntry(const QString& text)
{
    QString entry = text;
    // Both decimal signs take one path: 4.5 becomes 4,5 before it is tested and parsed.
    entry.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!IsNumeric(entry))
        return std::nullopt;
    return ParseNumber(entry);
}

float TrimmedMean(const std::array<float, CalibrationMeasurement::Samples>& samples)
{
    // Takes one smallest and one largest sample out of the sum. Samples 100, 102, 101, 500 and 0
    // add up to 803; less 500 and 0 that is 303, and a third of it is 101. With equal samples two
    // of them drop out and the mean is unchanged.
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    const float sum = std::accumulate(samples.begin(), samples.end(), 0.0f);
    return (sum - *low - *high) / float(CalibrationMeasurement::Samples - 2);
}

bool CalibrationMeasurement::Tick(const PlantContext& plant, const std::array<int, 3>& address, int intervalMs)
{
    // Capped so that Percent never passes 100 when ticks are shorter than 1000 ms and more than 15
    // are needed.
    progress_ = std::min(progress_ + 1, Ticks);
    accumulatorMs_ += intervalMs;
    if (accumulatorMs_ < SampleEveryMs)
        return false;
    // Time beyond 3000 ms is dropped, not carried over: ticks of 2000 ms give a sample every 4000
    // ms.
    accumulatorMs_ = 0;
    samples_[size_t(count_)] = plant.tables.Images.AnalogInputs.At(address[0], address[1], address[2]);
    if (++count_ < Samples)
        return false;
    // Restarting here lets the next Tick begin the second measurement without a separate reset.
    // Percent falls back to 0 at the same moment, while Code keeps its result until five new
    // samples are in.
    count_ = 0;
    progress_ = 0;
    // Five 16-bit codes: the mean fits the record.
    code_ = qint16(std::floor(TrimmedMean(samples_)));
    return true;
}

AnalogCalibrationWizard::AnalogCalibrationWizard(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

bool AnalogCalibrationWizard::Load()
{
    const EquipRecord* eq = Channel(plant_, index_);
    // A bad index gets a default row, so it goes through the same address check and message as a
    // wrong address.
    const ChanRecord chan = eq ? eq->Chan[0] : ChanRecord {};
    if (CheckIoAddress(plant_, chan.Controller, chan.Card, chan.Channel, IoAddressKind::ControllerIo) < 1) {
        ShowFailureMsg(plant_, CalibAddressRefusedText);
        return false;
    }
    // The record counts from 1 and the input image from 0: controller 3, card 2, channel 5 is read
    // at 2, 1, 4.
    address_ = { chan.Controller - 1, chan.Card - 1, chan.Channel - 1 };
    return true;
}

bool AnalogCalibrationWizard::AcceptCode(const QString& text) const
{
    return ServiceCodeAccepted(plant_.settings.serviceCodes, text, true);
}

bool AnalogCalibrationWizard::Tick(int intervalMs)
{
    // Before a successful Load the address is 0, 0, 0, which is the first input, so Load has to
    // come first.
    return measurement_.Tick(plant_, address_, intervalMs);
}

// Separates two failures through `result`: a text that is no number shows the message and gives
// Refused, while a number outside 16 bits gives Ignored without a message. A fraction is floored,
// so 12.7 is taken as 12.
std::optional<qint16> AnalogCalibrationWizard::WholeEntry(const QString& text, Entry& result) const
{
    const std::optional<double> entry = IsNumeric(text) ? ParseNumber(text) : std::nullopt;
    if (!entry) {
        ShowFailureMsg(plant_, CalibCurrentRefusedText);
        result = Entry::Refused;
        return std::nullopt;
    }
    const std::optional<qint16> whole = FloorToInt16(*entry);
    result = whole ? Entry::Taken : Entry::Ignored;
    return whole;
}

AnalogCalibrationWizard::Entry AnalogCalibrationWizard::TakeZeroValue(const QString& text)
{
    Entry result = Entry::Ignored;
    const std::optional<qint16> value = WholeEntry(text, result);
    if (!value)
        return result;
    zeroValue_ = *value;
    // Copied now because the second measurement overwrites the code. Call this after Tick returned
    // true and before the next measurement completes.
    zeroCode_ = measurement_.Code();
    zeroMeasured_ = true;
    return Entry::Taken;
}

AnalogCalibrationWizard::Entry AnalogCalibrationWizard::Finish(const QString& text)
{
    Entry result = Entry::Ignored;
    const std::optional<qint16> value = WholeEntry(text, result);
    EquipRecord* eq = Channel(plant_, index_);
    // With a good number but no channel or no zero point, `result` already says Taken, so Ignored
    // is returned in its place.
    if (!value || !eq || !zeroMeasured_)
        return value ? Entry::Ignored : result;
    // Point 0 comes from the copies made by TakeZeroValue, point 1 from the measurement that has
    // just ended.
    WritePoint0(*eq, zeroCode_, zeroValue_);
    WritePoint1(*eq, measurement_.Code(), *value);
    SetMark(*eq);
    SaveRecord(plant_, index_);
    return Entry::Taken;
}

ViewStore StoreViewedCalibration(PlantContext& plant, int index, const std::array<QString, 4>& entries)
{
    EquipRecord* eq = Channel(plant, index);
    if (!eq)
        return ViewStore::Ignored;
    // All four texts are parsed, and then all four are fitted to 16 bits, before the first write.
    // One bad entry therefore leaves the whole record as it was.
    std::array<double, 4> e {};
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::optional<double> entry = CalibrationEntry(entries[i]);
        if (!entry) {
            ShowFailureMsg(plant, CalibViewRefusedText);
            return ViewStore::Refused;
        }
        e[i] = *entry;
    }
    std::array<qint16, 4> whole {};
    for (size_t i = 0; i < e.size(); ++i) {
        const std::optional<qint16> w = CInt(e[i]);
        if (!w)
            return ViewStore::Ignored;
        whole[i] = *w;
    }
    eq->PrevLinks[Code0Slot] = whole[0];
    eq->PrevLinks[Code1Slot] = whole[1];
    AnalogView(*eq).SavedCode1() = whole[1];
    eq->PrevLinks[Value1Slot] = whole[2];
    // The real copy takes the number as typed, so 12.5 keeps its fraction here while the slot
    // above holds a whole number.
    SetRowReal(eq->Chan[Real1Row], float(e[2]));
    AnalogView(*eq).SavedValue1() = whole[2];
    eq->PrevLinks[Value0Slot] = whole[3];
    SetRowReal(eq->Chan[Real0Row], float(e[3]));
    SetMark(*eq);
    SaveRecord(plant, index);
    return ViewStore::Stored;
}

CorrectionResult CorrectCalibration(PlantContext& plant, int index, const QString& actual)
{
    EquipRecord* eq = Channel(plant, index);
    if (!eq)
        return CorrectionResult::Ignored;
    const qint16 a = AveragedCode(plant.tables.EquipState[size_t(index)]);
    // Tested before the text is read, so a low code is reported even with an empty entry. With
    // Code0 at 800, an averaged 849 is refused and 850 is accepted.
    if (int(a) - int(eq->PrevLinks[Code0Slot]) < CorrectionMinCodeSpan)
        return CorrectionResult::CodeTooSmall;
    const std::optional<double> entry = CalibrationEntry(actual);
    if (!entry)
        return CorrectionResult::NotANumber;
    const std::optional<qint16> v = CInt(*entry);
    if (!v)
        return CorrectionResult::Ignored;
    if (*v <= 0)
        return CorrectionResult::InvalidValue;
    // Only point 1 moves; point 0 stays and the line turns about it.
    WritePoint1(*eq, a, *v);
    SaveRecord(plant, index);
    return CorrectionResult::Done;
}

bool RestoreCalibration(PlantContext& plant, int index)
{
    EquipRecord* eq = Channel(plant, index);
    if (!eq)
        return false;
    // Code and value return together, as a pair from two different calibrations would give a wrong
    // line. The copies are set by StoreViewedCalibration, not by the wizard or the correction.
    WritePoint1(*eq, AnalogView(*eq).SavedCode1(), AnalogView(*eq).SavedValue1());
    SaveRecord(plant, index);
    return true;
}

bool SetImitationCode(PlantContext& plant, int index, const QString& text)
{
    const std::optional<double> entry = IsNumeric(text) ? ParseNumber(text) : std::nullopt;
    const std::optional<qint16> code = entry ? CInt(*entry) : std::nullopt;
    if (!code || !IsEquipIndex(plant.tables, index))
        return false;
    EquipStateRecord& st = plant.tables.EquipState[size_t(index)];
    AnalogState(st).DemoCode() = *code;
    // Switched on after the code is in place, so the simulation does not start with the previous
    // code.
    st.ManualSet = VbTrue;
    return true;
}

bool SetImitationDelta(PlantContext& plant, int index, const QString& text)
{
    const std::optional<double> entry = IsNumeric(text) ? ParseNumber(text) : std::nullopt;
    const std::optional<qint16> delta = entry ? CInt(*entry) : std::nullopt;
    if (!delta || !IsEquipIndex(plant.tables, index))
        return false;
    // Changes the scatter alone; it does not switch the simulation on.
    AnalogState(plant.tables.EquipState[size_t(index)]).DemoSpreadPercent() = *delta;
    return true;
}

void StopImitation(PlantContext& plant, int index)
{
    // Clears only the switch. The code and scatter remain and are still returned by ImitationCode
    // and ImitationDelta.
    if (IsEquipIndex(plant.tables, index))
        plant.tables.EquipState[size_t(index)].ManualSet = VbFalse;
}

qint16 ImitationCode(const PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index) ? AnalogState(plant.tables.EquipState[size_t(index)]).DemoCode() : 0;
}

qint16 ImitationDelta(const PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index) ? AnalogState(plant.tables.EquipState[size_t(index)]).DemoSpreadPercent()
                                             : 0;
}

std::optional<qint16> LiveRawCode(const PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return std::nullopt;
    const ChanRecord& chan = plant.tables.Equip[size_t(index)].Chan[0];
    // A part of 0 would turn into index -1 below. The address is read anew on each call, so a
    // changed address is followed at once.
    if (chan.Controller < 1 || chan.Card < 1 || chan.Channel < 1)
        return std::nullopt;
    return plant.tables.Images.AnalogInputs.At(chan.Controller - 1, chan.Card - 1, chan.Channel - 1);
}

}  // namespace granary
