#include "routes/building/route_commands.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "exchange/remote_report.h"
#include "exchange/truck_intake.h"
#include "model/equip_index.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "plant/status_element_view.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_selection.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_blocking.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_failure_monitor.h"
#include "routes/sequencing/route_groups.h"
#include "routes/sequencing/route_handover.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_release.h"
#include "routes/sequencing/route_silos.h"
#include "routes/sequencing/route_start.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_stop.h"
#include "commands/start_signal.h"
#include "util/atomic_file.h"
#include "util/vb_color.h"

#include <QDir>
#include <QFile>

namespace granary {

namespace {

const QString StartCommandText = QStringLiteral("КОМАНДА:ПУСК МАРШРУТА");
const QString RestartCommandText = QStringLiteral("КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ");
const QString PlannedStopText = QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ");
const QString ImmediateStopText = QStringLiteral("КОМАНДА:НЕМЕДЛЕННАЯ ОСТАНОВКА МАРШР");
const QString CropMismatchText = QStringLiteral("ПУСК НЕВОЗМОЖЕН,НЕСОВПАДЕНИЕ КУЛЬТУР");
const QString SensorsTrippedText = QStringLiteral(" ПУСК НЕВОЗМОЖЕН! ЕСТЬ СРАБОТАННЫЕ ДАТЧИКИ! ");

// The crops of the plant that names its crops by class.
const char* const FixedCrops[] = { "Пшеница 2кл", "Пшеница 3кл", "Пшеница 4кл", "Пшеница 5кл", "Пшеница 6кл",
    "Помольн.партия", "Ячмень", "Рожь", "Зерн.отходы1", "Зерн.отходы2", "Зерн.отходы3", "Мелкое зерно",
    "Побочн продукт", "Кукуруза", "Овес", "Рапс", "Подсолнечник", "Рис" };

RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

QString Padded(const QString& text)
{
    return text.leftJustified(32, QLatin1Char(' '), true);
}

QString UnreadyText(int n)
{
    return QStringLiteral("Пуск невозможен!Маршрут") + QString::number(n) + QStringLiteral(" не подготовлен!");
}

// The route a rebuild or join question asked about, while the route toolbar
// still holds it; 0 once the toolbar has let it go. The window may stay open
// while the operator lets the workplace go and presses another: its answer
// is then about no route on the toolbar.
int OnToolbar(const PlantContext& plant, int asked)
{
    return asked >= 1 && plant.routeCycle.CurRouteNum == asked ? asked : 0;
}

void SetAt(std::vector<QString>& texts, int route, const QString& text)
{
    if (route >= 0 && size_t(route) < texts.size())
        texts[size_t(route)] = text;
}

QString At(const std::vector<QString>& texts, int route)
{
    return route >= 0 && size_t(route) < texts.size() ? texts[size_t(route)] : QString();
}

// The element a list code stands for, or nullptr.
const EquipRecord* EquipOf(const Tables& t, qint16 code)
{
    const int i = t.CodeIndex(code);
    return IsEquipIndex(t, i) ? &t.Equip[size_t(i)] : nullptr;
}

// Name of a route end as the window shows it: a silo element by the silo
// number typed for the route, any other element by its name.
QString EndName(const EquipRecord* e, const QString& siloNumber, bool trimmed)
{
    if (!e)
        return QString();
    if (e->Mode == ElementMode::Silo)
        return QStringLiteral("Силос ") + (trimmed ? siloNumber.trimmed() : siloNumber);
    return trimmed ? e->Name.trimmed() : Padded(e->Name);
}

// Name of a route end in the route archive: as the window names it, but a
// silo with no number typed (a workplace composes and prepares its route
// without one) by its element, never as a silo without a number.
QString RecordEndName(const EquipRecord* e, const QString& siloNumber)
{
    if (e && e->Mode == ElementMode::Silo && siloNumber.trimmed().isEmpty())
        return e->Name.trimmed();
    return EndName(e, siloNumber, true);
}

// The route's last element. The start order begins with it once the route
// has been started; before that, and after a new variant was chosen, only
// the equipment list is up to date, so the element is taken from there.
qint16 LastCode(const RouteRecord& r)
{
    const int n = r.Equipment.ItemCount();
    if (n > 0)
        return r.Equipment.Items[size_t(n - 1)];
    return r.StartOrder.ItemCount() > 0 ? r.StartOrder.Items[0] : qint16(0);
}

qint16 FirstCode(const RouteRecord& r)
{
    return r.Equipment.ItemCount() > 0 ? r.Equipment.Items[0] : qint16(0);
}

// The route's ends as the start and stop window names them for command `cmd`.
QString EndsShown(const Tables& t, const RouteRecord* r, qint16 cmd)
{
    if (!r)
        return cmd == 1 ? QStringLiteral("-->") : QStringLiteral("---->");
    const bool trimmed = cmd == 1 || cmd == 2;
    return EndName(EquipOf(t, FirstCode(*r)), r->NumBegTerminal, trimmed)
        + (cmd == 1 ? QStringLiteral("-->") : QStringLiteral("---->"))
        + EndName(EquipOf(t, LastCode(*r)), r->NumEndTerminal, trimmed);
}

// The route's text in the route archive: its two ends, named as the start
// window names them, joined through "нория<n>"; taken when a start is given.
QString ArchiveRouteText(const Tables& t, const RouteRecord& r, int n)
{
    return RecordEndName(EquipOf(t, FirstCode(r)), r.NumBegTerminal) + QStringLiteral("-->нория") + QString::number(n)
        + QStringLiteral("-->") + RecordEndName(EquipOf(t, LastCode(r)), r.NumEndTerminal);
}

void FillCropList(PlantContext& plant, StartStopForm& form)
{
    const Settings& s = plant.settings;
    form.CropList.clear();
    if (s.Site.Id() == SiteId::Melkatorn) {
        for (const char* crop : FixedCrops)
            form.CropList << QString::fromUtf8(crop);
        return;
    }
    if (!s.DefaultRouteCrop.trimmed().isEmpty()) {
        form.CropText = s.DefaultRouteCrop.trimmed();
        form.ComboEnabled = false;
    }
    if (s.Site.FixesMillingCrop()) {
        form.CropText = QStringLiteral("Помольная партия");
        form.ComboEnabled = false;
    }
    const CropTable& crops = plant.tables.Crops;
    for (int k = 1; k < crops.CropCount && k < CropTableSize; ++k)
        form.CropList << crops.CropNames[size_t(k)];
}

void Archive(PlantContext& plant, int route, const QString& command)
{
    ArchRouteCommand(
        plant.tables, plant.settings, plant.clock, plant.tables.Operator.Name, qint16(route), command.trimmed());
    WriteLogLine(plant, QStringLiteral(" "), 0);
}

void DisableSelection(RouteWindowDisplay& w)
{
    w.tbr1Select.Enabled = false;
    w.tbr1Prepare.Enabled = false;
    w.tbr1Unselect.Enabled = false;
}

void EnableSelection(RouteWindowDisplay& w)
{
    w.tbr1Select.Enabled = true;
    w.tbr1Prepare.Enabled = true;
    w.tbr1Unselect.Enabled = true;
}

StartStopResult ConfirmStart(PlantContext& plant, RouteCommandState& command, StartStopForm& form, int n)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, n - 1);
    RouteWindowDisplay& w = plant.routeCycle.Window;
    if (!r)
        return StartStopResult::Unload;
    if (r->Kind > 0) {
        const QString text = ArchiveRouteText(t, *r, n);
        SetAt(t.RouteArchTexts, n - 1, text);
        SetAt(t.RouteArchTexts1, n - 1, text);
        Archive(plant, n - 1, form.CommandText);
        StartSequence(plant, n - 1);
        w.tbr1Start.Value = 0;
        return StartStopResult::Unload;
    }
    // Its preparation may have begun again while the run stays the one asked.
    if (StartRefusedUnready(plant, *r, n)) {
        command.RouteCommandDone = false;
        w.tbr1Start.Value = 0;
        form.ComboVisible = false;
        return StartStopResult::Unload;
    }
    if (form.CropText.isEmpty()) {
        command.RouteCommandDone = false;
        return StartStopResult::StayOpen;
    }
    if (CheckRepairEquip(plant, n - 1) > 0) {
        // The start is not made: its button must not stay pressed.
        w.tbr1Start.Value = 0;
        return StartStopResult::Unload;
    }
    if (plant.settings.CropControlEnabled && form.ChosenCrop != form.DestCrop) {
        form.CropText.clear();
        form.CropListIndex = -1;
        command.RouteCommandDone = false;
        ShowFailureMsg(plant, CropMismatchText);
        return StartStopResult::StayOpen;
    }
    SetAt(t.RouteArchTexts2, n - 1, form.CropText);
    SetAt(t.RouteCropName, n - 1, form.CropText);
    if (n - 1 < MaxRouteCount)
        command.RouteArchFlags[size_t(n - 1)] = form.DestCrop;
    // The run's text is taken when the start is given, with the points the
    // route has now: until then the route's records name the run it had.
    const QString runText = At(t.RouteArchTexts, n - 1);
    const QString text = ArchiveRouteText(t, *r, n);
    SetAt(t.RouteArchTexts, n - 1, text);
    SetAt(t.RouteArchTexts1, n - 1, text + QLatin1Char('/') + form.CropText);

