/*
 * Turns platform sensors and reader cards into drive commands, intake requests and archive
 * entries. ProcessPlatform first works the sensor and release input, then classifies a reported
 * card; truck and staff cards send a line to the server, while a cleaning card acts at once. The
 * answer comes back later through the callback set by InstallIntakeAnswers and finds its platform
 * by the Intake fields stored when the card was read, so one set of fields serves all platforms.
 * PlatformTipState passes the outcome on to ShowPlatformTip, which uses it up.
 */
#include "engine/processors/platforms.h"

#include "alarms/route_archive.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "exchange/truck_intake.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/io_address.h"
#include "plant/plant_context.h"
#include "plant/status_element_view.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"

#include <QStringList>

namespace granary {

namespace {

// Flag bit of the sensor channel: when set, a raw 0 counts as active and a raw 1 as inactive.
constexpr qint16 InvertedInput = 0x4000;
constexpr qint32 DriveTimeoutMs = 1500;
constexpr int AckBarcode = 35;

// The archive texts of a platform arrival or cleaning are written with a
// Latin O in the third place; the departure texts with the Cyrillic one.
// Stations search their archives for both spellings as they are.
QString PlatformWordLatin()
{
    return QStringLiteral("ПЛ") + QLatin1Char('O') + QStringLiteral("ЩАДКА");
}

// Controller numbers count from 1 and reader tables from 0, so an unset 0 becomes -1. Check the
// result with IsReader before any size_t cast, which would turn -1 into a huge index.
int ReaderIndex(const EquipRecord& eq)
{
    return eq.Chan[2].Controller - 1;
}

bool IsReader(int r)
{
    return r >= 0 && r < IntakeReaders;
}

// Exactly 16 characters come back: "12" gains 14 spaces and a longer text is cut.
QString Pad16(const QString& text)
{
    return text.leftJustified(16, QLatin1Char(' '), true);
}

// An input of the element: inactive for an address part of 0 or above 64.
bool ReadInput(const Tables& t, const EquipRecord& eq, const ChanRecord& a)
{
    auto part = [](int v) { return v >= 1 && v <= 64; };
    if (!part(a.Controller) || !part(a.Card) || !part(a.Channel))
        return false;
    // Subnet selects which of the two input images is read; addresses count from 1, the image from
    // 0.
    const auto& bits = eq.Subnet != 0 ? t.Images.InputBits2 : t.Images.InputBits;
    return bits.At(a.Controller - 1, a.Card - 1, a.Channel - 1) != 0;
}

void DrawEquipCaption(PlantContext& plant, int equip, const QString& text)
{
    if (ElementDisplayRecord* d = plant.mimic.Element(equip))
        d->Caption = text;
}

void SetPictureTip(PlantContext& plant, int equip, const QString& text)
{
    if (ElementDisplayRecord* d = plant.mimic.Element(equip))
        d->ToolTip = text;
}

void Archive(PlantContext& plant, const QString& text, qint16 number)
{
    ArchEventText(plant.settings, plant.clock, plant.tables.Operator.Name, text, number);
}

// The truck card just classified at reader `r` of platform `equip`.
void TruckCard(PlantContext& plant, int equip, int r)
{
    Tables& t = plant.tables;
    TruckIntake& in = plant.intake;
    EquipStateRecord& st = t.EquipState[size_t(equip)];
    IntakeState marks(st);
    // An occupied platform takes no second truck; the stored intake stays untouched.
    if (marks.Occupied() > 0) {
        ShowIntakeWindow(plant, IntakeWindow::PlatformBusy);
        return;
    }
    const QString s = in.TruckCardCode[size_t(r)];
    const qint16 f = CardPlatform(s);
    const qint16 g = CardSilo(s);
    // IntakePlatformNo was set by ProcessPlatform just before this call, so a card issued for
    // another platform is turned away here.
    if (f != in.IntakePlatformNo) {
        ShowIntakeWindow(plant, IntakeWindow::WrongPlatform);
        return;
    }
    // Stored before anything is sent, because the answer handlers read these fields to learn which
    // platform and silo the reply concerns.
    in.IntakeEquip = qint16(equip);
    in.IntakeCardCode = s;
    in.IntakeCardPlatform = f;
    in.IntakeCardSilo = g;
    in.IntakeAskedSilo = g;
    // UnloadPoint 0 means no silo is set yet. With 0 or 7 set, a card for silo 7 is requested at
    // once; with 5 set, the operator is asked first and no line goes out here.
    if (marks.UnloadPoint() == 0 || marks.UnloadPoint() == g) {
        SendIntakeLine(in, 1, FormatSiloRequest(in.IntakePlatformNo, in.IntakeCardSilo, in.IntakeCardCode), r,
            plant.tcpQueryData);
        return;
    }
    const QString crlf = QStringLiteral("\r\n");
    in.IntakeMessage = TrimPlanText(t.Equip[size_t(equip)].Name) + QStringLiteral(": смена силоса выгрузки!") + crlf
        + QStringLiteral("старый силос - ") + QString::number(marks.UnloadPoint()) + QStringLiteral(",новый силос - ")
        + QString::number(g) + QLatin1Char('.') + crlf + QStringLiteral("Подтвердите смену силоса выгрузки!!");
    ShowIntakeWindow(plant, IntakeWindow::SiloChange);
}

}  // namespace

void SwitchPlatformDrive(PlantContext& plant, int equip, bool on)
{
    if (plant.settings.WorkMode)
        SwitchEquip(plant, equip, on ? 255 : 0, DriveTimeoutMs);
    else
        WriteEquipCommand(plant, equip, on ? 255 : 0, DriveTimeoutMs);
}

void ShowIntakeWindow(PlantContext& plant, qint16 mode)
{
    TruckIntake& in = plant.intake;
    if (in.showSend) {
        in.showSend(mode);
        return;
    }
    // No window to ask in (a headless run): the operator is told; a silo
    // change stays unconfirmed, so nothing is requested.
    plant.dialogs.Notify(IntakeWindowText(in, mode), DialogIcon::Warning);
}

// An element in repair leaves before the busy flag is cleared, so its card is neither handled nor
// acknowledged in that scan.
void ProcessPlatform(PlantContext& plant, int equip)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, equip))
        return;
    EquipRecord& eq = t.Equip[size_t(equip)];
    EquipStateRecord& st = t.EquipState[size_t(equip)];
    if (st.InRepair != 0)
        return;
    const int r = ReaderIndex(eq);
    if (!IsReader(r))
        return;
    TruckIntake& in = plant.intake;
    IntakeState marks(st);

    // The platform sensor and release input, while no truck or cleaning holds it.
    const ChanRecord& sensor = eq.Chan[3];
    // Only a result of exactly 1 lets the sensor be read; any other result skips the sensor part
    // but still allows card handling below.
    if (marks.Occupied() == 0
        && CheckIoAddress(plant, sensor.Controller, sensor.Card, sensor.Channel, IoAddressKind::ControllerIo) == 1) {
        bool active = ReadInput(t, eq, sensor);
        if ((sensor.Flags & InvertedInput) != 0)
            active = !active;
        if (active) {
            // The sensor has become active after a confirmed move, so the previous intake's traces
            // go. UnloadPoint back at 0 lets the next truck name any silo without the change
            // question, and clearing MoveConfirmed keeps this from repeating on the next scan.
            if (marks.MoveConfirmed() > 0) {
                DrawEquipCaption(plant, equip, QStringLiteral("     "));
                marks.MoveConfirmed() = 0;
                marks.DriveOffLatch() = 0;
                marks.UnloadPoint() = 0;
                // The silo number shown is this platform's, whatever intake
                // came after it.
                eq.TechNum = Pad16(QStringLiteral("    "));
            }
            // The latch limits the off command to one while the sensor stays active; without it
            // the command would be repeated on every scan with the release input on.
            if (ReadInput(t, eq, eq.Chan[1]) && marks.DriveOffLatch() == 0) {
                marks.DriveOffLatch() = 1;
                SwitchPlatformDrive(plant, equip, false);
            }
        } else {
            // An inactive sensor rearms the latch, so the next activation can switch the drive off
            // again.
            marks.DriveOffLatch() = 0;
        }
    }

    if (!t.Images.PlatformBusy[size_t(r)])
        return;
    // Must precede the card check: TruckCard compares the card's platform with this number, and
    // the other branches print or send it.
    in.IntakePlatformNo = eq.Chan[2].Card;
    // A code that is not new skips the switch but is still acknowledged below.
    if (IsNewPlatformCode(in, t.Images, r)) {
        switch (CheckPlatformCard(in, t.Images, r)) {
        case CardKind::Truck:
            TruckCard(plant, equip, r);
            break;
        case CardKind::Staff: {
            // The confirmation pairs the staff card with the truck card held for this reader. The
            // shared fields are reloaded from that card because another platform's request may
            // have replaced them since.
            const QString s = in.TruckCardCode[size_t(r)];
            in.IntakeEquip = qint16(equip);
            in.IntakeCardCode = s;
            in.IntakeCardPlatform = CardPlatform(s);
            in.IntakeCardSilo = CardSilo(s);
            SendIntakeLine(in, 2,
                FormatConfirmation(in.IntakePlatformNo, in.IntakeCardSilo, in.IntakeCardCode, in.StaffCardCode[size_t(r)]),
                r, plant.tcpQueryData);
            break;
        }
        case CardKind::Cleaning:
            SwitchPlatformDrive(plant, equip, true);
            // Being occupied suspends the sensor part above on later scans, so the release input
            // cannot stop the drive until the mark returns to 0.
            marks.Occupied() = 1;
            // The latch belongs to the platform being cleaned, not to the
            // platform of the last request.
            marks.DriveOffLatch() = 0;
            Archive(plant, PlatformWordLatin() + QString::number(in.IntakePlatformNo) + QStringLiteral("(уборка)"), 0);
            break;
        default:
            break;
        }
    }
    // Runs for refused, repeated and unknown cards too; otherwise the same report would be taken
    // up again next scan.
    t.Images.PlatformBusy[size_t(r)] = false;
    // The frame needs the controller number counted from 1, so reader index 0 answers controller
    // 1.
    plant.SendFrame({ r + 1, 1, 0, 4, AckBarcode, 1 });
}

