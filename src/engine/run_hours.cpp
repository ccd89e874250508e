#include "engine/run_hours.h"

#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "exchange/time_work_xml.h"
#include "model/sensor_table.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "engine/plan_reference_copies.h"
#include "util/clock.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/packed.h"
#include "util/text_trim.h"
#include "util/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace granary {

namespace {

constexpr int NameWidth = 32;
// The input images hold controllers, cards and channels 1..64.
constexpr int ImageAddressLimit = 64;
// A folder that refuses the dated copies for good would otherwise keep a
// day's table in memory for every day the station runs.
constexpr size_t MaxHeldCopies = 31;

QString StoredName(const QString& equipName)
{
    return Trim(equipName).leftJustified(NameWidth, QLatin1Char(' '), true);
}

// Counters that reach the top of their word stay there.
qint32 AddOne(qint32 counter)
{
    return counter < std::numeric_limits<qint32>::max() ? counter + 1 : counter;
}

// Compared by the wall clock: a local date and time built from the parts
// would ask the C library for the zone on every scan.
bool SameMinute(const QDateTime& a, const QDateTime& b)
{
    return a.date() == b.date() && a.time().hour() == b.time().hour() && a.time().minute() == b.time().minute();
}

QString TowPath(const QString& projectBase)
{
    return FindFileCaseInsensitive(projectBase + QStringLiteral(".tow"));
}

bool SlotRunsThisMinute(const PlantContext& plant, int i)
{
    const Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[size_t(i)];
    if (eq.Mode != ElementMode::Machine && eq.Mode != ElementMode::Flap && eq.Mode != ElementMode::Gate
        && eq.Mode != ElementMode::Fan)
        return false;
    if (eq.Chan[0].Controller >= 1) {
        const qint16 run = t.EquipState[size_t(i)].RunState;
        return run == 1 || run == 3;
    }
    // Without a controller channel the item's first sensor tells, when
    // MotoSens.xml gives the value it has while the machine runs.
    const MotoSensTable& moto = plant.motoSens;
    if (!moto.MotoSensLoaded)
        return false;
    const auto norma = moto.MotoSensNorma.constFind(i);
    if (norma == moto.MotoSensNorma.cend())
        return false;
    const SensorRecord* sensor = t.Sensors.At(i, 0);
    if (sensor == nullptr)
        return false;
    const ChanRecord& a = sensor->Addr[0];
    const auto inImage = [](int v) { return v >= 1 && v <= ImageAddressLimit; };
    if (!inImage(a.Controller) || !inImage(a.Card) || !inImage(a.Channel))
        return false;
    return plant.tables.Images.InputBits.At(a.Controller - 1, a.Card - 1, a.Channel - 1) == *norma;
}

// The day of `state.CountedCopy` ends before its copy took its minutes: the
// copy keeps the table as it stands now, before the next day's counts start.
void HoldCountedCopy(RunHoursState& state, const std::vector<RunHoursRecord>& records)
{
    std::vector<HeldRunHoursCopy>& held = state.HeldCopies;
    // A copy held before (a clock set back into its day) has older counts.
    std::erase_if(held, [&](const HeldRunHoursCopy& c) { return c.Path == state.CountedCopy; });
    held.push_back({ state.CountedCopy, records });
    if (held.size() > MaxHeldCopies)
        held.erase(held.begin());
    state.CopyPending = false;
}

// Oldest first, so that a day's copy is written before any later one; each
// copy that goes through is let go.
void WriteHeldCopies(RunHoursState& state)
{
    std::vector<HeldRunHoursCopy>& held = state.HeldCopies;
    for (auto c = held.begin(); c != held.end();) {
        QDir().mkpath(QFileInfo(c->Path).absolutePath());
        if (WriteRunHoursFile(c->Path, c->Records, true))
            c = held.erase(c);
        else
            ++c;
    }
}

}  // namespace

QByteArray PackRunHoursRecord(const RunHoursRecord& r)
{
    QByteArray out;
    out.reserve(RunHoursRecordSize);
    PackedWriter w(out);
    w.Text(r.Name, NameWidth);
    w.F64(r.SinceDate);
    w.I32(r.CounterTotal);
    w.I32(r.CounterDay);
    w.I32(r.Spare);
    return out;
}

RunHoursRecord UnpackRunHoursRecord(QByteArrayView bytes)
{
    PackedReader rd(bytes.data(), bytes.size());
    RunHoursRecord r;
    r.Name = rd.Text(NameWidth);
    r.SinceDate = rd.F64();
    r.CounterTotal = rd.I32();
    r.CounterDay = rd.I32();
    r.Spare = rd.I32();
    return r;
}

bool WriteRunHoursFile(const QString& path, const std::vector<RunHoursRecord>& records, bool withHeader)
{
    QByteArray data;
    if (QFile existing(path); existing.exists()) {
        if (!OpenPlainFile(existing))
            return false;
        data = existing.readAll();
    }
    const qsizetype needed = qsizetype(records.size()) * RunHoursRecordSize;
    if (data.size() < needed)
        data.append(QByteArray(needed - data.size(), '\0'));
    for (size_t i = withHeader ? 0 : 1; i < records.size(); ++i)
        data.replace(qsizetype(i) * RunHoursRecordSize, RunHoursRecordSize, PackRunHoursRecord(records[i]));
    return ReplaceFileAtomically(path, data);
}