    StartRouteWithSignal(plant, n - 1);
    if (plant.routeCycle.StartSensorFault > 0) {
        // A refused start is no command carried out: nothing is archived,
        // and a later stop names the run the route had.
        SetAt(t.RouteArchTexts, n - 1, runText);
        w.tbr1Start.Value = 0;
        ShowFailureMsg(plant, SensorsTrippedText);
        form.ComboVisible = false;
        return StartStopResult::UnloadShowFaults;
    }
    Archive(plant, n - 1, form.CommandText);
    BuildRouteGroups(plant, n);
    if (plant.settings.Log_StartRoute && !plant.programFolder.isEmpty()) {
        QDir().mkpath(plant.programFolder + QStringLiteral("/DATA"));
        ReplaceFileAtomically(plant.programFolder + QStringLiteral("/DATA/debug.txt"), QByteArray());
    }
    r->Acc = -1;
    // A machine stopped by the route's failure in an earlier run and now
    // switched off as this run comes to work is a failure of this run.
    ForgetRouteFailures(plant, n - 1);
    r->Status = 3;
    // The remote client is told about the route under the text the operator confirmed.
    RegisterRemoteRoute(plant.remote, n - 1, form.lblTxtRoute);
    DisableSelection(w);
    return StartStopResult::Unload;
}

