/*
 * Loads, checks and stores the loading masses of one weighed bunker or the task of an M2000
 * display, and reads and writes the purge time. Load fills the rows from the plan record and sets
 * their ranges; SetWeighed checks the typed mass against those ranges, so Load has to run first.
 * The rows show the completion mass in kilograms, while some plants store it in tens of them, so
 * reads and writes of it convert.
 */
#include "commands/scale_set.h"

#include "commands/element_record_save.h"
#include "fieldbus/field_bus_images.h"
#include "model/blast_time_file.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "plant/text_field_view.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFileInfo>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace granary {

namespace {

constexpr int M2000Display = 3;  // LocalControl of an M2000 weighing display
constexpr qint16 EndOnMassFlag = 8;
constexpr int Row2DesignMin = 100;

// std::clamp is undefined when its upper bound is below the lower one, hence the max: with Min 100
// and Max 60 the row takes 100.
void SetRow(MassRow& row, int value)
{
    row.Value = std::clamp(value, row.Min, std::max(row.Min, row.Max));
    row.Text = QString::number(row.Value);
}

}  // namespace

ScaleSetLogic::ScaleSetLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

bool ScaleSetLogic::Valid() const
{
    return IsEquipIndex(plant_.tables, index_);
}

EquipRecord& ScaleSetLogic::Element() const
{
    return plant_.tables.Equip[static_cast<size_t>(index_)];
}

bool ScaleSetLogic::IsM2000() const
{
    return Valid() && Element().LocalControl == M2000Display;
}

// Two plants keep the masses in tens of kilograms.
bool ScaleSetLogic::InTensOfKg() const
{
    return plant_.settings.Site.HasWeighingTerminalFields();
}

void ScaleSetLogic::Load()
{
    view_.DebugVisible = !plant_.settings.WorkMode;
    if (!Valid())
        return;
    EquipRecord& eq = Element();
    int u = TextFieldView(eq).MassUpperLimit() * (InTensOfKg() ? 10 : 1);
    int l = TextFieldView(eq).MassLowerLimit();
    // An unset upper limit gives the range 100 to 200. Otherwise the lower limit is pushed down
    // until the range spans at least 100, so 250 and 200 become 150 to 250.
    if (u < 1) {
        u = 200;
        l = 100;
    }
    if (u - l < 100)
        l = u - 100;
    view_.Row3.Min = l;
    view_.Row3.Max = u;
    SetRow(view_.Row3, u);
    view_.Row2.Min = Row2DesignMin;
    view_.Row2.Max = u;

    loading_ = true;
    if (IsM2000()) {
        view_.Row3.Visible = false;
        view_.Row2.Max = eq.RepairMark;
        view_.Row2.Min = TextFieldView(eq).M2000Lowest();
        view_.Row2.Step = std::max<int>(1, TextFieldView(eq).M2000Step());
        SetRow(view_.Row2, int(RoundHalfEven(TextFieldView(eq).M2000Task())));
        view_.txtDiscrett = QString::number(TextFieldView(eq).M2000Step());
        view_.chkMass = (eq.Flags & EndOnMassFlag) != 0;
    } else {
        qint16& maximum = TextFieldView(eq).MaximumMass();
        int m = maximum;
        if (m < 1) {
            m = 500;
            maximum = 500;
        }
        // The default goes into the record in memory, the cap into the row alone: with an unset
        // maximum and an upper limit of 200 the record gets 500 and the row shows 200.
        if (m >= u)
            m = u;
        SetRow(view_.Row3, m);
        int c = 0;
        if (InTensOfKg()) {
            c = TextFieldView(eq).CompletionMass() * 10;
            if (c < 1) {
                c = 100;
                TextFieldView(eq).CompletionMass() = 10;
            }
        } else {
            c = TextFieldView(eq).CompletionMass();
            if (c < 1) {
                c = 100;
                TextFieldView(eq).CompletionMass() = 100;
            }
        }
        if (c >= u)
            c = u;
        SetRow(view_.Row2, c);
        view_.chkMass = (eq.Flags & EndOnMassFlag) != 0;
        if (!plant_.settings.WorkMode)
            view_.txtDebugMass = plant_.busImages.AswikText.At(eq.Chan[0].Controller - 1);
    }
    loading_ = false;
}

// The tick is saved at once, without waiting for commSet_Click. While Load runs the flag bit is
// left as it is.
void ScaleSetLogic::chkMass_Click(bool ticked)
{
    view_.chkMass = ticked;
    if (!Valid())
        return;
    EquipRecord& eq = Element();
    if (!loading_)
        eq.Flags = static_cast<qint16>(ticked ? (eq.Flags | EndOnMassFlag) : (eq.Flags & ~EndOnMassFlag));
    SaveElementRecord(plant_, index_);
}

