#pragma once
// The loading parameters of a bunker weighed by a weighing terminal, or the
// loading task of an M2000 weighing display (frmScaleSet), and the route
// purge time (frmBlast). The widgets (scale_set_ui.h) show and forward.
#include <QString>
#include <QtGlobal>

namespace granary {

struct EquipRecord;
struct PlantContext;

// A spinner with the text box bound to it.
struct MassRow
{
    int Min = 0;
    int Max = 0;
    int Step = 50;
    int Value = 0;
    QString Text;
    bool Visible = true;
};

struct ScaleSetView
{
    bool DebugVisible = false;  // cmdDebugMass and txtDebugMass: demonstration only
    MassRow Row3;  // maximum allowed mass in the bunker
    MassRow Row2;  // mass at which loading ends, or the M2000 task
    bool chkMass = false;
    QString txtDiscrett = QStringLiteral("1");
    QString txtDebugMass;
};

class ScaleSetLogic
{
public:
    ScaleSetLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    bool IsM2000() const;
    void Load();
    void chkMass_Click(bool ticked);
    // Demonstration mode: the typed weight becomes a new reading of the
    // element's terminal.
    void cmdDebugMass_Click(const QString& text);
    // True when the values were stored and the window is to close; false
    // leaves it open with row 2's text corrected.
    bool commSet_Click(const QString& row2Text, int row3Value);

    const ScaleSetView& View() const { return view_; }

private:
    bool Valid() const;
    EquipRecord& Element() const;
    bool InTensOfKg() const;
    bool SetWeighed(const QString& row2Text, int row3Value);
    bool SetM2000(const QString& row2Text);
    // The scan's loading target follows the completion mass at once.
    void ApplyTarget();

    PlantContext& plant_;
    int index_;
    ScaleSetView view_;
    bool loading_ = false;
};

// frmBlast: the purge time spinner, 10 to 120 s in steps of 10.
namespace BlastSpinner {
inline constexpr int Min = 10;
inline constexpr int Max = 120;
inline constexpr int Step = 10;
}  // namespace BlastSpinner

// Load: reads the file into BlastSeconds and returns the spinner's value, 10
// when there is no file, else BlastSeconds when the spinner can show it,
// else `spinner` as it was.
int LoadBlastWindow(PlantContext& plant, int spinner);
// "УСТАНОВИТЬ": writes TimeOfBlast.txt and takes the time into use at once.
bool SetTimeOfBlast(PlantContext& plant, int seconds);

}  // namespace granary