StartStopResult ConfirmPlannedStop(PlantContext& plant, StartStopForm& form, int n)
{
    RouteRecord* r = RouteAt(plant.tables, n - 1);
    form.CommandText = PlannedStopText;
    if (!r)
        return StartStopResult::Unload;
    if (r->Kind > 0) {
        Archive(plant, n - 1, form.CommandText);
        StopSequence(plant, n - 1);
        return StartStopResult::Unload;
    }
    // The composing buttons wait for the stop to end; a stop that finds
    // nothing running ends at once and gives them back itself, so they are
    // taken before it begins.
    DisableSelection(plant.routeCycle.Window);
    if (r->Status > 0)
        StopRoutePlanned(plant, n - 1);
    form.ComboVisible = false;
    r->BegSylList = BlankText(32);
    Archive(plant, n - 1, form.CommandText);
    return StartStopResult::Unload;
}

StartStopResult ConfirmImmediateStop(PlantContext& plant, RouteCommandState& command, StartStopForm& form)
{
    const int n = command.RouteCommand - 2;
    RouteRecord* r = RouteAt(plant.tables, n - 1);
    if (!r)
        return StartStopResult::Unload;
    if (r->Kind > 0) {
        if (command.Toolbar2RouteNum > 0) {
            form.CommandText = ImmediateStopText;
            Archive(plant, command.Toolbar2RouteNum - 1, form.CommandText);
            EmergencyStopSequence(plant, n - 1);
        }
        return StartStopResult::Unload;
    }
    if (r->Status == 3) {
        plant.routeCycle.RouteStartPending = 0;
        StartSignalOff(plant);
        StopRouteBell(plant, n - 1);
    }
    // The stop's record names the run whose machines it stops: the route's
    // last start while what that run's rebuild let go still runs; a route
    // composed and not started since (being prepared, or ready, or stopped
    // again with its composition standing) has no such run, or that of an
    // earlier start to other points, and is named by its own points. A route
    // at rest with nothing composed keeps the text of the start whose
    // machines it may still run, and so does one whose new points are not
    // both picked yet: its lists are still those of its last composition, and
    // the silo numbers "ВЫБОР" emptied would name that run's silos by their
    // elements. A route that never ran has no such text: it is named by the
    // points its stop window showed, and still has no run after the stop.
    const bool hasRun = !At(plant.tables.RouteArchTexts, n - 1).trimmed().isEmpty();
    const bool composedAtRest = r->Selected == 1 && (r->Status <= 2 || r->Status == 6);
    if (!hasRun || (composedAtRest && !RunsReleasedEquip(plant, n - 1)))
        SetAt(plant.tables.RouteArchTexts, n - 1, ArchiveRouteText(plant.tables, *r, n));
    // What the route's start has commanded and is not on yet does not come
    // on after the stop: its own machines the stop switches off, and a
    // shared one no other starting or working route wants keeps no command.
    CancelStartUnderWay(plant, n - 1);
    // A step without an action: the sequencer stands still until the stop.
    r->Phase = 11;
    // A rebuilt route whose new composition was given up is free while the
    // machines its rebuild let go run on; the confirmed stop switches them off.
    if (r->Status > 0 || RunsReleasedEquip(plant, n - 1))
        StopRouteNow(plant, n - 1);
    if (!hasRun)
        SetAt(plant.tables.RouteArchTexts, n - 1, QString());
    if (plant.remote.BarCode)
        r->Status = 6;
    r->BegSyl = 0;
    r->EndSyl = 0;
    r->BegSylList = BlankText(32);
    form.ComboVisible = false;
    return StartStopResult::Unload;
}

