/*
 * Runs two windows of the intake: one clears a wagon number with the server, the other shows
 * scanned card codes and plays sample barcodes. For a wagon, the constructor takes the silo from
 * the route, cmdYES_Click sends the request, and Timer1_Timer polls the reply left in the shared
 * plant_.intake until the number is accepted. The barcode window either sends a sample to the
 * controllers or writes it straight into the tables, depending on the work mode and the button.
 */
#include "commands/intake_dialogs.h"

#include "alarms/route_archive.h"
#include "exchange/truck_intake.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "model/equip_index.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <array>
#include <vector>

namespace granary {

namespace {

constexpr int AckBarcode = 35;
constexpr int InjectBarcode = 36;

}  // namespace

// --- frmWagNum ---------------------------------------------------------------

WagonNumberLogic::WagonNumberLogic(PlantContext& plant, int equip, int route)
    : WagonEquip(equip)
    , WagonRoute(route)
    , plant_(plant)
{
    const Tables& t = plant.tables;
    // Each early return leaves loaded_ false: a route outside the table, a start that is not
    // numeric, or one that gives no 16-bit silo number.
    if (route < 0 || size_t(route) >= t.Routes.size())
        return;
    const QString start = t.Routes[size_t(route)].NumBegTerminal;
    if (!IsNumeric(start))
        return;
    // A decimal comma is turned into a point before Val reads the text, so "12,0" gives silo 12.
    const std::optional<qint16> silo = CInt(Val(start.trimmed().replace(QLatin1Char(','), QLatin1Char('.'))));
    if (!silo)
        return;
    WagonSilo = *silo;
    loaded_ = true;
}

// Returns true when the number is rejected and must be typed again. False means the number passed,
// even if the request could not be sent.
bool WagonNumberLogic::cmdYES_Click(const QString& typed)
{
    TruckIntake& in = plant_.intake;
    WagonNumber = Trim(typed);
    if (IsNumeric(WagonNumber) && WagonNumber.size() == 8 && WagonCheckSumm(WagonNumber)) {
        // Cleared before the request goes out, so a reply still standing from an earlier number is
        // not taken for this one.
        in.WagonReply = 0;
        // A line the link dropped awaits no answer.
        if (plant_.tcpQueryData && plant_.tcpQueryData(FormWagonRequest(WagonNumber, WagonSilo)))
            in.SentWagon = WagonNumber;
        else
            in.SentWagon.clear();
        Label1.clear();
        return false;
    }
    Label1 = QStringLiteral("НЕДОПУСТИМЫЙ НОМЕР ВАГОНА!") + QStringLiteral("\r\n") + QStringLiteral("ПОВТОРИТЕ ВВОД!");
    return true;
}

bool WagonNumberLogic::Timer1_Timer()
{
    TruckIntake& in = plant_.intake;
    // A negative reply only changes the label. The method still returns false, so polling goes on
    // and another number can be tried.
    if (in.WagonReply < 0)
        Label1 = QStringLiteral("ВАГОН НЕ НАЙДЕН!");
    if (in.WagonReply != ServerReply::WagonAccepted)
        return false;
    Label1 = QStringLiteral("ПЕРЕМЕЩЕНИЕ РАЗРЕШЕНО!");
    ArchEventText(plant_.settings, plant_.clock, plant_.tables.Operator.Name,
        QStringLiteral("ЖД ПРИЕМ:вагон № ") + WagonNumber, WagonSilo);
    Tables& t = plant_.tables;
    if (IsEquipIndex(t, WagonEquip)) {
        if (ElementDisplayRecord* d = plant_.mimic.Element(WagonEquip))
            d->ToolTip = QStringLiteral("вагон №") + WagonNumber;
        // The field is kept at exactly 16 characters: an 8-digit number is followed by 8 spaces.
        t.Equip[size_t(WagonEquip)].TechNum = WagonNumber.leftJustified(16, QLatin1Char(' '), true);
        // The level picture is drawn again with the new number: it is only
        // redrawn when its level differs from the one shown.
        qint16& shown = t.EquipState[size_t(WagonEquip)].ShownState;
        const qint16 level = shown;
        // Any value other than the level forces the redraw. A level of 7 becomes 8 for the call
        // and is put back to 7 after it, whatever ShowSiloLevel stored.
        shown = qint16(level + 1);
        ShowSiloLevel(plant_, WagonEquip, level);
        shown = level;
    }
    // The reply is used up here, so the next tick does not archive the same wagon again.
    in.WagonReply = 0;
    return true;
}

// Clears the shared reply and number, so the next window does not start with those of this one.
void WagonNumberLogic::Form_Unload()
{
    plant_.intake.WagonReply = 0;
    plant_.intake.SentWagon.clear();
}

// --- frmStatusEquip ----------------------------------------------------------

namespace {

struct TestButton
{
    const char* caption;
    const char* sent;  // sent to the controllers in network mode; nullptr: injected in both modes
    const char* injected;
    // Index from 0 of the platform whose digits Inject fills; Send does not use it.
    int reader;
};

// The sample cards: the ones put into the tables all carry a valid check
// digit; of the ones sent, 1033401022710 and 1015112345780 are truck cards for
// platform 1 and 9101135903454 fails its check digit.
const std::array<TestButton, BarcodeTestLogic::Buttons> TestButtons = { {
    { "ОТПРАВИТЬ ШТРИХ-АВТ1", "1033401022710", "1031201103590", 0 },
    { "ОТПРАВИТЬ ШТРИХ -ПЕРС1", "9101135903454", "9101271221208", 0 },
    { "ОТПРАВИТЬ ШТРИХ-АВТ2", "1015112345780", "4031601103720", 3 },
    { "ОТПРАВИТЬ ШТРИХ -ПЕРС2", nullptr, "9101271221208", 3 },
    { "ОТПРАВИТЬ ШТРИХ-АВТ1-Непр", nullptr, "1021301103590", 0 },
    { "ОТПРАВИТЬ НЕ С ТОЙ ПЛОЩ.", nullptr, "4031601103720", 0 },
    { "УБОРКА 4", nullptr, "9201271221205", 3 },
    { "УБОРКА 1", nullptr, "9201271221205", 0 },
    { "ОТПРАВИТЬ ШТРИХ-АВТ1-1", "1033401022710", "1032601099230", 0 },
} };

}  // namespace

BarcodeTestLogic::BarcodeTestLogic(PlantContext& plant, int equip)
    : plant_(plant)
{
    // Controllers count from 1 and readers from 0, so controller 1 gives reader 0. A Controller of
    // 0 gives -1, which the other methods treat as no reader.
    if (IsEquipIndex(plant.tables, equip))
        ReaderIdx = plant.tables.Equip[size_t(equip)].Chan[2].Controller - 1;
}

bool BarcodeTestLogic::NetworkMode() const
{
    return plant_.settings.WorkMode;
}

QString BarcodeTestLogic::Caption(int button)
{
    if (button < 1 || button > Buttons)
        return {};
    return QString::fromUtf8(TestButtons[size_t(button - 1)].caption);
}

bool BarcodeTestLogic::ButtonVisible(int button) const
{
    return !NetworkMode() || button > 3;
}

void BarcodeTestLogic::TimerDisp_Timer()
{
    if (ReaderIdx < 0 || ReaderIdx >= IntakeReaders)
        return;
    const TruckIntake& in = plant_.intake;
    const size_t r = size_t(ReaderIdx);
    // If the last card is of neither kind, the code shown before stays.
    if (in.LastCardKind[r] == CardKind::Truck)
        ShownCode = in.TruckCardCode[r];
    else if (in.LastCardKind[r] == CardKind::Staff)
        ShownCode = in.StaffCardCode[r];
}

void BarcodeTestLogic::Command_Click(int button)
{
    if (button < 1 || button > Buttons)
        return;
    const TestButton& b = TestButtons[size_t(button - 1)];
    // A button without a code to send falls back to injection even in network mode.
    if (NetworkMode() && b.sent)
        Send(b.sent);
    else
        Inject(b.injected, b.reader);
}

void BarcodeTestLogic::cmdClear_Click()
{
    if (ReaderIdx >= 0)
        plant_.SendFrame({ ReaderIdx + 1, 1, 0, 4, AckBarcode, 1 });
}

void BarcodeTestLogic::Inject(const char* code, int reader)
{
    Images& im = plant_.tables.Images;
    // Digits are stored as character codes, '1' as 49, and a code shorter than PlatformDigits
    // leaves the remaining places as they were.
    for (int k = 0; k < PlatformDigits && code[k] != '\0'; ++k)
        im.PlatformCode.Set(quint8(code[k]), reader, k);
    // Raised only after the digits are in place, so the platform is not marked busy with a
    // half-written code.
    im.PlatformBusy[size_t(reader)] = true;
}

void BarcodeTestLogic::Send(const char* code)
{
    // The test reader is node 1, whatever platform the window shows.
    std::vector<int> frame { 1, PlatformDigits, 0, 4, InjectBarcode };
    for (int k = 0; k < PlatformDigits && code[k] != '\0'; ++k)
        frame.push_back(quint8(code[k]));
    // The callback may be unset, and the sample is then dropped without a message.
    if (plant_.sendFrame)
        plant_.sendFrame(frame);
}

}  // namespace granary