void ShowPlatformTip(PlantContext& plant, int equip)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, equip))
        return;
    ElementDisplayRecord* picture = plant.mimic.Element(equip);
    if (!picture)
        return;
    // Hidden before the reader check, so a picture without a valid reader also starts hidden.
    if (plant.cycle.FirstCycle)
        picture->Hidden = true;
    const int r = ReaderIndex(t.Equip[size_t(equip)]);
    if (!IsReader(r))
        return;
    // A one-time request: above 0 shows the picture with the last server text, below 0 hides it,
    // and 0 leaves it as it is.
    qint16& tip = plant.intake.PlatformTipState[size_t(r)];
    if (tip > 0) {
        picture->Hidden = false;
        picture->ToolTip = plant.intake.LastServerText;
    } else if (tip < 0) {
        picture->Hidden = true;
        picture->ToolTip.clear();
    }
    // Resetting through the reference uses the request up. The returns above come earlier, so a
    // request without a picture stays pending.
    tip = 0;
}

void PlatformEvent(PlantContext& plant, qint16 code, const QString& line)
{
    Tables& t = plant.tables;
    TruckIntake& in = plant.intake;
    // Fields are separated by semicolons and the second one again by spaces. value() gives an
    // empty string for a missing field, so a short line reaches the size checks below without an
    // index error.
    const QStringList f = line.split(QLatin1Char(';'));
    const QStringList a = f.value(1).split(QLatin1Char(' '));
    const int e = in.IntakeEquip;
    if (code == ServerReply::TruckAccepted) {
        // An answer with no stored element or silo, or with too few parts, changes nothing.
        if (e == 0 || in.IntakeCardSilo == 0 || f.size() < 5 || a.size() < 3 || !IsEquipIndex(t, e))
            return;
        IntakeState marks(t.EquipState[size_t(e)]);
        // From here the sensor part of ProcessPlatform rests until a staff answer frees the
        // platform.
        marks.Occupied() = 1;
        marks.UnloadPoint() = in.IntakeCardSilo;
        const QString silo = QString::number(in.IntakeCardSilo);
        t.Equip[size_t(e)].TechNum = Pad16(silo);
        DrawEquipCaption(plant, e, silo);
        const QString text = f.value(5).toUpper();
        SwitchPlatformDrive(plant, e, true);
        // After the command: a machine switched on takes its name as tool tip,
        // and the truck's text is what the operator is to see.
        SetPictureTip(plant, e, text);
        marks.DriveOffLatch() = 0;
        const int r = ReaderIndex(t.Equip[size_t(e)]);
        if (IsReader(r)) {
            in.PlatformTipState[size_t(r)] = 1;
            in.TruckOnPlatform[size_t(r)] = 1;
            Archive(plant,
                PlatformWordLatin() + QString::number(in.IntakeCardPlatform) + QStringLiteral("(заезд)") + text,
                in.IntakeCardSilo);
        }
        return;
    }
    if (code == ServerReply::StaffAccepted) {
        if (f.size() < 7 || a.size() < 3 || !IsEquipIndex(t, e))
            return;
        const QString text = f[6].toUpper();
        const QString platform = a[1];
        // Freed before the reader check, so sensor handling resumes even when the reader number is
        // invalid; only the tip and archive entry are then left out.
        IntakeState(t.EquipState[size_t(e)]).Occupied() = 0;
        const int r = ReaderIndex(t.Equip[size_t(e)]);
        if (!IsReader(r))
            return;
        in.PlatformTipState[size_t(r)] = -1;
        in.TruckOnPlatform[size_t(r)] = 0;
        const QString word = QStringLiteral("ПЛОЩАДКА ");
        // A stored card platform of 1 or more is archived as a departure with the server's text;
        // otherwise only a confirmation is recorded.
        Archive(plant,
            in.IntakeCardPlatform >= 1 ? word + platform + QStringLiteral("(выезд) ") + text
                                       : word + platform + QStringLiteral("(ПОДТВЕРЖД.) "),
            in.IntakeCardSilo);
    }
}