void ReadTimeOfWork(Tables& t, RunHoursState& state, const QString& projectBase, const QString& programFolder, const QDateTime& now)
{
    const int count = std::max<int>(t.EquipCount, 0);
    t.RunHours.assign(size_t(count) + 1, RunHoursRecord {});
    state.LastCountTime = now;
    if (projectBase.isEmpty())
        return;
    const QString path = TowPath(projectBase);

    if (QFile::exists(path)) {
        QFile file(path);
        if (!OpenPlainFile(file))
            return;
        const QByteArray data = file.readAll();
        for (int i = 1; i <= count; ++i) {
            const QByteArray record = data.mid(qsizetype(i) * RunHoursRecordSize, RunHoursRecordSize);
            t.RunHours[size_t(i)] = UnpackRunHoursRecord(record);
        }
        SinchronizeOfNames(t, state.RefIndex, path, programFolder, now);
        return;
    }

    // A new file: every slot starts now, under its present name. Without a
    // comparison RefIndex stays 0 until the next start.
    const double since = ToOleDate(now);
    const size_t slots = std::min(t.RunHours.size(), t.Equip.size());
    for (size_t i = 1; i < slots; ++i) {
        RunHoursRecord& r = t.RunHours[i];
        r.SinceDate = since;
        r.Name = StoredName(t.Equip[i].Name);
    }
    state.TowPending = !WriteRunHoursFile(path, t.RunHours, false);
}

QString RunHoursCopyName(RunHoursState& state, const QString& programFolder, const QDateTime& when)
{
    const QString folder = FindFileCaseInsensitive(programFolder + QStringLiteral("/ARCH_WT"));
    QDir().mkpath(folder);
    const QString name = folder + QLatin1Char('/') + when.date().toString(QStringLiteral("yyyy-MM-dd"))
        + QLatin1Char('_') + QString::number(state.RefIndex) + QStringLiteral(".tow");
    state.NewDayFlag = !QFile::exists(name);
    return name;
}

void CountRunHours(PlantContext& plant)
{
    Tables& t = plant.tables;
    RunHoursState& state = plant.runHoursInfo;
    const int count = t.EquipCount;
    // Nothing to count before the run-hours file was read.
    if (count < 1 || t.RunHours.size() != size_t(count) + 1 || t.Equip.size() <= size_t(count)
        || t.EquipState.size() <= size_t(count) || plant.settings.ProjectBase.isEmpty())
        return;
    // The calendar minute, not the minute of the hour: a scan that resumes
    // exactly an hour later still accounts.
    const QDateTime now = plant.clock.Now();
    if (state.LastCountTime.isValid() && SameMinute(now, state.LastCountTime)) {
        // A full disk or a folder that cannot be written loses no minute: the
        // table holds them, and the file gets them as soon as it takes them.
        WriteHeldCopies(state);
        if (state.TowPending)
            state.TowPending = !WriteRunHoursFile(TowPath(plant.settings.ProjectBase), t.RunHours, false);
        if (state.CopyPending) {
            QDir().mkpath(QFileInfo(state.CountedCopy).absolutePath());
            state.CopyPending = !WriteRunHoursFile(state.CountedCopy, t.RunHours, true);
        }
        return;
    }

    const QString copy = RunHoursCopyName(state, plant.programFolder, now);
    if (state.CopyPending && copy != state.CountedCopy)
        HoldCountedCopy(state, t.RunHours);
    WriteHeldCopies(state);
    // A new day (or plan version) starts its day counts once, before this
    // minute is counted, so the first minute of the day is in them. A copy
    // that could not be written is still missing a minute later: its day
    // has begun all the same.
    const bool newDay = state.NewDayFlag && copy != state.CountedCopy;
    t.RunHours[0].CounterTotal = state.RefIndex;
    t.RunHours[0].CounterDay = count;
    for (int i = 1; i <= count; ++i) {
        RunHoursRecord& r = t.RunHours[size_t(i)];
        if (newDay)
            r.CounterDay = 0;
        if (SlotRunsThisMinute(plant, i)) {
            r.Name = StoredName(t.Equip[size_t(i)].Name);
            r.CounterTotal = AddOne(r.CounterTotal);
            r.CounterDay = AddOne(r.CounterDay);
        }
    }
    state.LastCountTime = now;
    state.CountedCopy = copy;
    state.TowPending = !WriteRunHoursFile(TowPath(plant.settings.ProjectBase), t.RunHours, false);
    state.CopyPending = !WriteRunHoursFile(copy, t.RunHours, true);

    // The export minutes count only while an export period is set.
    const qint32 period = plant.tables.Controllers.Time_Read_Moto;
    if (period > 0 && ++state.RunHoursXmlMinutes >= period) {
        WriteTimeWorkXml(plant.programFolder, plant.settings.ProjectName, t.Equip, t.RunHours, plant.motoSens);
        state.RunHoursXmlMinutes = 0;
    }
}

}  // namespace granary