// "ДА" in a window whose route's run changed since it asked: the window
// names a run that is no more (another composition, a route let go or
// stopped since), and what its command would do now is not what the
// operator was asked.
StartStopResult AnswerOutlived(PlantContext& plant, RouteCommandState& command, StartStopForm& form, int n)
{
    command.RouteCommandDone = false;
    const qint16 cmd = command.RouteCommand;
    const RouteRecord* r = RouteAt(plant.tables, n - 1);
    // Whether the route takes the command now, as its button takes it.
    bool takes = false;
    if (r && r->Kind > 0)
        takes = true;
    else if (r && cmd == 1)
        takes = (r->Status == 2 || r->Status == 5) && r->PrepareDelay <= 0;
    else if (r && cmd == 2)
        takes = r->Status > 3 && !RunsReleasedEquip(plant, n - 1);
    else if (r)
        takes = r->Status > 0 || RunsReleasedEquip(plant, n - 1);
    if (takes) {
        StartStopLoad(plant, command, form, n);
        return StartStopResult::AskedAnew;
    }
    if (cmd == 1)
        ShowFailureMsg(plant, UnreadyText(n));
    RouteWindowDisplay& w = plant.routeCycle.Window;
    w.tbr1Start.Value = 0;
    w.tbr1Stop.Value = 0;
    form.ComboVisible = false;
    return StartStopResult::Unload;
}

}  // namespace

bool StartRefusedUnready(PlantContext& plant, const RouteRecord& r, int n)
{
    if (r.Status >= 2 && r.PrepareDelay <= 0)
        return false;
    ShowFailureMsg(plant, UnreadyText(n));
    return true;
}