void AskSiloChange(PlantContext& plant, qint16 code)
{
    TruckIntake& in = plant.intake;
    // A refused confirmation keeps the stored intake and the platform's marks; only a refused
    // truck is forgotten below.
    if (code == ServerReply::StaffRefused) {
        ShowIntakeWindow(plant, IntakeWindow::StaffRefused);
        return;
    }
    if (code != ServerReply::TruckRefused)
        return;
    // Shown before ForgetIntake, since the message text is built from the intake fields.
    ShowIntakeWindow(plant, IntakeWindow::Refused);
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, in.IntakeEquip))
        return;
    const int r = ReaderIndex(t.Equip[size_t(in.IntakeEquip)]);
    if (!IsReader(r))
        return;
    in.PlatformTipState[size_t(r)] = -1;
    // Last, because IntakeEquip was needed above to find the reader whose tip is hidden.
    ForgetIntake(in);
}

void InstallIntakeAnswers(PlantContext& plant)
{
    // The callback holds the context by reference, so the context must outlive it. Codes other
    // than the two acceptances go to AskSiloChange, which ignores those it does not know.
    plant.intake.answer = [&plant](qint16 code, const QString& line) {
        if (code == ServerReply::TruckAccepted || code == ServerReply::StaffAccepted)
            PlatformEvent(plant, code, line);
        else
            AskSiloChange(plant, code);
    };
}

}  // namespace granary
