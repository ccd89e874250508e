#pragma once
// Filter shakers: outputs of one shaker controller worked with a common
// impulse and pause time. The station keeps their configuration in
// DATA/Shake.txt under the program folder, loads it into the table, and sends
// the configuration, on, off and state requests to the shaker controller; it
// never switches a shaker output itself and evaluates no answer.
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

namespace granary {

struct PlantContext;

struct ShakerRecord
{
    float ImpulseTime = 0.0f;
    float PauseTime = 0.0f;
    quint8 Controller = 0;
    quint8 Card = 0;  // 0..15 in the frames
    quint8 Channel = 0;  // 0..15 in the frames
    friend bool operator==(const ShakerRecord&, const ShakerRecord&) = default;
};

inline constexpr int ShakerTableSize = 513;  // shakers 1..512; entry 0 is not a shaker
inline constexpr int ShakerFrameSlots = 64;  // outputs the frames have room for
inline constexpr int MaxShakerCount = 255;  // the shaker dialog refuses more

// Lives as long as the station; a load overwrites only the entries the file
// names. All shakers share the controller and times of shaker 1.
struct ShakerTable
{
    std::array<ShakerRecord, ShakerTableSize> Shakers {};
    qint32 ShakerCount = 0;
};

// Aux commands (frame type 7) of the shaker controller.
namespace AuxCommand {
inline constexpr quint8 ShakersOff = 32;
inline constexpr quint8 ShakerTimes = 33;
inline constexpr quint8 ShakerChannels = 35;
inline constexpr quint8 ShakersOn = 36;
inline constexpr quint8 ShakerState = 37;
}  // namespace AuxCommand

// DATA/Shake.txt under the program folder.
QString ShakeFilePath(const QString& programFolder);

// Reads Shake.txt (cp1251); `keep` 1 leaves ShakerCount as it is. The first
// faulty line (an index outside 0..512, a number that does not fit its field)
// ends the load quietly, keeping what was read before it. Returns 0.
qint32 LoadShakeConfig(ShakerTable& table, const QString& programFolder, qint32 keep);
// The same reading rules on the file's text.
void ApplyShakeConfig(ShakerTable& table, const QString& text, qint32 keep);
// One line "index*rest": a rest of exactly six ";" fields (controller, card,
// channel, impulse, pause, comment) fills Shakers(index); any other rest
// changes nothing. False when a value does not fit (the load stops there).
bool ParseShakerLine(ShakerTable& table, qint32 index, const QString& rest);

// What the shaker dialog holds: its controller, impulse-time, pause-time and
// count boxes, and per grid row (shaker 1, 2, ...) the number, card and
// channel columns; the grid's time and controller columns are not saved.
struct ShakerDialogRow
{
    QString Number;
    QString Card;
    QString Channel;
};

struct ShakerDialogValues
{
    QString Controller;
    QString ImpulseTime;
    QString PauseTime;
    qint32 Count = 0;
    std::vector<ShakerDialogRow> Rows;
};

// The file text from the dialog: the count line and one line per row 1..Count,
// each ended by CR LF, numbers in the station's format (decimal comma).
QString BuildShakeConfigText(const ShakerDialogValues& dialog);
// Replaces Shake.txt atomically with that text and one more CR LF, then puts
// into the table exactly what the file now holds. False, and the table left
// alone, when the file could not be written.
bool SaveShakeConfig(ShakerTable& table, const QString& programFolder, const ShakerDialogValues& dialog);

// The shaker count the dialog's count box asks for: its leading number,
// halves to even. A count above MaxShakerCount or below 0 is refused
// (nullopt). The frames have room for ShakerFrameSlots shakers only; a frame
// for more is refused where it is built.
std::optional<qint32> ShakerCountOf(const QString& text);
inline const QString ShakerCountTooLarge = QStringLiteral("Слишком большое число");

// The dialog's "save": Shake.txt from the dialog (SaveShakeConfig), then off
// twice and the whole configuration three times to the controller. A file
// that could not be written is logged and sends nothing (false).
bool SaveShakeFile(PlantContext& plant, const ShakerDialogValues& dialog);

// Frames to the controller of shaker 1, queued once each; the callers repeat
// them. A frame whose count, card, channel or time does not fit its field is
// refused with a log line; so are the on and channel frames for more shakers
// than their ShakerFrameSlots slots.
void ShakersOn(PlantContext& plant);
void SendShakerTimes(PlantContext& plant);
void SendShakerChannels(PlantContext& plant);
void RequestShakerState(PlantContext& plant);
void ShakersOff(PlantContext& plant);

}  // namespace granary
