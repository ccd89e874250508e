#include "ui/main/route_toolbar_buttons.h"

#include "exchange/remote_report.h"
#include "mimic/selection_marks.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "plant/status_element_view.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_commands.h"
#include "routes/building/route_link_lists.h"
#include "routes/building/route_selection.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_handover.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_silos.h"
#include "routes/sequencing/route_start.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_stop.h"
#include "silos/silo_selection_state.h"
#include "ui/main/mimic_picking.h"
#include "util/vb.h"

#include <iterator>

namespace granary {

namespace {

const QString SensorsTrippedText = QStringLiteral(" ПУСК НЕВОЗМОЖЕН! ЕСТЬ СРАБОТАННЫЕ ДАТЧИКИ! ");
const QString TripperText = QStringLiteral("Позиция сбрасывающей тележки не соответствует заданной!");

RouteRecord* RouteAt(Tables& t, int n)
{
    if (n < 1 || n > t.RouteCount || size_t(n) > t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(n - 1)];
}

// Whether route n holds an item of its equipment list.
bool HoldsItsEquipment(const Tables& t, int n)
{
    if (n < 1 || n > RouteMarkCount || size_t(n) > t.Routes.size())
        return false;
    const RouteListRecord& list = t.Routes[size_t(n - 1)].Equipment;
    for (int k = 0; k < list.ItemCount(); ++k) {
        const int e = t.CodeIndex(list.Items[size_t(k)]);
        if (IsEquipIndex(t, e) && t.EquipState[size_t(e)].RouteMarks[size_t(n - 1)] > 0)
            return true;
    }
    return false;
}

int ItemIndex(const Tables& t, const RouteListRecord& list, int position)
{
    if (position < 0 || position >= list.ItemCount())
        return 0;
    const int i = t.CodeIndex(list.Items[size_t(position)]);
    return IsEquipIndex(t, i) ? i : 0;
}

}  // namespace

RouteToolbar::RouteToolbar(PlantContext& plant, MimicPicking& picking)
    : plant_(plant)
    , picking_(picking)
{
    command.unselectRoute = [this](int n) { UnselectRoute(n); };
    plant_.routeCycle.UnselectRoute = [this](int n) { UnselectRoute(n); };
}

RouteToolbar::~RouteToolbar()
{
    plant_.routeCycle.UnselectRoute = nullptr;
}

int RouteToolbar::CurRouteNum() const
{
    return plant_.routeCycle.CurRouteNum;
}

RouteToolbarButton* RouteToolbar::Button(const QString& key)
{
    RouteWindowDisplay& w = plant_.routeCycle.Window;
    RouteToolbarButton* const buttons[] = { &w.tbr1AddBranch, &w.tbr1Select, &w.tbr1Prepare, &w.tbr1Unselect,
        &w.tbr1Start, &w.tbr1Stop, &w.tbr1Rebuild, &w.tbr1Stop1 };
    for (size_t k = 0; k < std::size(buttons); ++k) {
        if (key == QLatin1String(RouteToolbarKeys[k]))
            return buttons[k];
    }
    return nullptr;
}

void RouteToolbar::SetValue(const QString& key, qint16 value)
{
    if (RouteToolbarButton* b = Button(key))
        b->Value = value;
    RouteComposition& c = picking_.route;
    if (key == QLatin1String("tbr1Select"))
        c.tbr1Select = value != 0;
    else if (key == QLatin1String("tbr1AddBranch"))
        c.tbr1AddBranch = value != 0;
    else if (key == QLatin1String("tbr1Prepare"))
        c.tbr1Prepare = value != 0;
}

void RouteToolbar::Toolbar1_ButtonClick(const QString& key)
{
    const int n = CurRouteNum();
    // The picks check a selection element against the toolbar's route.
    picking_.route.CurRouteNum = qint16(n);
    if (RouteToolbarButton* b = Button(key)) {
        // The picks read the mirrored buttons.
        SetValue(key, b->Value);
    }
    if (key == QLatin1String("tbr1AddBranch"))
        AddBranchClick();
    else if (key == QLatin1String("tbr1Select"))
        SelectClick(n);
    else if (key == QLatin1String("tbr1Prepare"))
        PrepareClick(n);
    else if (key == QLatin1String("tbr1Unselect"))
        UnselectRoute(n);
    else if (key == QLatin1String("tbr1Start"))
        StartClick(n);
    else if (key == QLatin1String("tbr1Stop"))
        StopClick(n);
    else if (key == QLatin1String("tbr1Stop1"))
        Stop1Click(n);
    else if (key == QLatin1String("tbr1Rebuild"))
        RebuildClick(n);
}

void RouteToolbar::UnselectRoute(int n)
{
    picking_.UnselectRoute(n);
    RouteWindowDisplay& w = plant_.routeCycle.Window;
    const RouteComposition& c = picking_.route;
    w.tbr1Select.Value = c.tbr1Select ? 1 : 0;
    w.tbr1Prepare.Value = c.tbr1Prepare ? 1 : 0;
    w.tbr1AddBranch.Value = c.tbr1AddBranch ? 1 : 0;
}

void RouteToolbar::AddBranchClick()
{
    RouteComposition& c = picking_.route;
    if (c.tbr1Select) {
        const bool down = plant_.routeCycle.Window.tbr1AddBranch.Value != 0;
        c.RouteSelectOn = down ? 1 : 0;
        AddBranchPressed = down;
        return;
    }
    SetValue(QStringLiteral("tbr1AddBranch"), 0);
    AddBranchPressed = false;
}

void RouteToolbar::SelectClick(int n)
{
    Tables& t = plant_.tables;
    RouteRecord* r = RouteAt(t, n);
    if (!r) {
        SetValue(QStringLiteral("tbr1Select"), 0);
        return;
    }
    // A route with a pending rebuild may be composed again while it runs.
    if (r->Rebuild <= 0 && r->Status > 1) {
        SetValue(QStringLiteral("tbr1Select"), 0);
        return;
    }
    RouteComposition& c = picking_.route;
    RouteBuildState& b = plant_.routeBuild;
    c.SelRouteNum = qint16(n);
    c.SelRouteFlag = 1;
    b.SelRouteNum = qint16(n);
    b.SelRouteFlag = 1;
    r->Status = 1;
    CountComposition(b, n - 1);
    b.SelRouteVar1 = 0;
    b.SelRouteVar2 = 0;
    r->EndSyl = 0;
    r->BegSyl = 0;
    r->NumBegTerminal = BlankText(32);
    r->NumEndTerminal = BlankText(32);
    b.SelRouteEdit = 0;
    // A preparation under way goes on with the lists it began with: a flap
    // it found another route holding still waits for its hand-over, and is
    // not pulled from under that route.
    if (r->PrepareDelay == 0)
        r->Joint = 0;
    // The points of an earlier composition would join the first point
    // picked now into a route nobody asked for.
    b.RouteStartPoint = 0;
    b.RouteEndPoint = 0;
    c.RouteStartPoint = 0;
    c.RouteEndPoint = 0;
}

void RouteToolbar::RefusePrepare(int n, const QString& message)
{
    ShowFailureMsg(plant_, message);
    SetValue(QStringLiteral("tbr1Prepare"), 0);
    if (RouteRecord* r = RouteAt(plant_.tables, n))
        r->Status = 1;
    SetValue(QStringLiteral("tbr1Select"), 1);
}

void RouteToolbar::PrepareClick(int n)
{
    Tables& t = plant_.tables;
    const Settings& s = plant_.settings;
    RouteComposition& c = picking_.route;
    RouteRecord* r = RouteAt(t, n);
    // A route that starts, works or has failed runs its machines: prepared
    // again, or refused back to its composition, it would show itself ready
    // or composed over them.
    if (!r || (r->Status >= 3 && r->Status <= 5)) {
        SetValue(QStringLiteral("tbr1Prepare"), 0);
        return;
    }
    if (r->BegSyl == 0 || r->EndSyl == 0) {
        SetValue(QStringLiteral("tbr1Prepare"), 0);
        if (AddBranchPressed) {
            SetValue(QStringLiteral("tbr1AddBranch"), 1);
            c.RouteSelectOn = 1;
        }
        return;
    }
    ClearRouteMarks(plant_);
    c.cmdPlusVisible = false;
    c.shpSquareVisible[1] = false;
    c.shpSquareVisible[2] = false;

    const int dest = ItemIndex(t, r->Equipment, r->Equipment.ItemCount() - 1);
    const QString endText = r->NumEndTerminal.trimmed();
    if (dest != 0 && t.Equip[size_t(dest)].Mode == ElementMode::Silo) {
        if (endText.isEmpty()) {
            RefusePrepare(n, QStringLiteral("Не набран номер конечного силоса!"));
            return;
        }
        const EquipRecord& e = t.Equip[size_t(dest)];
        const EquipStateRecord& st = t.EquipState[size_t(dest)];
        if (s.TripperControl && SiloView(e).TripperCar() > 0) {
            const qint16 tripper = SiloSelectionState(st).TripperSilo();
            const qint16 chosen = SiloSelectionState(st).TopSilo();
            const bool wrong = s.Site.Id() == SiteId::Melkatorn
                ? tripper != qint16(Val(endText))
                : st.InRepair == 0 && chosen != 0 && chosen != tripper;
            if (wrong) {
                RefusePrepare(n, TripperText);
                return;
            }
        }
    }
    const int source = ItemIndex(t, r->Equipment, 0);
    const QString startText = r->NumBegTerminal.trimmed();
    if (source != 0) {
        const EquipRecord& e = t.Equip[size_t(source)];
        if (e.Mode == ElementMode::Silo && startText.isEmpty()) {
            RefusePrepare(n, QStringLiteral("Не набран номер начального силоса!"));
            return;
        }
        if (e.Mode == ElementMode::Machine && e.PictureType == PictureKind::BarcodeReader && s.UnloadPointCheck
            && qint16(Val(startText)) != IntakeState(t.EquipState[size_t(source)]).UnloadPoint()) {
            RefusePrepare(n, QStringLiteral("Неправильно набрана точка выгрузки!"));
            return;
        }
    }
    SetValue(QStringLiteral("tbr1Select"), 0);
    if (r->Status == 0 || r->Selected == 0) {
        SetValue(QStringLiteral("tbr1Prepare"), 0);
        return;
    }
    if (CheckRouteStart(plant_, n - 1) < 0) {
        r->Status = 1;
        if (windows.showRouteEmergency)
            windows.showRouteEmergency();
        ShowFailureMsg(plant_, SensorsTrippedText);
        SetValue(QStringLiteral("tbr1Select"), 0);
        SetValue(QStringLiteral("tbr1Prepare"), 0);
        UpdateVariantSelector(plant_, 0);
        return;
    }
    // A device of the route in repair refuses the preparation (its line
    // tells which): nothing is prepared, and the route holds none of its
    // items, so a machine run beside it is the operator's.
    if (CheckRepairEquip(plant_, n - 1) > 0) {
        SetValue(QStringLiteral("tbr1Prepare"), 0);
        return;
    }
    if (r->Rebuild > 0) {
        // What the route held before its rebuild and holds no longer.
        r->Gates = SubtractEquipList(r->JoinList1, r->Equipment, t.EquipCodeBase);
        r->SharedEquip = SubtractEquipList(r->JoinList2, r->SourceSilos, t.EquipCodeBase);
        SwitchRouteGates(plant_, n - 1);
        StopRouteShared(plant_, n - 1);
        r->Rebuild = 0;
    }
    c.RouteViaMark1 = 0;
    c.RouteViaMark2 = 0;
    c.RouteViaMark3 = 0;
    c.shpSquareVisible[3] = false;
    c.shpSquareVisible[4] = false;
    // Prepared again, a ready route begins another run: a start asked before
    // does not start it.
    if (r->Status == 2)
        CountComposition(plant_.routeBuild, n - 1);
    BeginPrepareRoute(plant_, n - 1);
    UpdateVariantSelector(plant_, 0);
    // The preparation spent the composition's points.
    c.RouteStartPoint = plant_.routeBuild.RouteStartPoint;
    c.RouteEndPoint = plant_.routeBuild.RouteEndPoint;
    // Route numbers count from 1 here as everywhere else.
    c.SelRouteNum = qint16(n);
    c.SelRouteFlag = 1;
    r->AccidEquip = 0;
    MarkRouteEquip(t, n - 1, 3, RouteListSel::Equipment);
}

void RouteToolbar::ShowStartStop(qint16 routeCommand)
{
    // A start window left open asks the stop from now on: "ПУСК" waits for
    // no answer any more.
    if (routeCommand != 1)
        SetValue(QStringLiteral("tbr1Start"), 0);
    command.RouteCommand = routeCommand;
    command.RouteCommandDone = false;
    if (windows.showStartStop)
        windows.showStartStop();
}

void RouteToolbar::StartClick(int n)
{
    Tables& t = plant_.tables;
    RouteCycleState& rc = plant_.routeCycle;
    RouteRecord* r = RouteAt(t, n);
    const QString start = QStringLiteral("tbr1Start");
    if (r && r->RemoteSet != 0 && r->Status == 2) {
        ShowFailureMsg(plant_, QStringLiteral("Пуск невозможен!Маршрут ") + QString::number(n)
                + QStringLiteral(" управляется с другого рабочего места!"));
        SetValue(start, 0);
        return;
    }
    if (windows.unloadRouteEmergency)
        windows.unloadRouteEmergency();
    if (!r) {
        SetValue(start, 0);
        return;
    }
    if (r->Kind <= 0) {
        UpdateVariantSelector(plant_, 0);
        if (StartRefusedUnready(plant_, *r, n)) {
            SetValue(start, 0);
            return;
        }
        // A failed route's start is given by "ПУСК" itself: it is refused
        // here, as a ready route's is at "ДА", while a machine or fan of the
        // route is in repair.
        if (r->Status == 5 && CheckRepairEquip(plant_, n - 1) > 0) {
            SetValue(start, 0);
            return;
        }
        // The button stays down while the confirmation window is open; the
        // window, the sequencer or a refusal releases it.
        bool goOn = false;
        switch (r->Status) {
        case 5:
        case 2: {
            const bool givenAgain = r->Status == 5;
            rc.StartCheckOnly = !givenAgain;
            StartRouteWithSignal(plant_, n - 1);
            rc.StartCheckOnly = false;
            if (rc.StartSensorFault > 0) {
                SetValue(start, 0);
                if (windows.showRouteEmergency)
                    windows.showRouteEmergency();
                ShowFailureMsg(plant_, SensorsTrippedText);
                picking_.route.SelRouteNum = 0;
                return;
            }
            // A failed route's start is given by "ПУСК" itself, whatever
            // its window is answered, also over a planned stop "ПРИОСТ."
            // holds: it is written now, who gave it with it.
            if (givenAgain)
                WriteStartGivenAgain(plant_, n);
            goOn = true;
            break;
        }
        case 3:
            goOn = r->AccidEquip > 0;
            break;
        case 12:
            r->Status = 3;
            goOn = true;
            break;
        default:
            // A failure mark starts again a working route, and a route in
            // another state that holds its machines. A route its rebuild let
            // go holds none: on the mark of its last run it would start its
            // old lists unheld, and its stop would pass over what it ran.
            goOn = r->FailMark != 0 && (r->Status == 4 || HoldsItsEquipment(t, n));
            break;
        }
        if (!goOn) {
            SetValue(start, 0);
            return;
        }
    }
    QString& operatorName = plant_.tables.Operator.Name;
    if (operatorName.isEmpty())
        operatorName = QStringLiteral("НЕЗАРЕГИСТРИРОВАННЫЙ ОПЕРАТОР");
    ShowStartStop(1);
    if (rc.StartSensorFault > 0 && windows.showRouteEmergency)
        windows.showRouteEmergency();
    RecolorRoute(plant_, n - 1);
    r->AccidAspEquip = 0;
    picking_.route.SelRouteNum = 0;
}

void RouteToolbar::StopClick(int n)
{
    RouteRecord* r = RouteAt(plant_.tables, n);
    // A route its rebuild left does not run either while the machines it let
    // go run on: no route holds them, and ПРИОСТ. switches them off.
    if (!r || (r->Kind <= 0 && (r->Status <= 3 || RunsReleasedEquip(plant_, n - 1)))) {
        SetValue(QStringLiteral("tbr1Stop"), 0);
        return;
    }
    ShowStartStop(2);
}

void RouteToolbar::Stop1Click(int n)
{
    RouteRecord* r = RouteAt(plant_.tables, n);
    SetValue(QStringLiteral("tbr1Stop1"), 0);
    if (!r)
        return;
    if (r->Kind > 0) {
        StartStopSeqRecord& seq = plant_.routeCycle.Seq(n - 1);
        // The sequence holds; its countdown is kept for the resumed start.
        if (seq.State == -1 || seq.State == 1 || seq.State == 4) {
            seq.PausedTimer = seq.Timer;
            seq.State = 5;
        }
        return;
    }
    // A route stopped before it ran is no longer reported to the remote client.
    if (r->Status == 3)
        UnregisterRemoteRoute(plant_.remote, n - 1);
    // A start held where it stands commands nothing more and closes the
    // silo gates it has opened: route sequencing lets go of its warning once
    // what it commanded has come on. A planned stop held so shows it.
    if (InPlannedStop(*r))
        HoldPlannedStop(plant_, n - 1);
    else
        SuspendRouteStart(plant_, n - 1);
    StopFreeEquip(plant_);
}

void RouteToolbar::RebuildClick(int n)
{
    const Settings& s = plant_.settings;
    if (s.RoutePropsOnRebuild) {
        if (n > 0 && windows.showRouteProperty)
            windows.showRouteProperty();
        return;
    }
    RouteRecord* r = RouteAt(plant_.tables, n);
    if (!r || r->Status < 4 || (s.Site.Id() == SiteId::Gurtelev && r->Joint == 0)) {
        SetValue(QStringLiteral("tbr1Rebuild"), 0);
        return;
    }
    if (s.Site.Id() == SiteId::Gurtelev) {
        picking_.route.shpSquareVisible[1] = false;
        picking_.route.shpSquareVisible[2] = false;
        // The diverter flaps another route still holds are handed over to
        // this one: the holder waits, this route moves the flaps, and the
        // main cycle ends both countdowns.
        if (PlanFlapHandOver(plant_.tables, n - 1)) {
            if (RouteRecord* holder = RouteAt(plant_.tables, r->Flaps.Head + 1))
                holder->Joint = 3;
            r->Joint = 2;
            SetRouteFlaps(plant_, n - 1);
        }
        return;
    }
    plant_.routeBuild.IntakeCommand = 0;
    if (windows.showSend)
        windows.showSend();
}

}  // namespace granary
