#pragma once
// What the property windows of measuring elements show and change: the
// bunker with a level or weight measuring system, the weigher channel, the
// M2000 weighing display and the text field with its bell. The windows fill
// their controls from these forms and hand the operator's changes back here;
// the records change in memory at once and reach the plan file only where a
// window saves.
#include <QString>
#include <QStringList>
#include <array>

namespace granary {

struct PlantContext;

// Bunker with a measuring system (element mode 17).
struct GrainTankForm
{
    int Protocol = -1;  // entry of the measuring-system list, -1 none
    QString Name;  // trimmed
    QString TechName;  // trimmed
    // The controller address and channel boxes; the load leaves them empty.
    QString ChannNetAddr;
    QString ChannNum;
};

// The five measuring systems in list order; entry k is stored as k + 1.
QStringList GrainTankProtocols();
// The address pair belongs to the systems that read a controller input.
bool GrainTankHasAddress(int protocol);
// A stored code outside 1..5 selects nothing.
GrainTankForm LoadGrainTank(const PlantContext& plant, int index);
inline const QString GrainTankInputError = QStringLiteral("Ошибочный ввод!");
// Stores the form into the record and the plan file, step by step: a step
// that fails leaves the earlier ones in memory and answers false (the window
// then shows GrainTankInputError and stays open).
bool StoreGrainTank(PlantContext& plant, int index, const GrainTankForm& form);

// Weigher channel on a CP02 board: shown only.
struct ScaleChannelForm
{
    QString Name;  // all 32 characters, or "ВЕСЫ" for a blank name
    QString TechName;
    QString Controller;  // each number empty when 0
    QString Terminal;
    QString Channel;
};
ScaleChannelForm LoadScaleChannel(const PlantContext& plant, int index);

// M2000 weighing display (a text field with LocalControl 3): shown only, but
// its font choice changes the record in memory.
inline constexpr std::array<int, 13> M2000FontSizes { 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
struct M2000Form
{
    QString CommPort;
    QString MaxMass;
    QString Discreteness;
    QString MinMass;
    bool MassTasks = false;
    int FontEntry = -1;  // entry of M2000FontSizes, -1 none
    QString Font;
};
// Selects the record's font (0 counts as 11) as a click would: the record
// then holds the size.
M2000Form LoadM2000Display(PlantContext& plant, int index);
// The size of `entry` into the record's font; the text the font box shows.
QString ChooseM2000Font(PlantContext& plant, int index, int entry);

// Text field of a controller channel with its bell and repaint time.
inline constexpr int TextBoxMinMinutes = 1;
inline constexpr int TextBoxMaxMinutes = 90;
struct TextBoxForm
{
    QString Controller;
    QString Card;
    QString Channel;
    QString Name;  // trimmed
    bool Bell = false;
    QString BellCaption;
    int Minutes = TextBoxMinMinutes;  // the record's minutes kept within 1..90
};
TextBoxForm LoadTextBox(const PlantContext& plant, int index);
QString TextBoxBellCaption(bool on);
// The element's bell acts at once; the record keeps it for the next save.
void SetTextBoxBell(PlantContext& plant, int index, bool on);
void SetTextBoxMinutes(PlantContext& plant, int index, int minutes);
// Writes the record into the plan file; false when nothing was written.
bool SaveTextBox(PlantContext& plant, int index);

}  // namespace granary
