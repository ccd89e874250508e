#pragma once
// The grain humidifier (equipment kind 131): the values its controller
// measures, each with its quality, the setpoints written to it, its twenty
// requests through the plant-data server, its modes, errors and resets with
// their alarms, the commands and their progress, and what its mimic panel and
// control window show, as data the widgets paint.
#include "alarms/process_records.h"
#include "devices/create_device.h"
#include "devices/device_commands.h"
#include "devices/panel_device.h"
#include "model/equip_record.h"
#include "util/text_trim.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <deque>
#include <optional>
#include <set>
#include <vector>

namespace granary {

struct DeviceCollection;

constexpr int HumidifierDeviceKind = 131;

// What a humidifier's item keeps in the generic fields of its record.
struct HumidifierRecordView
{
    const EquipRecord& eq;
    // The permitted modes, up to the first 0; the first one is the mode the
    // humidifier is configured for and chooses the layout of its panel.
    const std::array<qint16, 12>& PermittedModes() const { return eq.AuxParams; }
    int ConfiguredMode() const { return eq.AuxParams[0]; }
    // The shift-totals code the grain amount is stored under; 0 = none.
    int ShiftCode() const { return eq.PrevLinks[1]; }
    // Humidity, grain-stream and water-stream units, separated by single blanks.
    QString UnitsText() const { return TrimPlanText(eq.PictureFile); }
};

// What the humidifier's panel and control window show. The panel: frame
// "frameHumidifier<index>" with four rows, top to bottom: input humidity
// (lab1), grain stream (lab2), calculated (or given) water stream, current
// water stream (lab3). In the control window frmHumidifierTask tasktxt1 is
// the given humidity and GrainAmountLabel is tasklab6.
struct HumidifierDisplay : DevicePanelDisplay
{
    DeviceLabel labCalcWaterStream;
    DeviceLabel lab3;

    DeviceLabel txtInGrainHum;  // given input humidity
    DeviceLabel tasktxt2;  // correction humidity, with its spinner taskupd2 (tenths)
    qint16 taskupd2 = 0;
    DeviceLabel txtGivenWtrStrm;  // given water stream
    DeviceLabel lblWaterArchive;
    // The names of the setting fields, their captions and set buttons that
    // are enabled for the mode (all of them disabled when the window opens).
    std::set<QString> EnabledControls;
};

// The panel and the window repaint through the same steps as the regulator's.
using HumidifierView = RegulatorView;

class Humidifier : public PanelDevice, public HumidifierControl, public HumidityWatch
{
public:
    // The request slots, in the order Create makes them.
    enum Slot {
        ReadInGivenHumSlot = 0,
        WriteInGivenHumSlot = 1,
        ReadGivenHumSlot = 2,
        WriteGivenHumSlot = 3,
        ReadAdjustHumSlot = 4,
        WriteAdjustHumSlot = 5,
        ReadGivenWaterSlot = 6,
        WriteGivenWaterSlot = 7,
        ResetGrainAmountSlot = 8,
        GrainAmountSlot = 9,
        ResetWaterAmountSlot = 10,
        WaterAmountSlot = 11,
        CommandSlot = 12,
        CommandStateSlot = 13,
        StateSlot = 14,
        ResetAckSlot = 15,
        HumiditySlot = 16,
        GrainStreamSlot = 17,
        CalcWaterSlot = 18,
        WaterStreamSlot = 19,
    };
    static constexpr quint8 NoLinkError = 2;

    Humidifier(frmStartDevices& host, PlantContext& plant, int index);

    // Set-up from the equipment record and the device's settings section;
    // (x, y) is the panel's place on the mimic in twips.
    void Create(qint32 x, qint32 y);
    void Load();

    // ProcessDevice
    bool IsActiveMode() const override;
    // The humidifier keeps no value log of its own.
    void WriteLogFile() override {}

    // HumidifierControl: command 2 starts humidifying, 1 stops it.
    void StartHumidifiyng() override;
    void StopHumidifiyng() override;

    // HumidityWatch
    bool InformAboutHumidityInstabilityFlag() const override { return humInstabilityInformFlag_; }
    void SetInformAboutHumidityInstabilityFlag(bool on) override;
    float InformAboutHumidityInstabilityChangeLimit() const override { return changeLimit_; }
    void SetInformAboutHumidityInstabilityChangeLimit(float limit) override { changeLimit_ = limit; }
    void ClearAvrgInHumidity() override;
    void Write2INI() override;

