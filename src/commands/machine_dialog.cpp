// The machine dialog's lists, load and fill, view mode, picture-type change,
// activation and save.
#include "commands/machine_dialog.h"

#include "commands/property_dialog_fields.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <QRegularExpression>
#include <optional>

namespace granary {

namespace {

constexpr quint8 MillBit = 0x1;
// These defaults apply when a delay box holds no number: an emptied stop box saves 0 and an
// emptied start box saves 3.
constexpr qint16 DefaultStopDelay = 0;
constexpr qint16 DefaultStartDelay = 3;
// The dialog shows the first four channel records of an element; row r belongs to Chan[r] and to
// bit r of ChanMask.
constexpr int Rows = 4;

bool IsReader(int pictureType)
{
    return pictureType == PictureKind::BarcodeReader || pictureType == PictureKind::TruckUnloader;
}

// The number of a delay box. The controller-channel variant reads the text in
// the system's number format (comma or point); the register variant takes the
// number the text starts with, point only. nullopt: the text holds no number
// and the default applies. `outOfRange` is set for a number beyond 16 bits.
std::optional<qint16> DelayFromBox(const QString& text, MachineVariant variant, bool& outOfRange)
{
    std::optional<double> number;
    if (variant == MachineVariant::Channels) {
        number = ParseNumber(text);
    } else {
        // The pattern is tested first so that text without a leading number can be told from a
        // typed zero. "12 s" passes and gives 12, "abc" fails and leaves the default to the
        // caller.
        static const QRegularExpression Leading(QStringLiteral("^\\s*[+-]?\\s*(\\d|\\.\\d)"));
        if (Leading.match(text).hasMatch())
            number = Val(text);
    }
    if (!number)
        return std::nullopt;
    // An out-of-range number also comes back as nullopt, so the caller must look at outOfRange
    // before it falls back on a default.
    const std::optional<qint16> value = CInt(*number);
    if (!value)
        outOfRange = true;
    return value;
}

// The cast to unsigned comes first, so that a negative 16-bit value shows as its four hex digits:
// -1 gives FFFF, where a signed conversion would give a minus sign. 255 gives FF.
QString HexText(qint16 value)
{
    return QString::number(static_cast<quint16>(value), 16).toUpper();
}

}  // namespace

// The position in the list is the picture type minus one, so entries must not be inserted, removed
// or sorted. The list has 68 texts for the channel variant.
QStringList MachineTypeTexts(MachineVariant variant)
{
    QStringList list {
        QStringLiteral("Пневмозадвижка(кран)"), QStringLiteral("Накопительный бункер"), QStringLiteral("Встряхиватель фильтров"), 
        QStringLiteral("Часы на схеме"), QStringLiteral("Датчик включения другого механизма"), QStringLiteral("Поворотная труба SHLAGEL"), 
        QStringLiteral("Поз.поворотн. трубы с кодиров.позицией"), QStringLiteral("Весы"), QStringLiteral("Элемент выбора"), 
        QStringLiteral("Позиция пов.трубы"), QStringLiteral("Нория главная,в"), QStringLiteral("Индикатор состояния ModbRTU сети"), 
        QStringLiteral("Нория,г"), QStringLiteral("Нория,н"), QStringLiteral("Конвейер"), 
        QStringLiteral("Конвейер реверс."), QStringLiteral("Бункер"), QStringLiteral("Сепаратор"), 
        QStringLiteral("Шлюзовый затвор"), QStringLiteral("Вентилятор АС"), QStringLiteral("Перекидн.клапан"), 
        QStringLiteral("Задвижка"), QStringLiteral("Силос"), QStringLiteral("Шнек"), 
        QStringLiteral("Просеиватель"), QStringLiteral("Воздуходувка"), QStringLiteral("Вальцовый станок"), 
        QStringLiteral("Рассев"), QStringLiteral("Датчик"), QStringLiteral("Декоративный элемент"), 
        QStringLiteral("3-х позиционный перекидной клап."), QStringLiteral("Аналоговый канал"), QStringLiteral("Надвесовая задвижка"), 
        QStringLiteral("Подвесовая задвижка"), QStringLiteral("Поле для вывода текста"), QStringLiteral("Пробоотборник"), 
        QStringLiteral("Считыватель штрихкода"), QStringLiteral("Авторазгрузчик"), QStringLiteral("Жел.дор.прием"), 
        QStringLiteral("Измерение температуры"), QStringLiteral("Частотный преобразователь"), QStringLiteral("Регулятор,автономный"), 
        QStringLiteral("Регулятор с приемом данных по сети"), QStringLiteral("Генератор импульсов"), QStringLiteral("Бункер с измерит системой"), 
        QStringLiteral("Охладитель(Тавелунка)"), QStringLiteral("Передача строки по COM1"), QStringLiteral("Представление УРЗ"), 
        QStringLiteral("Позиция кнопки подачи звонка 1"), QStringLiteral("Позиция кнопки снятия звонка 1"), QStringLiteral("Позиция кнопки подачи звонка 2"), 
        QStringLiteral("Позиция кнопки снятия звонка 2"), QStringLiteral("Позиция кнопки подачи звонка 3"), QStringLiteral("Позиция кнопки снятия звонка 3"), 
        QStringLiteral("Позиция кнопки подачи звонка 4"), QStringLiteral("Позиция кнопки снятия звонка 4"), QStringLiteral("Позиция кнопки подачи звонка 5"), 
        QStringLiteral("Позиция кнопки снятия звонка 5"), QStringLiteral("Позиция кнопки подачи звонка 6"), QStringLiteral("Позиция кнопки снятия звонка 6"), 
        QStringLiteral("Элемент пневмосети"), QStringLiteral("Устройство на технологич.контроллере"), QStringLiteral("ModbRTU Регистр"), 
        QStringLiteral("Поворотная труба на Modbus-шине"), QStringLiteral("Устройство на DCON-протоколе"), QStringLiteral("Внутренняя переменная"), 
        QStringLiteral("Битная переменная из ModbRTU_регистра"), QStringLiteral("Канал контроля"),
    };
    // The register variant words types 7, 11 and 12 differently and lacks type 68, the last one.
    // Dropping the last entry leaves the numbering of the others intact.
    if (variant == MachineVariant::Registers) {
        list[6] = QStringLiteral("Поворотная труба,м7");
        list[10] = QStringLiteral("Нория главная,г");
        list[11] = QStringLiteral("Нория главная,н");
        list.removeLast();
    }
    return list;
}

// The position is the TerminalKind value stored in the record, 0 to 4.
QStringList TerminalKindTexts()
{
    return { QStringLiteral("бункер"), QStringLiteral("автомобильный"), QStringLiteral("железнодорожный"),
        QStringLiteral("водный"), QStringLiteral("внешний терминал/склад,завод") };
}

// The position is the DataSource value of the record. Values 2 and 3 are the two Modbus register
// sources, the ones Form_Activate and cmdSensor_Window test for.
QStringList DataSourceTexts()
{
    return { QStringLiteral("каналы BLM64"), QStringLiteral("каналы ТК"), QStringLiteral("регистры МodbusRTU-TK/КВВДС"),
        QStringLiteral("регистры МodbusRTU-стандарт") };
}

// Sets the fixed texts and a few starting states only; the element's record is not read here, so
// the index may still be invalid. Form_Load checks it and fills in the values.
MachineDialogLogic::MachineDialogLogic(PlantContext& plant, MachineVariant variant, int equip)
    : plant_(plant)
    , variant_(variant)
    , equip_(equip)
{
    MachineDialogView& v = view_;
    const bool registers = variant == MachineVariant::Registers;
    v.Caption = registers ? MachineRegistersCaption : MachineCaption;
    v.chkBell.Text = QStringLiteral("звонок");
    v.chkGeneral.Text = QStringLiteral(" ведущ. элемент");
    v.optElev.Text = QStringLiteral("элеватор");
    v.optMill.Text = QStringLiteral("мельница");
    v.chkRepair.Text = QStringLiteral("ремонт");
    v.chkDebl.Text = QStringLiteral("деблокировать");
    v.chkNoSwOff.Text = QStringLiteral("не выключать при аварии в маршруте");
    v.chkReverce.Text = QStringLiteral("реверс");
    v.chkBegTransp.Text = registers ? QStringLiteral("начальный транспортер") : QStringLiteral("начальный транспортер/задвижка");
    v.chkArmGate.Text = QStringLiteral("включать при пуске вручную");
    v.chkWgt.Text = QStringLiteral("задвижка");
    v.optL.Text = QStringLiteral("подвес.");
    v.optH.Text = QStringLiteral("надвес.");
    v.chkBunk.Text = QStringLiteral("верх бункера");
    v.chkCult.Text = QStringLiteral("контроль культуры");
    v.chkMassControl.Text = QStringLiteral("контроль массы");
    v.chkNameCult.Text = QStringLiteral("вывод названия культуры");
    v.optNoTerm.Text = QStringLiteral("нетерминал");
    v.optBegTerm.Text = QStringLiteral("начальн.");
    v.optEndTerm.Text = QStringLiteral("конечн.");
    v.optIntermed.Text = QStringLiteral("промежут.");
    v.cmdSave.Text = QStringLiteral("ЗАПИСАТЬ");
    v.cmdCancel.Text = QStringLiteral("ОТМЕНА");
    v.cmdSensor.Text = QStringLiteral("датчики");
    v.cmdMnemo.Text = QStringLiteral("мнемосхема");
    v.comSt.ToolTip = QStringLiteral("изменить состояние канала");
    v.comSt.Enabled = false;
    v.Text6.Enabled = false;
    v.labTimeStop.Text = StopDelayCaption;
}

// Gives the plan's own record and not a copy, even from a const method, so a write through it
// changes the plan at once. The index is not checked here: Form_Load, Form_Activate and SaveRec do
// so themselves before calling it.
EquipRecord& MachineDialogLogic::Eq() const
{
    return plant_.tables.Equip[static_cast<size_t>(equip_)];
}

// Fills the view from the record in one of three ways: a short path for a pneumatic valve, a
// partial fill for a weigher gate, and the full fill for the rest. loading_ is up during the fill
// and is lowered on both ways out that follow the index check.
void MachineDialogLogic::Form_Load()
{
    if (!IsEquipIndex(plant_.tables, equip_))
        return;
    sourceRevert_ = false;
    loading_ = true;
    EquipRecord& eq = Eq();
    ShowStopDelayCaption(eq.PictureType);
    view_.txtLowLevNet.Text = QString::number(eq.Subnet);
    view_.txtTAG.Text = QString::number(MachineView(eq).TagNumber());
    view_.labTAG.Visible = view_.txtTAG.Visible = true;
    // FillMachineControls sets this option again, but a weigher gate does not pass through it and
    // depends on this line.
    PutOption((eq.SubKind & MillBit) ? MachineOption::Mill : MachineOption::Elev);
    // The lists must exist before the controls are filled: FillMachineControls takes the type text
    // from TypeList and checks the terminal and source numbers against the list sizes.
    FillEquipTypeList();

    // A valve needs its own tape layout before the fill. It returns here, so the weigher, reader
    // and lock steps below do not apply to it.
    if (eq.PictureType == PictureKind::PneumaticGate) {
        SetTape(1);
        FillMachineControls();
        loading_ = false;
        return;
    }
    if (eq.PictureType == PictureKind::BarcodeReader)
        SetWgtHate();
    if (eq.PictureType == PictureKind::Bunker) {
        view_.chkBunk.Visible = view_.chkCult.Visible = view_.chkMassControl.Visible = view_.chkNameCult.Visible = true;
        PutCheck(MachineCheck::Bunk, eq.Flags & MachineFlag::BunkerTop);
        PutCheck(MachineCheck::Cult, eq.Flags & MachineFlag::CropControl);
        PutCheck(MachineCheck::MassControl, eq.Flags & MachineFlag::MassControl);
        PutCheck(MachineCheck::NameCult, eq.Flags & MachineFlag::CropName);
    }
    // Either flag makes the element a weigher gate. Its name, type text and delays are set by hand
    // here, because the full fill is skipped.
    if (eq.Flags & (MachineFlag::BelowWeigher | MachineFlag::AboveWeigher)) {
        PutCheck(MachineCheck::Wgt, true);
        SetWgtHate();
        if (eq.Flags & MachineFlag::BelowWeigher)
            PutOption(MachineOption::L);
        if (eq.Flags & MachineFlag::AboveWeigher)
            PutOption(MachineOption::H);
        // For a weigher gate the Controller field of the first channel goes to the spin control;
        // zero or less means there is nothing to show.
        if (eq.Chan[0].Controller > 0)
            UpDown1_Change(eq.Chan[0].Controller);
        view_.Text4.Text = TrimPlanText(eq.Name);
        view_.Text5.Text.clear();
        view_.Text7.Text = WeigherGateTypeText;
        // The rest of the fill does not run for a weigher gate, but its delays
        // must show: a save writes the boxes back into the record.
        view_.txtTimeOut.Text = QString::number(eq.StopDelay);
        view_.txtTimeStart.Text = QString::number(eq.StartDelay);
    } else {
        const bool initial = eq.Flags & MachineFlag::InitialConveyor;
        PutCheck(MachineCheck::BegTransp, initial);
        // The manual start box concerns initial conveyors, so it is hidden for others and its flag
        // is read for them alone.
        view_.chkArmGate.Visible = initial;
        if (initial)
            PutCheck(MachineCheck::ArmGate, eq.Flags & MachineFlag::ManualStart);
        // FillMachineControls sets this box for rows whose mask bit is set. Setting it here shows
        // row 3's flag even when the row is not in use.
        PutRowCheck(RowCheck::NormalOne, 3, eq.Chan[3].Flags & RowFlag::NormalOne);
        workMask_ = eq.ChanMask;
        FillMachineControls();
        PutCheck(MachineCheck::Reverce, eq.Reverse != 0);
        // Has to follow the fill, which enables rows by the channel mask. Without reverse, rows 2
        // and 3 go off again even when their mask bits are set.
        if (!view_.chkReverce.Checked) {
            for (int r : { 2, 3 }) {
                MachineRow& row = view_.rows[size_t(r)];
                for (MachineControl* c : { &row.Text1, &row.Text2, &row.Text3, &row.Check1, &row.Check2, &row.Check3 })
                    c->Enabled = false;
            }
        }
    }
    if (IsReader(eq.PictureType)) {
        view_.chkReverce.Visible = false;
        ReaderLayout(true);
    }
    // The lock comes last because the steps above enable rows, lists and the reader box; run
    // earlier, it would be partly undone.
    LockMachineDialog();
    loading_ = false;
}

// Works out the selected position from the record's picture type. Type 68 selects position 67 in
// the channel variant but nothing (-1) in the register variant, whose list ends at 67; type 0
// selects nothing in either. The number box shows the raw type in all these cases.
void MachineDialogLogic::FillEquipTypeList()
{
    view_.TypeList = MachineTypeTexts(variant_);
    view_.TerminalList = TerminalKindTexts();
    view_.SourceList = DataSourceTexts();
    const int type = Eq().PictureType;
    view_.TypeIndex = type >= 1 && type <= view_.TypeList.size() ? type - 1 : -1;
    view_.Text6.Text = QString::number(type);
}

// Fills the rows, names, delays, options and lists from the record. It is not purely a display
// step: it can write a bell number and a terminal kind back into the plan's record.
void MachineDialogLogic::FillMachineControls()
{
    EquipRecord& eq = Eq();
    MachineDialogView& v = view_;
    bellOn_ = false;
    v.txtIndex.Text = QString::number(equip_);
    v.txtNumBell.Visible = false;
    workMask_ = eq.ChanMask;
    for (int r = 0; r < Rows; ++r) {
        MachineRow& row = v.rows[size_t(r)];
        const qint16 flags = eq.Chan[size_t(r)].Flags;
        // Bit r of the mask says whether row r is in use: a mask of 5 turns on rows 0 and 2. Flags
        // of unused rows are not read in this loop.
        if (workMask_ & (1 << r)) {
            PutRowCheck(RowCheck::Use, r, true);
            for (MachineControl* c : { &row.Text1, &row.Text2, &row.Text3, &row.Check1, &row.Check3 })
                c->Enabled = true;
            PutRowCheck(RowCheck::NormalOne, r, flags & RowFlag::NormalOne);
            PutRowCheck(RowCheck::SwitchOff, r, flags & RowFlag::SwitchOff);
            PutRowCheck(RowCheck::Bell, r, flags & RowFlag::Bell);
            // One ringing row is enough to show the number box, and bellOn_ then stays set for the
            // rows after it.
            if (flags & RowFlag::Bell) {
                v.txtNumBell.Visible = true;
                bellOn_ = true;
            }
            PutRowCheck(RowCheck::Messages, r, flags & RowFlag::Messages);
            if (bellOn_) {
                // A row that rings needs a bell: the first one stands in.
                if (eq.BellNum == 0)
                    eq.BellNum = 1;
                v.txtNumBell.Text = QString::number(eq.BellNum);
            }
        } else {
            for (MachineControl* c :
                { &row.Text1, &row.Text2, &row.Text3, &row.Check1, &row.Check3, &row.Check4, &row.Check6 })
                c->Enabled = false;
        }
    }
    // In the register variant card and channel are shown in hexadecimal, so 255 reads FF, while
    // the controller stays decimal. Code that reads these boxes back has to use the same base.
    const bool hex = variant_ == MachineVariant::Registers;
    // Addresses are filled for all four rows, including those the mask leaves out, so an unused
    // row still shows what its record holds.
    for (int r = 0; r < Rows; ++r) {
        const ChanRecord& chan = eq.Chan[size_t(r)];
        SetAddressText(r, AddressPart::Controller, QString::number(chan.Controller));
        SetAddressText(r, AddressPart::Card, hex ? HexText(chan.Card) : QString::number(chan.Card));
        SetAddressText(r, AddressPart::Channel, hex ? HexText(chan.Channel) : QString::number(chan.Channel));
    }
    SetText(MachineBox::Name, TrimPlanText(eq.Name));
    v.Text5.Text = TrimPlanText(eq.TechNum);
    // The position is -1 for a type the list does not name, and indexing with it would be invalid,
    // so the text stays empty.
    v.Text7.Text = v.TypeIndex >= 0 ? v.TypeList[v.TypeIndex] : QString();
    if (eq.LeadRouteNum > 0) {
        v.txtNumRoute.Text = QString::number(eq.LeadRouteNum);
        PutCheck(MachineCheck::General, true);
    }
    v.txtTimeOut.Text = QString::number(eq.StopDelay);
    v.txtTimeStart.Text = QString::number(eq.StartDelay);
    PutOption((eq.SubKind & MillBit) ? MachineOption::Mill : MachineOption::Elev);
    // A negative mark is what counts as repair here; zero and positive values leave the box clear.
    PutCheck(MachineCheck::Repair, eq.RepairMark < 0);
    PutCheck(MachineCheck::Debl, eq.Deblock != 0);
    PutCheck(MachineCheck::NoSwOff, MachineView(eq).KeptOnRouteFailure() != 0);
    v.lblFile.Text = plant_.programFolder + eq.PictureFile;
    // The point role decides whether a terminal kind makes sense. Role 0 clears the kind in the
    // record itself and turns the list off, roles 1 and 2 turn it on, and role 3 leaves the list
    // as it is.
    switch (eq.PointRole) {
    case 0:
        PutOption(MachineOption::NoTerm);
        v.cmbTerminal.Enabled = false;
        eq.TerminalKind = 0;
        v.TerminalIndex = 0;
        break;
    case 1:
    case 2:
        PutOption(eq.PointRole == 1 ? MachineOption::BegTerm : MachineOption::EndTerm);
        v.cmbTerminal.Enabled = true;
        // A kind the list does not name selects nothing.
        v.TerminalIndex = eq.TerminalKind < v.TerminalList.size() ? eq.TerminalKind : -1;
        break;
    case 3: PutOption(MachineOption::Intermed); break;
    default: break;
    }
    v.cmbSource.Enabled = true;
    // The same guard as for the terminal kind: sources 0 to 3 are selected, a higher number
    // selects nothing.
    PutSource(eq.DataSource < v.SourceList.size() ? eq.DataSource : -1);
}

// Switches everything in the two lists off first and then turns a few controls back on, so the
// order of the two halves matters. What remains to edit are the two delays, which are also the
// fields SaveRec takes from the boxes.
void MachineDialogLogic::LockMachineDialog()
{
    MachineDialogView& v = view_;
    for (MachineControl* c : { &v.txtIndex, &v.Text4, &v.Text5, &v.Text6, &v.Text7, &v.Combo1, &v.chkBell,
             &v.txtNumBell, &v.chkGeneral, &v.txtNumRoute, &v.optElev, &v.optMill, &v.chkRepair, &v.chkDebl,
             &v.chkNoSwOff, &v.chkReverce, &v.chkBegTransp, &v.chkArmGate, &v.chkWgt, &v.Frame2, &v.optL, &v.optH,
             &v.txtNumWg, &v.UpDown1, &v.txtNumStrokeContr, &v.chkBunk, &v.chkCult, &v.chkMassControl,
             &v.chkNameCult, &v.optNoTerm, &v.optBegTerm, &v.optEndTerm, &v.optIntermed, &v.cmbTerminal,
             &v.cmbSource, &v.txtLowLevNet, &v.txtTAG, &v.cmdSave, &v.cmdCancel, &v.cmdSensor, &v.cmdMnemo,
             &v.comSt, static_cast<MachineControl*>(&v.txtTimeOut), static_cast<MachineControl*>(&v.txtTimeStart) })
        c->Enabled = false;
    for (MachineRow& row : v.rows)
        for (MachineControl* c :
            { &row.Check2, &row.Text1, &row.Text2, &row.Text3, &row.Check1, &row.Check3, &row.Check4, &row.Check6 })
            c->Enabled = false;
    const EquipRecord& eq = Eq();
    const bool monitor = eq.PictureType == PictureKind::MonitorChannel;
    // A braced list needs one common element type, so the delay boxes are cast to the base pointer
    // to stand beside the other controls.
    for (MachineControl* c : { static_cast<MachineControl*>(&v.txtTimeOut), static_cast<MachineControl*>(&v.txtTimeStart),
             &v.cmdSave, &v.cmdMnemo, &v.cmdCancel, &v.labTimeStart, &v.labTimeStop })
        c->Enabled = true;
    // The sensor button is off in one case: a monitor channel in the channel variant.
    v.cmdSensor.Enabled = variant_ == MachineVariant::Registers || !monitor;
    // The live state keeps running in the view, in both variants.
    v.TimerEnabled = true;
    v.chkRepair.Enabled = true;
    v.chkRepair.Visible = false;
    // The type can no longer be chosen in this view, so the list and its label are hidden; the
    // type's text still stands in Text7.
    v.Combo1.Visible = v.labTypeEquip.Visible = false;
    // The state button needs three things at once: the channel variant, demonstration mode
    // (WorkMode off) and a monitor channel. It is disabled in the constructor and by the lock
    // above, so this must come after both.
    if (variant_ == MachineVariant::Channels && !plant_.settings.WorkMode && monitor) {
        v.comSt.Visible = true;
        v.comSt.Enabled = true;
    }
}

// A storage bunker has its own caption for the stop delay. Called on load and again on a type
// change, so that the caption follows the type.
void MachineDialogLogic::ShowStopDelayCaption(int pictureType)
{
    view_.labTimeStop.Text = pictureType == PictureKind::StorageBunker ? StopDelayRouteCaption : StopDelayCaption;
}

// A reader borrows the first box of row 2 for its number, kept in Chan[2].Controller, and the
// row's label changes to match. On load the lock that follows disables the box again; after a type
// change it stays enabled.
void MachineDialogLogic::ReaderLayout(bool reader)
{
    MachineControl& box = view_.rows[2].Text1;
    if (reader) {
        view_.labRevUpr.Text = QStringLiteral("считыватель");
        box.Enabled = true;
        box.BackColor = MachineReaderBox;
        box.Text = QString::number(Eq().Chan[2].Controller);
    } else {
        view_.labRevUpr.Text = QStringLiteral("реверс упр");
        box.Enabled = false;
    }
}

// Returns true, before touching the view, when the channel variant stands on an element with data
// source 2 or 3, the register sources. Otherwise it fills in the bell and returns false, as it
// also does for a bad index.
bool MachineDialogLogic::Form_Activate()
{
    if (!IsEquipIndex(plant_.tables, equip_))
        return false;
    const EquipRecord& eq = Eq();
    if (variant_ == MachineVariant::Channels && (eq.DataSource == 2 || eq.DataSource == 3))
        return true;
    loading_ = true;
    // Goes by the stored bell number, where FillMachineControls goes by the row flags. An element
    // with a number but no ringing row gets its bell shown here.
    if (eq.BellNum != 0) {
        bellOn_ = true;
        view_.chkBell.Visible = true;
        PutCheck(MachineCheck::Bell, true);
        view_.txtNumBell.Visible = true;
        view_.txtNumBell.Text = QString::number(eq.BellNum);
        if (variant_ == MachineVariant::Registers) {
            ShowBitNumber(0);
            ShowBitNumber(1);
        }
    }
    loading_ = false;
    return false;
}


void MachineDialogLogic::Combo1_Click(int position)
{
    // A list with nothing selected reports -1, and this guard keeps that from being turned into
    // type 0.
    if (position < 0 || position >= view_.TypeList.size())
        return;
    EquipRecord& eq = Eq();
    MachineDialogView& v = view_;
    // Tests the old type, so it must run before the record is overwritten below. The valve layout
    // is taken off first and put on again if the new type is a valve too.
    if (eq.PictureType == PictureKind::PneumaticGate)
        SetTape(0);
    const int type = position + 1;
    if (type == PictureKind::PneumaticGate)
        SetTape(1);
    // The new type goes straight into the plan's record, and SaveRec's copy then carries it along
    // with the delays. The list ends at 68, so the number fits the 8-bit field.
    eq.PictureType = quint8(type);
    v.TypeIndex = position;
    v.Text6.Text = QString::number(type);
    v.Text7.Text = v.TypeList[position];
    // A reader has no reverse, and its row 2 box is needed for the reader number. For other types
    // ReaderLayout(false) puts back the ordinary label, which is why the valve's label is set
    // after it.
    if (IsReader(type)) {
        v.chkReverce.Visible = false;
        ReaderLayout(true);
    } else {
        v.chkReverce.Visible = true;
        ReaderLayout(false);
        // A valve's row 2 is its closed feedback, as its layout captions it.
        if (type == PictureKind::PneumaticGate)
            v.labRevUpr.Text = QStringLiteral("закрыто");
    }
    const bool bunker = type == PictureKind::Bunker;
    v.chkCult.Visible = v.chkBunk.Visible = v.chkMassControl.Visible = bunker;
    v.chkNameCult.Visible = false;
    // These two flags belong to a bunker and must not carry over to the newly chosen type, so they
    // are cleared in the record even when that is a bunker again.
    SetFlag(MachineFlag::BunkerTop | MachineFlag::CropControl, false);
    // The boxes are reset with loading_ up, as in Form_Load, which marks this as a fill and not as
    // input by the user.
    loading_ = true;
    for (MachineCheck box : { MachineCheck::Bunk, MachineCheck::Cult, MachineCheck::MassControl, MachineCheck::NameCult })
        PutCheck(box, false);
    loading_ = false;
    v.labTAG.Visible = v.txtTAG.Visible = true;
    ShowStopDelayCaption(type);
}


// Saves the two delays with the rest of the record unchanged from the plan. False means nothing
// was reported as stored: silently for a bad index, with a message for a delay out of range or a
// failed store.
bool MachineDialogLogic::SaveRec()
{
    if (!IsEquipIndex(plant_.tables, equip_))
        return false;
    bool outOfRange = false;
    // Both boxes are read before the range test, so one message covers either. An entry of 40000
    // in one of them refuses the whole save, as it is above 32767.
    const std::optional<qint16> stop = DelayFromBox(view_.txtTimeOut.Text, variant_, outOfRange);
    const std::optional<qint16> start = DelayFromBox(view_.txtTimeStart.Text, variant_, outOfRange);
    if (outOfRange) {
        plant_.dialogs.MsgBox(QStringLiteral("Задержка должна быть от -32768 до 32767 с"), DialogButtons::Ok,
            DialogIcon::Warning, QStringLiteral("Ошибка"));
        return false;
    }
    // The delays go into a copy, so this method itself leaves the plan's record alone and hands
    // the finished record to StoreElementRecord.
    EquipRecord changed = Eq();
    changed.StopDelay = stop.value_or(DefaultStopDelay);
    changed.StartDelay = start.value_or(DefaultStartDelay);
    QString failure;
    if (!StoreElementRecord(plant_, equip_, changed, &failure)) {
        plant_.dialogs.MsgBox(failure, DialogButtons::Ok, DialogIcon::Critical, QStringLiteral("Ошибка"));
        return false;
    }
    return true;
}

// Picks the window for the sensor button. The channel variant does not look at the record. For the
// register variant source 2 gives prop_Sensor_Modb and source 3 prop_Sensor, while sources 0 and 1
// give none.
MenuWindow MachineDialogLogic::cmdSensor_Window() const
{
    if (variant_ == MachineVariant::Channels)
        return MenuWindow::prop_Sensor;
    const quint8 source = Eq().DataSource;
    // On sites with this setting the register variant opens the controller sensor window for
    // source 2, and nothing for the other sources, source 3 included.
    if (plant_.settings.Site.OpensControllerSensorsForRegisters())
        return source == 2 ? MenuWindow::prop_Sensor : MenuWindow::None;
    if (source == 2)
        return MenuWindow::prop_Sensor_Modb;
    return source == 3 ? MenuWindow::prop_Sensor : MenuWindow::None;
}

}  // namespace granary