AskedRun RunOf(const PlantContext& plant, int n)
{
    AskedRun run;
    const Tables& t = plant.tables;
    if (n < 1 || n > t.RouteCount || size_t(n) > t.Routes.size())
        return run;
    const RouteRecord& r = t.Routes[size_t(n - 1)];
    run.Route = n;
    run.Status = r.Status;
    run.Selected = r.Selected;
    run.Composition = n <= MaxRouteCount ? plant.routeBuild.Compositions[size_t(n - 1)] : 0;
    run.Equipment = r.Equipment;
    return run;
}

bool StillAskedRun(const PlantContext& plant, const AskedRun& asked, int n)
{
    const AskedRun now = RunOf(plant, n);
    if (now.Route == 0 || now.Route != asked.Route || now.Composition != asked.Composition
        || now.Selected != asked.Selected || now.Equipment != asked.Equipment)
        return false;
    // The route's own preparation or start going on to their end keep its
    // run; so does a failed route's start given again, which "ПУСК" gives as
    // its window opens.
    return now.Status == asked.Status || (asked.Status == 1 && now.Status == 2)
        || (asked.Status == 3 && now.Status == 4) || (asked.Status == 5 && (now.Status == 3 || now.Status == 4));
}

void WriteStartGivenAgain(PlantContext& plant, int n)
{
    if (!RouteAt(plant.tables, n - 1))
        return;
    Archive(plant, n - 1, RestartCommandText);
}

void StartStopLoad(PlantContext& plant, const RouteCommandState& command, StartStopForm& form, int curRouteNum)
{
    Tables& t = plant.tables;
    const Settings& s = plant.settings;
    form.ComboEnabled = !s.CropControlEnabled;
    plant.routeCycle.StartBellOff = false;
    form.LoadingFlag = 1;
    form.YesBackColor = -1;
    form.CropText.clear();
    form.CropListIndex = -1;

    const qint16 cmd = command.RouteCommand;
    const int n = cmd >= 3 && cmd <= 26 ? cmd - 2 : curRouteNum;
    const RouteRecord* r = RouteAt(t, n - 1);
    if (r && (cmd == 1 || cmd == 2)) {
        // The destination's own crop, a silo's as well: a crop left from an
        // earlier opening of the window would check the start against
        // another route's destination.
        const EquipRecord* d = EquipOf(t, LastCode(*r));
        form.DestCrop = d ? d->CropIdx : qint16(0);
    }
    FillCropList(plant, form);
    form.ComboVisible = true;
    if (s.CropControlEnabled && form.DestCrop > 0 && form.DestCrop - 1 < form.CropList.size()) {
        form.CropListIndex = form.DestCrop - 1;
        form.CropText = form.CropList.at(form.CropListIndex);
        form.ChosenCrop = form.DestCrop;
    }
    const QString number = QString::number(n);
    form.labNumRout = QStringLiteral("МАРШРУТ ") + number;
    if (cmd == 1) {
        form.CommandText = StartCommandText;
        if (r && (r->AccidEquip > 0 || r->AccidAspEquip > 0)) {
            form.CropText = At(t.RouteArchTexts2, n - 1);
            form.CommandText = RestartCommandText;
        }
        form.Label1 = form.CommandText + QStringLiteral("  ") + number + QLatin1Char(':');
        form.lblTxtRoute = EndsShown(t, r, cmd);
    } else if (cmd == 2) {
        form.Label1 = QStringLiteral("КОМАНДА:ПЛАНОВЫЙ СТОП МАРШ. ") + number + QLatin1Char(':');
        form.lblTxtRoute = EndsShown(t, r, cmd);
        form.CropText = At(t.RouteArchTexts2, n - 1);
        form.ComboEnabled = false;
    } else if (cmd >= 3 && cmd <= 26) {
        form.YesBackColor = VbRgb(255, 200, 0);
        form.Label1 = QStringLiteral("КОМАНДА:НЕМЕДЛЕННЫЙ СТОП МАРШ ") + number + QLatin1Char(':');
        form.lblTxtRoute = EndsShown(t, r, cmd);
        form.CropText = At(t.RouteArchTexts2, n - 1);
        form.ComboEnabled = false;
    }
    form.Command = cmd;
    form.Asked = RunOf(plant, n);
    form.LoadingFlag = 0;
}

