#pragma once
// The small windows of the silo panel as logic: the silo window, its outlet
// gate and level-sensor windows, and the tripper-car window. Each works on a
// copy of its record handed over by its opener and hands it back only when
// accepted; the opener reads the accepted flag once the window has closed
// and saves. None of them writes a file.
#include "silos/bin_blocks.h"
#include "silos/silo_panel.h"

#include <QString>
#include <optional>

namespace granary {

// The hand-over areas, one of each for the station: the windows are modal,
// so one silo, one gate, one sensor and one tripper car are edited at a time.
struct SiloHandOver
{
    SilageRecord EditedSilage;
    bool EditedSilageTopMode = false;
    bool EditedSilageTrolley = false;
    bool EditedSilageChanged = false;

    SiloGateRecord SilGatePropRec;
    QString SilGatePropSiloName;
    bool SilGatePropAccepted = false;

    SiloSensorRecord SensorPropRec;
    QString SensorPropCaption;
    bool SensorPropAccepted = false;

    SiloTrolleyRecord TrolleyPropRec;
    QString TrolleyPropSelName;
    bool TrolleyPropAccepted = false;

    qint16 CerealCropIdx = 0;
    bool CerealCropChanged = false;

    double ActualWeightKg = 0;
    double ActualWeightTime = 0;  // OLE date
    bool ActualWeightChanged = false;
};

namespace SiloWindowText {
inline const QString InputCheckTitle = QStringLiteral("Проверка корректности ввода");
inline const QString GateTimeoutRefused
    = QStringLiteral("Таймаут") + QStringLiteral(" может быть задан только положительным целым числом!");
inline const QString ChatterRefused
    = QStringLiteral("Время антидребезга") + QStringLiteral(" может быть задано только целым числом!");
inline const QString TrolleyTimeoutRefused = QStringLiteral("ОШИБОЧНЫЙ ВВОД ТАЙМ-АУТА!");
inline const QString BottomSensor = QStringLiteral("Датчик нижнего уровня");
inline const QString TopSensor = QStringLiteral("Датчик верхнего уровня");
inline const QString Attention = QStringLiteral("Внимание!");
// Without a configured chief password nobody may change a silo's crop or weight.
QString NoChiefPassword(const QString& projectName);
}  // namespace SiloWindowText

// A number box that shows 0 as empty.
QString NumberOrEmpty(qint64 value);

// ---- gate window ----
QString SilGatePropCaption(const QString& siloName);
// Empty is 0; a whole number of 0..32767, else nothing.
std::optional<qint16> ParseGateTimeout(const QString& text);
struct GateAccept
{
    SiloGateRecord Record;
    bool Changed = false;
};
// Nothing when the time-out is refused.
std::optional<GateAccept> AcceptGate(SiloGateRecord copy, bool repairTicked, const QString& timeoutText);

// ---- level-sensor window ----
QString SensorPropTitle(const QString& caption);
// Empty is 0; a number (rounded as a Long) or nothing.
std::optional<qint32> ParseAntiChatter(const QString& text);
struct SensorAccept
{
    SiloSensorRecord Record;
    bool Changed = false;
};
std::optional<SensorAccept> AcceptSensor(
    SiloSensorRecord copy, bool repairTicked, bool norm0Ticked, const QString& chatterText);

// ---- tripper-car window ----
// The record as the window holds it: every row with a flag word gets its
// present bit.
SiloTrolleyRecord TrolleyOnLoad(SiloTrolleyRecord rec);
// The leading number of the text, halves to even; a text without one is 0.
// Nothing outside 0..30000.
std::optional<qint16> ParseTrolleyTimeout(const QString& text);

// ---- silo window ----
QString SilagePropCaption(const QString& siloName);

// What the silo window shows and enables on opening.
struct SilageWindowState
{
    bool OnlyTop = false;
    bool OnlyBottom = false;
    bool GatePresent = false;
    bool GateButton = false;  // "Свойства задвижки" enabled
    bool TopFrame = false;
    bool BottomFrame = false;
    bool PosEnabled = false;  // "Ремонт позиции тележки" and the code box
    bool TopSensor = false;
    bool BottomSensor = false;
    QString PosCode;
};
SilageWindowState SilageWindowOnLoad(const SilageRecord& s, bool topMode, bool trolley);

// The silo window's working state: its copy and the gate's and sensors'.
struct SilageEdit
{
    SilageRecord Work;
    bool TopMode = false;
    bool PosEnabled = false;
    SiloGateRecord Gate;
    bool GateChanged = false;
    SiloSensorRecord Bottom;
    bool BottomChanged = false;
    SiloSensorRecord Top;
    bool TopChanged = false;

    SilageEdit(const SilageRecord& s, bool topMode, bool trolley);
    // "Записать": the record with the changes, or nothing when none.
    std::optional<SilageRecord> Accept(bool repairTicked, bool posRepairTicked) const;
};

// ---- crop and weight windows ----
// The chief password confirms only when one is configured and the entry is
// exactly it.
bool ChiefPasswordMatches(const QString& entered, const QString& configured);
// Kilograms as the weight window shows them: tonnes to three decimals,
// halves to even, decimal comma ("1,234", "0").
QString ActualWeightText(double kilograms);
// "Сохранить" of the crop window: another listed position is handed back.
void SaveCerealCrop(SiloHandOver& h, qint16 initial, int position, int cropCount);
// "Сохранить" of the weight window with the parsed tonnes: a value other than
// the one shown is handed back in kilograms with the time `now`.
void SaveActualWeight(SiloHandOver& h, double shownKg, double tonnes, double now);

}  // namespace granary
