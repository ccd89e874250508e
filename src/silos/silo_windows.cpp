/*
 * Decides what the silo panel's small windows show, accept and hand back, with no widgets or file
 * access of its own. The parse functions turn entered text into a value, or into nothing when it
 * is refused, and the accept functions apply ticks and values to a copy of the record and report
 * whether anything differed. SilageEdit collects the edits of one silo, including its gate and
 * sensors, until Accept merges them into one record. The crop and weight functions write to the
 * hand-over area only when the value is a new one.
 */
#include "silos/silo_windows.h"

#include "util/vb.h"

#include <QRegularExpression>

namespace granary {

QString NumberOrEmpty(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

QString SilGatePropCaption(const QString& siloName)
{
    // The first letter of "Cилос" is the Latin C, as the operators know the title.
    const QString name = siloName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Cилос") + QStringLiteral(" - Свойства задвижки");
    return QStringLiteral("Cилос") + QStringLiteral(" '") + name + QStringLiteral("'")
        + QStringLiteral(" - Свойства задвижки");
}

std::optional<qint16> ParseGateTimeout(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return qint16(0);
    // The limit of five digits keeps toInt from overflowing before the test against 32767. Signs
    // and decimals are refused, while leading zeros pass: 00120 reads as 120.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int v = t.toInt();
    if (v > 32767)
        return std::nullopt;
    return qint16(v);
}

std::optional<GateAccept> AcceptGate(SiloGateRecord copy, bool repairTicked, const QString& timeoutText)
{
    GateAccept a;
    const qint16 repair = VbBool(repairTicked);
    // The record was passed by value, so this change is simply dropped if the time-out turns out
    // to be refused below.
    if (copy.InRepair != repair) {
        copy.InRepair = repair;
        a.Changed = true;
    }
    const std::optional<qint16> timeout = ParseGateTimeout(timeoutText);
    if (!timeout)
        return std::nullopt;
    if (copy.TravelTime != *timeout) {
        copy.TravelTime = *timeout;
        a.Changed = true;
    }
    a.Record = copy;
    return a;
}

QString SensorPropTitle(const QString& caption)
{
    return (caption.isEmpty() ? QStringLiteral("Датчик силоса ") : caption) + QStringLiteral(" - Свойства");
}

std::optional<qint32> ParseAntiChatter(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const std::optional<double> v = ParseNumber(t);
    if (!v)
        return std::nullopt;
    // Signs and fractions are not refused here, unlike in ParseGateTimeout; the number goes to
    // CLng as it was read.
    return CLng(*v);
}

std::optional<SensorAccept> AcceptSensor(
    SiloSensorRecord copy, bool repairTicked, bool norm0Ticked, const QString& chatterText)
{
    SensorAccept a;
    const std::optional<qint32> chatter = ParseAntiChatter(chatterText);
    if (!chatter)
        return std::nullopt;
    const qint16 repair = VbBool(repairTicked);
    const qint16 norm0 = VbBool(norm0Ticked);
    // Has to come before the three assignments, which would otherwise make each comparison equal
    // and hide the change.
    a.Changed = copy.InRepair != repair || copy.NormAt0 != norm0 || copy.AntiChatterMs != *chatter;
    copy.InRepair = repair;
    copy.NormAt0 = norm0;
    copy.AntiChatterMs = *chatter;
    a.Record = copy;
    return a;
}

SiloTrolleyRecord TrolleyOnLoad(SiloTrolleyRecord rec)
{
    // Bit 0 is added only where another flag already marks the row as used: 4 becomes 5, while 0
    // stays 0.
    for (ChanRecord& row : rec.Signals)
        if (row.Flags != 0)
            row.Flags = qint16(row.Flags | 1);
    return rec;
}

std::optional<qint16> ParseTrolleyTimeout(const QString& text)
{
    const double v = RoundHalfEven(Val(text));
    // The negated range also refuses NaN. Both limits are allowed, and rounding comes first, so
    // 30000.4 passes as 30000 while 30001 is refused.
    if (!(v >= 0 && v <= 30000))
        return std::nullopt;
    return qint16(v);
}

QString SilagePropCaption(const QString& siloName)
{
    const QString name = siloName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Силос") + QStringLiteral(" - Свойства");
    return QStringLiteral("Силос") + QStringLiteral(" '") + name + QStringLiteral("'") + QStringLiteral(" - Свойства");
}

SilageWindowState SilageWindowOnLoad(const SilageRecord& s, bool topMode, bool trolley)
{
    SilageWindowState w;
    // BottomOnly has a meaning only when OnePartOnly is set; for a silo with both parts the two
    // flags stay false.
    if (s.OnePartOnly != 0) {
        w.OnlyBottom = s.BottomOnly != 0;
        w.OnlyTop = s.BottomOnly == 0;
    }
    w.GatePresent = s.Gates.At(0) != nullptr;
    w.TopFrame = topMode;
    w.BottomFrame = !topMode;
    // In top mode the gate belongs to the other part: shown, never opened.
    w.GateButton = w.GatePresent && !topMode;
    w.PosEnabled = topMode && trolley;
    w.TopSensor = s.TopLevelSensor.At(0) != nullptr;
    w.BottomSensor = s.BottomLevelSensor.At(0) != nullptr;
    w.PosCode = NumberOrEmpty(s.TrolleyPosCode);
    return w;
}

// The first gate and sensors are copied out beside Work so that each can be edited separately.
// Where the record has none, a default record takes its place and reaches the silo only if its
// changed flag is set.
SilageEdit::SilageEdit(const SilageRecord& s, bool topMode, bool trolley)
    : Work(s)
    , TopMode(topMode)
    , PosEnabled(topMode && trolley)
{
    if (const SiloGateRecord* g = s.Gates.At(0))
        Gate = *g;
    if (const SiloSensorRecord* b = s.BottomLevelSensor.At(0))
        Bottom = *b;
    if (const SiloSensorRecord* t = s.TopLevelSensor.At(0))
        Top = *t;
}

namespace {

// Overwrites the first element and keeps any others; an array without one is replaced by a new
// array holding just this value.
template <class T> void StoreFirst(StoredArray<T>& array, const T& value)
{
    if (T* first = array.At(0)) {
        *first = value;
        return;
    }
    array = StoredArray<T> { true, 0, { value } };
}

}  // namespace

std::optional<SilageRecord> SilageEdit::Accept(bool repairTicked, bool posRepairTicked) const
{
    // Merging into a copy leaves Work as it was opened, so Accept can be called again with other
    // ticks.
    SilageRecord r = Work;
    bool changed = false;
    if (r.InRepair != VbBool(repairTicked)) {
        r.InRepair = VbBool(repairTicked);
        changed = true;
    }
    // Outside top mode with a trolley the position tick is ignored, and the stored mark survives
    // whatever the box shows.
    if (TopMode && PosEnabled && r.TrolleyPosRepair != VbBool(posRepairTicked)) {
        r.TrolleyPosRepair = VbBool(posRepairTicked);
        changed = true;
    }
    // Top mode only displays the gate, so a gate edit is not merged there; sensor edits are merged
    // in both modes.
    if (!TopMode && GateChanged) {
        StoreFirst(r.Gates, Gate);
        changed = true;
    }
    if (BottomChanged) {
        StoreFirst(r.BottomLevelSensor, Bottom);
        changed = true;
    }
    if (TopChanged) {
        StoreFirst(r.TopLevelSensor, Top);
        changed = true;
    }
    // Ticking a box and unticking it again counts as no change, because the comparison is with the
    // stored marks and not with clicks.
    if (!changed)
        return std::nullopt;
    return r;
}

QString SiloWindowText::NoChiefPassword(const QString& projectName)
{
    return QStringLiteral("Пароль не задан! Укажите ChiefPassword в разделе [Common] файла ") + projectName
        + QStringLiteral("_Devices.ini");
}

bool ChiefPasswordMatches(const QString& entered, const QString& configured)
{
    // Without the test for empty, a blank entry would match a password that was never configured.
    return !configured.isEmpty() && entered == configured;
}

QString ActualWeightText(double kilograms)
{
    QString text = QString::number(RoundHalfEven(kilograms / 1000.0, 3), 'f', 3);
    // The decimal point stops this loop, so zeros of the whole part survive: 10000 kg goes from
    // 10.000 to 10. and then to 10, and 1250 kg ends as 1,25.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A silo's weight can fall below zero, and a tiny negative such as -0.2 kg would otherwise be
    // shown as -0.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

void SaveCerealCrop(SiloHandOver& h, qint16 initial, int position, int cropCount)
{
    // A position outside the list or equal to the initial crop leaves the hand-over as it is; a
    // changed flag set earlier is not cleared.
    if (position < 0 || position >= cropCount || position == initial)
        return;
    h.CerealCropChanged = true;
    h.CerealCropIdx = qint16(position);
}

// Saving without an edit must not lose precision: 1234.4 kg is shown as 1,234, and 1.234 coming
// back counts as unchanged, so the stored weight keeps its 0.4 kg.
void SaveActualWeight(SiloHandOver& h, double shownKg, double tonnes, double now)
{
    // Compared with the number the box showed, read back the way the entry is.
    if (tonnes == ActualWeightText(shownKg).replace(QLatin1Char(','), QLatin1Char('.')).toDouble())
        return;
    h.ActualWeightChanged = true;
    // Three decimals of a tonne are whole kilograms, so 1.2346 becomes 1.235 and is handed back as
    // 1235 kg.
    h.ActualWeightKg = RoundHalfEven(tonnes, 3) * 1000.0;
    h.ActualWeightTime = now;
}

}  // namespace granary