bool StartStopStillAsked(
    const PlantContext& plant, const RouteCommandState& command, const StartStopForm& form, int curRouteNum)
{
    const qint16 cmd = command.RouteCommand;
    const int n = cmd >= 3 && cmd <= 26 ? cmd - 2 : curRouteNum;
    // A silo number typed since keeps the run but not what the window names.
    return form.Command == cmd && StillAskedRun(plant, form.Asked, n)
        && form.lblTxtRoute == EndsShown(plant.tables, RouteAt(plant.tables, n - 1), cmd);
}

void StartStopCropClick(StartStopForm& form, int listIndex)
{
    if (listIndex < 0 || listIndex >= form.CropList.size())
        return;
    form.CropListIndex = listIndex;
    form.CropText = form.CropList.at(listIndex);
    if (form.LoadingFlag == 0)
        form.ChosenCrop = qint16(listIndex + 1);
}

void StartStopBellOff(PlantContext& plant, bool ticked)
{
    plant.routeCycle.StartBellOff = ticked;
}

StartStopResult StartStopYes(PlantContext& plant, RouteCommandState& command, StartStopForm& form, int curRouteNum)
{
    command.RouteCommandDone = true;
    const qint16 cmd = command.RouteCommand;
    if (cmd >= 1 && cmd <= 26 && !StartStopStillAsked(plant, command, form, curRouteNum))
        return AnswerOutlived(plant, command, form, cmd >= 3 ? cmd - 2 : curRouteNum);
    if (cmd == 1)
        return ConfirmStart(plant, command, form, curRouteNum);
    if (cmd == 2)
        return ConfirmPlannedStop(plant, form, curRouteNum);
    if (cmd >= 3 && cmd <= 26)
        return ConfirmImmediateStop(plant, command, form);
    form.ComboVisible = false;
    return StartStopResult::Unload;
}

void StartStopNo(PlantContext& plant, RouteCommandState& command)
{
    command.RouteCommandDone = false;
    RouteWindowDisplay& w = plant.routeCycle.Window;
    if (command.RouteCommand == 1)
        w.tbr1Start.Value = 0;
    else if (command.RouteCommand == 2)
        w.tbr1Stop.Value = 0;
}

void StartStopUnload(PlantContext& plant, const RouteCommandState& command, const StartStopForm& form)
{
    RouteWindowDisplay& w = plant.routeCycle.Window;
    if (form.CropText.isEmpty())
        w.tbr1Start.Value = 0;
    if (!command.RouteCommandDone) {
        w.tbr1Start.Value = 0;
        w.tbr1Stop.Value = 0;
    }
}

void SendLoad(const TruckIntake& intake, qint16 mode, int curRouteNum, SendForm& form)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString n = QString::number(curRouteNum);
    form.YesVisible = true;
    form.NoVisible = true;
    form.ExitVisible = true;
    switch (mode) {
    case 0:
        form.Label1 = QStringLiteral("Вы хотите перестроить маршрут № ") + n + QLatin1Char('!') + crlf
            + QStringLiteral("Убедитесь,что подача продукта прекращена!") + crlf
            + QStringLiteral("Производить перестройку?");
        form.ExitVisible = false;
        break;
    case 1:
        form.Label1 = QStringLiteral("Вы хотите использовать маршрут № ") + n + QLatin1Char('!') + crlf
            + QStringLiteral("! Пересечение маршрутов!!") + crlf + QStringLiteral("Производить присоединение маршрута?");
        form.ExitVisible = false;
        break;
    case 2:
    case 7:
        form.Label1 = IntakeWindowText(intake, mode);
        form.ExitVisible = false;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        form.Label1 = IntakeWindowText(intake, mode);
        form.YesVisible = false;
        form.NoVisible = false;
        break;
    default:
        form.Label1.clear();
        break;
    }
}