// Text that is no number counts as 0. An M2000 gets the value in ScaleData alone; the others also
// get it in the Aswik images, from which Load reads the text back.
void ScaleSetLogic::cmdDebugMass_Click(const QString& text)
{
    if (plant_.settings.WorkMode || !Valid())
        return;
    const int t = Element().Chan[0].Controller;
    const std::optional<double> number = ParseNumber(text);
    view_.txtDebugMass = number ? text : QStringLiteral("0");
    const double value = number.value_or(0.0);
    if (!IsM2000()) {
        FieldBusImages& bus = plant_.busImages;
        bus.AswikText.Set(view_.txtDebugMass, t - 1);
        bus.AswikState.Set(true, t - 1);
        bus.AswikWeight.Set(value, t - 1);
    }
    plant_.tables.Images.ScaleData.Set(QVariant(value), t - 1, 0, 5);
}

bool ScaleSetLogic::commSet_Click(const QString& row2Text, int row3Value)
{
    if (!Valid())
        return false;
    return IsM2000() ? SetM2000(row2Text) : SetWeighed(row2Text, row3Value);
}

bool ScaleSetLogic::SetWeighed(const QString& row2Text, int row3Value)
{
    EquipRecord& eq = Element();
    SetRow(view_.Row3, row3Value);
    TextFieldView(eq).MaximumMass() = static_cast<qint16>(view_.Row3.Value);
    MassRow& row2 = view_.Row2;
    const std::optional<double> number = ParseNumber(row2Text);
    const std::optional<qint16> whole = number ? CInt(*number) : std::nullopt;
    // No number, or one that does not fit 16 bits: the row's last value goes back into the box.
    if (!whole) {
        row2.Text = QString::number(row2.Value);
        return false;
    }
    // An out-of-range mass is moved to the nearest limit but still refused, so the operator sees
    // the corrected value before confirming: with a maximum of 200, 350 becomes 200.
    if (*whole > row2.Max || *whole < row2.Min) {
        SetRow(row2, *whole);
        return false;
    }
    SetRow(row2, *whole);
    if (InTensOfKg()) {
        // Halves round to even: 125 kg is stored as 12 and 135 kg as 14.
        const std::optional<qint16> tens = CInt(row2.Value / 10.0);
        if (!tens)
            return false;
        TextFieldView(eq).CompletionMass() = *tens;
    } else {
        TextFieldView(eq).CompletionMass() = static_cast<qint16>(row2.Value);
    }
    ApplyTarget();
    SaveElementRecord(plant_, index_);
    return true;
}

// An out-of-range task is moved to the nearest limit and accepted, where SetWeighed would refuse
// it. The fraction is dropped first, so 120.9 becomes 120.
bool ScaleSetLogic::SetM2000(const QString& row2Text)
{
    EquipRecord& eq = Element();
    const std::optional<double> number = ParseNumber(row2Text);
    if (!number || !std::isfinite(*number))
        return false;
    const double e = std::floor(*number);
    if (e > eq.RepairMark)
        TextFieldView(eq).M2000Task() = float(eq.RepairMark);
    else if (e > TextFieldView(eq).M2000Lowest())
        TextFieldView(eq).M2000Task() = float(e);
    else
        TextFieldView(eq).M2000Task() = float(TextFieldView(eq).M2000Lowest());
    view_.Row2.Value = int(TextFieldView(eq).M2000Task());
    view_.Row2.Text = QString::number(view_.Row2.Value);
    SaveElementRecord(plant_, index_);
    return true;
}

void ScaleSetLogic::ApplyTarget()
{
    // The scan sets this target once, in its first cycle, on the plants whose
    // text fields read weighing terminals; a changed completion mass takes
    // effect without a restart.
    if (!InTensOfKg())
        return;
    plant_.tables.EquipState[static_cast<size_t>(index_)].Total
        = qint32(TextFieldView(Element()).CompletionMass()) * 10;
}

// Without the file only the spinner goes to 10 and BlastSeconds keeps its value. A time outside
// the spinner's range, such as 150, stays in BlastSeconds although the spinner can't show it.
int LoadBlastWindow(PlantContext& plant, int spinner)
{
    const QString path = FindFileCaseInsensitive(plant.programFolder + QStringLiteral("/DATA/TimeOfBlast.txt"));
    if (!QFileInfo(path).isFile())
        return BlastSpinner::Min;
    ReadTimeOfBlast(plant.programFolder, plant.settings.blast);
    const qint32 seconds = plant.settings.blast.BlastSeconds;
    if (seconds < BlastSpinner::Min || seconds > BlastSpinner::Max)
        return spinner;
    return seconds;
}

// The file is written first, so a failed write leaves the time in use unchanged. The range is not
// checked here; that is up to the caller.
bool SetTimeOfBlast(PlantContext& plant, int seconds)
{
    if (!WriteTimeOfBlast(plant.programFolder, seconds))
        return false;
    plant.settings.blast.BlastSeconds = seconds;
    return true;
}

}  // namespace granary