    // DeviceTaskWindows
    void SetTaskShow() override;
    // The control window's set buttons: the typed text is checked (the parser
    // tells the operator what is wrong) and the value sent; on success `text`
    // holds the normalised text.
    bool ApplyTaskInput(int slot, QString& text);
    // The window's counter resets, once the chief password is confirmed.
    void ResetAmount(int slot);
    // The window's execute button with the command chosen in its list.
    void ExecuteCommand(quint8 code);

    // The regulation modes: their names, whether this humidifier may run
    // one, and the entries of a mode list (all five regulation modes with
    // the permitted ones selected, or the permitted ones alone).
    static QString ModeName(int mode);
    bool isModePermitted(int mode) const;
    struct ModeListEntry
    {
        QString Name;
        int Mode = 0;
        bool Selected = false;
    };
    std::vector<ModeListEntry> FillLstModes(bool isPermittedOnly) const;
    // The commands offered in `mode`, and the mode-changing ones among them.
    void FillCommandList(int mode);
    std::vector<quint8> FillModeCommandList(int mode) const;
    // Enables the setting fields of `mode` (or of every permitted mode);
    // a text box just enabled asks for its value again.
    void EnableControlsForMode(int mode);

    QString name() const;
    // The record's PosCode.
    int Mode() const;

    // The values read from the device; a quality is false in repair.
    float Humidity() const { return humidity_; }
    bool HumidityQual() const { return humidityQual_ && !isRepair(); }
    float InHumidity() const { return inHumidity_; }
    bool InHumidityQual() const { return inHumidityQual_ && !isRepair(); }
    float InGivenHumidity() const { return inGivenHumidity_; }
    // -1 while fresh, else 0 (the quality is a number here).
    float InGivenHumidityQual() const { return inGivenHumidityQual_ && !isRepair() ? -1.0f : 0.0f; }
    qint32 GrainStream() const { return grainStream_; }
    bool GrainStreamQual() const { return grainStreamQual_ && !isRepair(); }
    qint32 CalcWaterStream() const { return calcWaterStream_; }
    bool CalcWaterStreamQual() const { return calcWaterStreamQual_ && !isRepair(); }
    qint32 WaterStream() const { return waterStream_; }
    bool WaterStreamQual() const { return waterStreamQual_ && !isRepair(); }
    bool CurrentModeQual() const { return currentModeQual_ && !isRepair(); }

    // The setpoints: a value out of range is ignored, nothing is sent.
    void SetInGivenHumidity(float value);
    void SetGivenHumidity(float value);
    void SetGivenWaterStream(float value);
    void SetAdjustingHumidity(float value);
    float InGivenHumidityToSet() const { return inGivenHumidityToSet_; }
    float GivenHumidityToSet() const { return givenHumidityToSet_; }
    qint32 GivenWaterStreamToSet() const { return givenWaterStreamToSet_; }
    float AdjustingHumidityToSet() const { return adjustingHumidityToSet_; }

    // The grain-stream setpoint of the grain-stream modes, from the
    // regulators that feed the humidifier, and the value it went out with.
    qint32 GrainStreamToSet = 0;
    qint32 GrainStreamSent() const { return grainStreamSent_; }
    // Called each pass with the streams of the regulators feeding the
    // humidifier; `isBadValue` comes in true when one of them is not valid
    // and is set when the sum does not fit a word.
    void SetStream(const std::vector<qint32>& grainStreams, bool& isBadValue);

    // Flags bit 0x10: the values go to the log database.
    bool isLogDB() const;
    void SetIsLogDB(bool on);

    // The mode the device runs, or the configuration before its first state.
    bool GrainStreamGiven() const { return grainStreamGiven_; }
    bool WaterStreamGiven() const { return waterStreamGiven_; }
    bool InHumidityGiven() const { return inHumidityGiven_; }
    bool InHumidityAndGrainGiven() const { return inHumidityAndGrainGiven_; }
    const QString& Lab1Description() const { return lab1Description_; }
    const QString& Lab2Description() const { return lab2Description_; }
    const QString& CalcWaterDescription() const { return calcWaterDescription_; }

    qint32 HardwareTimeout() const { return hardwareTimeout_; }

    // Input-humidity answers collected for the watch's next mean.
    void AddThinningValue(float value) { thinningValues_.push_back(value); }
    const std::vector<float>& ThinningValues() const { return thinningValues_; }
    // One thinning step of the watch: the collected values become one
    // trimmed mean in the window of means, compared with its extremes.
    void ThinningHumidityValues() override { ThinningHumidityValues(QDateTime::currentDateTime()); }
    void ThinningHumidityValues(const QDateTime& now);
    struct HumidityAverage
    {
        QDateTime Time;
        float Mean = 0;
    };
    const std::deque<HumidityAverage>& HumidityAverages() const { return humidityAverages_; }
    // The grain amount is fetched for the shift totals until the device answers.
    void RequestArchive() override;