bool SendStillAsked(const PlantContext& plant, qint16 mode, const AskedRun& asked)
{
    if (mode == 0)
        return StillAskedRun(plant, asked, asked.Route);
    // The join question is asked while its route waits for that answer,
    // about the composition it was filled for: a route composed anew while
    // it waits (a silo number typed, another variant, other points) has the
    // window filled anew, and an answer given before that is about a
    // composition the route no longer has.
    const Tables& t = plant.tables;
    const int n = asked.Route;
    if (mode != 1 || n < 1 || n > t.RouteCount || size_t(n) > t.Routes.size()
        || !t.Routes[size_t(n - 1)].JoinUnanswered)
        return false;
    // Its preparation, begun before the answer, is no composition anew.
    return RunOf(plant, n).Composition == asked.Composition;
}

bool SendYes(PlantContext& plant, RouteCommandState& command, qint16 mode, const AskedRun& asked)
{
    Tables& t = plant.tables;
    RouteBuildState& b = plant.routeBuild;
    RouteWindowDisplay& w = plant.routeCycle.Window;
    if ((mode == 0 || mode == 1) && !SendStillAsked(plant, mode, asked)) {
        if (mode == 0 && OnToolbar(plant, asked.Route) != 0)
            w.tbr1Rebuild.Value = 0;
        return true;
    }
    if (mode == 0) {
        const int n = OnToolbar(plant, asked.Route);
        RouteRecord* r = RouteAt(t, n - 1);
        if (!r || r->Status < 4) {
            w.tbr1Rebuild.Value = 0;
            return false;
        }
        EnableSelection(w);
        // The route toolbar gives up what the rebuilt route no longer holds
        // when the new route is prepared.
        r->JoinList1 = r->Equipment;
        r->JoinList2 = r->SourceSilos;
        if (plant.settings.JointFeedMark != 0)
            r->Rebuild = 1;
        // A route that works or failed ran what of its lists runs for it,
        // what its failure left unmarked too; one stopped at once ran nothing
        // since its stop.
        const bool ranLists = r->Status == 4 || r->Status == 5;
        // A start given again after a failure may have a machine on its way
        // up: it does not come on once the route is let go.
        CancelStartUnderWay(plant, n - 1);
        r->Status = 0;
        r->Phase = 0;
        r->Timer = 0;
        r->Label = Padded(QStringLiteral("M") + QString::number(n) + QStringLiteral(":ОСТ."));
        RouteLabelState& label = plant.mainWindow.RouteLabel(n);
        label.BackColor = VbRgb(128, 128, 128);
        label.ToolTipText = QStringLiteral("ВЫКЛ.");
        label.Enabled = true;
        r->FlagPanel = 0;
        EnableSelection(w);
        w.tbr1Stop.Value = 0;
        UnmarkRouteSilos(plant, n - 1);
        // Released for the route itself, whatever composition comes over
        // the machines before its ПРИОСТ. or immediate stop.
        KeepRebuildRelease(plant, n - 1, ranLists);
        // Drawn free once released: a silo box still marked working keeps
        // its colour, and drawn before the release the aspiration lines of
        // the source list would keep the selection's. What another route
        // shows stays as it is.
        DrawReleasedRoute(plant, n - 1);
        r->Selected = 0;
        b.SelRouteEdit = 0;
        b.RouteStartPoint = 0;
        b.RouteEndPoint = 0;
        b.PrevStartPoint = 0;
        b.PrevEndPoint = 0;
        UpdateVariantSelector(plant, 0);
        if (plant.remote.BarCode)
            r->Status = 6;
        return true;
    }
    if (mode == 1) {
        const int n = OnToolbar(plant, asked.Route);
        RouteRecord* r = RouteAt(t, n - 1);
        if (!r)
            return true;
        r->JoinUnanswered = false;
        // A preparation begun before the answer has warned nobody yet: the
        // warning sounds now, its full time, before anything moves.
        if (r->PrepareDelay > 0 && r->PhasePrepare == -1)
            WarnBeforePreparation(plant, n - 1);
        // A workplace begins the preparation of its route of one variant
        // before the question is answered: that preparation goes on as
        // composed. Selected anew, the route would lose the points the
        // preparation spent and go back to composed, never to be prepared.
        if (r->Status == 1 && r->PrepareDelay == 0 && b.SelRouteNum == n) {
            SelectRoute(plant, n - 1);
            UpdateVariantSelector(plant, 0);
        }
        return true;
    }
    if (mode == 2) {
        // The operator agreed to the new silo: the request goes out now.
        TruckIntake& in = plant.intake;
        const int reader = IsEquipIndex(t, in.IntakeEquip) ? t.Equip[size_t(in.IntakeEquip)].Chan[2].Controller - 1 : -1;
        SendIntakeLine(in, 1, FormatSiloRequest(in.IntakeCardPlatform, in.IntakeCardSilo, in.IntakeCardCode), reader,
            plant.tcpQueryData);
        return true;
    }
    if (mode == 7) {
        const int e = command.MoveEquipIndex;
        if (IsEquipIndex(t, e)) {
            // The confirmed move and its cleared request belong to the same
            // element: the one the question was asked for.
            IntakeState(t.EquipState[size_t(e)]).MoveConfirmed() = 1;
            IntakeState(t.EquipState[size_t(e)]).UnloadPoint() = 0;
        }
    }
    return true;
}

