#pragma once
// The two calibration points of an analog channel and the operations of the
// calibration windows on them: the measuring wizard, the typed-in points, the
// one-point correction with its restore, and the simulated raw code of the
// demonstration mode.
//
// A point is kept twice in the plan record: as a whole number and, once the
// points were typed in, as a real copy that the scan prefers while its flag
// holds the mark. Every operation here that writes a whole-number point also
// keeps its real copy equal to it when the real copies are in force;
// otherwise a correction would change the record and not the shown value.
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace granary {

// Plan marks of a calibrated channel (PrevLinks 3 and 4) and of calibration
// values stored as floats in the channel rows (Chan(1).Flags); the scan and
// the calibration windows must agree on them, or a calibrated channel would
// read as uncalibrated.
inline constexpr qint16 CalibratedMark1 = 314;
inline constexpr qint16 CalibratedMark2 = 159;
inline constexpr qint16 FloatCalibration = 314;

struct EquipRecord;
struct EquipStateRecord;
struct PlantContext;

inline const QString CalibAddressRefusedText = QStringLiteral("НЕВЕРНО ВВЕДЕНЫ АДРЕСА!КАЛИБРОВКА НЕВОЗМОЖНА!");
inline const QString CalibCurrentRefusedText = QStringLiteral("НЕВЕРНЫЙ ВВОД ТОКА!КАЛИБРОВКА НЕВОЗМОЖНА!");
inline const QString CalibViewRefusedText = QStringLiteral("НЕВЕРНЫЙ ВВОД!КАЛИБРОВКА НЕ ЗАПИСАНА!");
inline const QString CalibCodeTooSmallText = QStringLiteral("КОД АЦП СЛИШКОМ МАЛ ДЛЯ ВЫПОЛНЕНИЯ КОРРЕКЦИИ!");
inline const QString CalibValueInvalidText = QStringLiteral("НЕДОПУСТИМОЕ ЗНАЧЕНИЕ!");

// The correction needs the running code this far above the zero code, or the
// line through the two points would be too steep to trust.
inline constexpr int CorrectionMinCodeSpan = 50;

// The two points as the channel's record holds them.
struct CalibrationPoints
{
    qint16 Code0 = 0;
    qint16 Code1 = 0;
    // The value at each point: its real copy where that copy's own flag holds
    // the mark, else the whole number.
    float Value0 = 0;
    float Value1 = 0;
};
CalibrationPoints ReadCalibrationPoints(const EquipRecord& eq);

// The averaged raw code the scan keeps for an analog channel.
qint16 AveragedCode(const EquipStateRecord& st);

// An entry of the calibration windows: a number with a decimal point or comma.
std::optional<double> CalibrationEntry(const QString& text);

// The wizard's measurement: one sample of the raw code every 3000 ms of ticks,
// five samples in 15 ticks of 1000 ms.
class CalibrationMeasurement
{
public:
    static constexpr int Samples = 5;
    static constexpr int Ticks = 15;
    static constexpr int SampleEveryMs = 3000;

    // One timer tick of `intervalMs`; true once the fifth sample is taken,
    // and the counts start again from 0.
    bool Tick(const PlantContext& plant, const std::array<int, 3>& zeroBasedAddress, int intervalMs);
    // Progress of the running measurement, 0..100.
    int Percent() const { return progress_ * 100 / Ticks; }
    // The mean of the samples without the smallest and the largest, rounded
    // down, of the last complete measurement.
    qint16 Code() const { return code_; }

private:
    int accumulatorMs_ = 0;
    int progress_ = 0;
    int count_ = 0;
    std::array<float, Samples> samples_ {};
    qint16 code_ = 0;
};

// The mean of five samples without the smallest and the largest, in single precision.
float TrimmedMean(const std::array<float, CalibrationMeasurement::Samples>& samples);

// The calibration wizard's data. Nothing reaches the record before Finish:
// an abandoned wizard leaves the channel as it was.
class AnalogCalibrationWizard
{
public:
    AnalogCalibrationWizard(PlantContext& plant, int index);

    // Takes the channel's address; an invalid one shows CalibAddressRefusedText
    // in the failure line and gives false (the wizard closes).
    bool Load();
    bool AcceptCode(const QString& text) const;
    // One measurement tick; true when the measurement is complete.
    bool Tick(int intervalMs);
    int Percent() const { return measurement_.Percent(); }

    enum class Entry { Taken, Refused, Ignored };
    // The value at point 0, with the zero code just measured. Refused (the
    // failure line shows CalibCurrentRefusedText; the wizard closes) for a
    // text that is no number; Ignored for a number out of the record's range.
    Entry TakeZeroValue(const QString& text);
    // The value at point 1 with the load code just measured; Taken stores
    // both points and writes the record to the plan.
    Entry Finish(const QString& text);

    int Index() const { return index_; }
    qint16 ZeroCode() const { return zeroCode_; }

private:
    std::optional<qint16> WholeEntry(const QString& text, Entry& result) const;

    PlantContext& plant_;
    int index_;
    std::array<int, 3> address_ {};
    CalibrationMeasurement measurement_;
    bool zeroMeasured_ = false;
    qint16 zeroCode_ = 0;
    qint16 zeroValue_ = 0;
};

enum class ViewStore { Stored, Refused, Ignored };
// The four entries of the point view (code 0, code 1, value 1, value 0):
// Refused (CalibViewRefusedText in the failure line) when one is no number,
// Ignored when one does not fit the record, and nothing changes then.
// Stored writes both forms of both points, the restore copies of point 1 and
// the mark, and the record to the plan.
ViewStore StoreViewedCalibration(PlantContext& plant, int index, const std::array<QString, 4>& entries);

enum class CorrectionResult { Done, CodeTooSmall, NotANumber, InvalidValue, Ignored };
// Moves point 1 to the channel's averaged code and the actual value typed.
CorrectionResult CorrectCalibration(PlantContext& plant, int index, const QString& actual);
// Point 1 as the point view last stored it.
bool RestoreCalibration(PlantContext& plant, int index);

// Demonstration: the simulated raw code (switching the simulation on) and
// its scatter in percent; false for a text that is no number that fits.
bool SetImitationCode(PlantContext& plant, int index, const QString& text);
bool SetImitationDelta(PlantContext& plant, int index, const QString& text);
void StopImitation(PlantContext& plant, int index);
// The simulated code and scatter as the imitation window shows them.
qint16 ImitationCode(const PlantContext& plant, int index);
qint16 ImitationDelta(const PlantContext& plant, int index);

// The raw code at the channel's 1-based address, when all its parts are at least 1.
std::optional<qint16> LiveRawCode(const PlantContext& plant, int index);

}  // namespace granary