    // Units: 1 humidity, 2 grain stream, 3 water stream, 4 grain amount,
    // 5 water amount.
    QString Units1;
    QString Units2;
    QString Units3;
    QString Units4;
    QString Units5;

    const HumidifierDisplay& Display() const { return display_; }

    // The panel's steps the answers and the menus run.
    // After a failed request the colour is refreshed without counting as an answer.
    void UpdateFrameColor(bool answered = true);

protected:
    DeviceFrameRequest BuildRequest(int i) override;
    void FailureCleanup(int i) override;
    bool ApplyValueAnswer(int i, const QByteArray& data) override;
    quint8 ModeAfterCommand(quint8 code) const override;
    void ShowOutcome(int i, bool failed) override;
    quint8 NoLinkCode() const override { return NoLinkError; }
    QString ClassName() const override { return QStringLiteral("Humidifier"); }

    DevicePanelDisplay& Panel() override { return display_; }
    const DevicePanelDisplay& Panel() const override { return display_; }
    QString StateName(quint8 state) const override;
    QString ErrorText(quint8 code) const override;
    bool SeriousError(quint8 code) const override;
    bool StopsOnError(quint8 code) const override;
    QString CommandText(int code) const override;
    QString DoneWord(quint8 command) const override;
    qint32 ModeFrameColor() const override;
    void StateTaken(quint8 state, bool changed, bool visible) override;
    void CommandStateShown(quint8 state, bool changed) override;
    void PaintRepairRows(bool repair) override;
    std::vector<int> TaskSlots() const override;

private:
    // A setpoint write of the program, and any write with its box.
    void ProgramWrite(int slot);
    void SendWrite(int slot);
    void AddHumidityAverage(const QDateTime& time, float mean);
    void ReportInHumidityInstability(float smallest, float largest);
    DeviceLabel* BoxOf(int slot);
    int ShiftCode() const;

    HumidifierDisplay display_;
    bool humInstabilityInformFlag_ = false;
    float changeLimit_ = 1.5f;
    std::vector<float> thinningValues_;
    // The window of means in time order; the order by mean is rebuilt from it
    // on demand, which is cheap for the hour of minute means it holds.
    std::deque<HumidityAverage> humidityAverages_;

    float humidity_ = 0;
    float inHumidity_ = 0;
    float inGivenHumidity_ = 0;
    qint32 grainStream_ = 0;
    qint32 calcWaterStream_ = 0;
    qint32 waterStream_ = 0;
    bool humidityQual_ = false;
    bool inHumidityQual_ = false;
    bool inGivenHumidityQual_ = false;
    bool grainStreamQual_ = false;
    bool calcWaterStreamQual_ = false;
    bool waterStreamQual_ = false;
    bool currentModeQual_ = false;

    float inGivenHumidityToSet_ = 0;
    float givenHumidityToSet_ = 0;
    float adjustingHumidityToSet_ = 0;
    qint32 givenWaterStreamToSet_ = 0;
    qint32 grainStreamSent_ = 0;

    bool grainStreamGiven_ = false;
    bool waterStreamGiven_ = false;
    bool inHumidityGiven_ = false;
    bool inHumidityAndGrainGiven_ = false;
    QString lab1Description_;
    QString lab2Description_;
    QString calcWaterDescription_;
};

// The text of a humidifier command code (1..12) as the command list shows
// it, before its first letter is raised; empty for other codes.
QString HumidifierCommandText(int code);

// The adjusting-humidity spinner counts tenths: the value a text gives it
// (none for a text that is no number or lies outside the spinner's range),
// and the text a spinner value gives back. Either decimal separator is taken.
std::optional<int> AdjustSpinnerValue(const QString& text, int minimum, int maximum);
QString AdjustSpinnerText(int value);

// What the log database records of the humidifier at `equip` (humidity,
// grain stream, calculated and current water stream, mode); nothing when no
// humidifier is there.
std::optional<HumidifierLogValues> HumidifierValuesOf(const DeviceCollection& devices, int equip);

// A humidifier's grain amount as the shift total "TotalGrainStream" under `code`.
void PublishTotalGrainStream(PlantContext& plant, int code, qint32 value);

}  // namespace granary