void SendNo(PlantContext& plant, RouteCommandState& command, qint16 mode, const AskedRun& asked)
{
    // Only the rebuild and join questions are about the selection; the
    // waybill, the intake messages and the move confirmation leave it alone.
    if (mode != 0 && mode != 1)
        return;
    // A refusal about an earlier run would cancel a composition it never saw.
    const int n = OnToolbar(plant, asked.Route);
    if (n == 0 || !SendStillAsked(plant, mode, asked))
        return;
    if (command.unselectRoute)
        command.unselectRoute(n);
    RouteRecord* r = mode == 1 ? RouteAt(plant.tables, n - 1) : nullptr;
    if (!r)
        return;
    // A workplace composes a route of one variant and begins its preparation
    // before the join is asked; the preparation waits for the answer.
    // Refused, the route goes back to rest with nothing moved.
    r->JoinUnanswered = false;
    if (r->PrepareDelay > 0 && r->Phase <= 2)
        EndRoutePreparation(plant, n - 1);
    // Such a workplace offers no other composition of its route: the refusal
    // lets it go, and the operator is free to press it or another again.
    if (r->ComplPathNum == 1 && command.releaseWorkplace)
        command.releaseWorkplace(n);
}

void SendExit(PlantContext& plant, qint16 mode)
{
    if (mode == 0 || mode == 1) {
        plant.routeBuild.RouteStartPoint = 0;
        plant.routeBuild.RouteEndPoint = 0;
    }
}

QString RoutePropertyCounts(const Tables& tables, int routeNumber)
{
    return QStringLiteral("блокировано ") + QString::number(CountRouteBlocked(tables, routeNumber - 1))
        + QStringLiteral("\\деблокировано ") + QString::number(CountRouteDeblocked(tables, routeNumber - 1));
}

void SetRoutePropertyBlock(PlantContext& plant, int routeNumber, qint16 deblocked)
{
    RouteRecord* r = RouteAt(plant.tables, routeNumber - 1);
    if (!r)
        return;
    SetRouteBlock(plant.tables, routeNumber - 1, quint8(deblocked));
    r->Blocked = deblocked;
}

void SetRouteMenuBlock(PlantContext& plant, int route, qint16 deblocked)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    if (r->Kind == 0) {
        r->Blocked = deblocked;
    } else if (r->Kind == 1) {
        // The operator's choice holds even for a sequence without machines,
        // which BlockSequence leaves alone.
        plant.routeCycle.Seq(route).Deblocked = deblocked != 0 ? 1 : 0;
        BlockSequence(plant, route, deblocked != 0);
    }
}

void SetRouteMenuStopOnFailure(PlantContext& plant, int route, qint16 goOn)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    if (r->Kind == 0)
        r->ContinueOnFailure = goOn;
    else if (r->Kind == 1)
        plant.routeCycle.Seq(route).NoStopOnFailure = goOn;
}

}  // namespace granary
