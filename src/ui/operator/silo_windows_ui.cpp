/*
 * Builds four property dialogs for silo equipment, which exchange records with their openers
 * through one shared SiloHandOver. The opener fills the slot first, because a window reads it in
 * its constructor. The operator can change just a few inputs, and the rest of the configuration is
 * shown read-only. The confirming button runs the window's Accept(), which sets the result member
 * and then calls accept(). That leads to done(), which publishes the accepted flag before
 * QDialog::done() emits finished. frmSilageProp is itself an opener: it gathers gate and sensor
 * results in edit_ and passes the silo record on when it is confirmed.
 */
#include "ui/operator/silo_windows_ui.h"

#include "controls/window_helpers.h"
#include "model/tables.h"
#include "util/dialog_service.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

namespace {

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* ReadOnlyBox(const QString& text, QWidget* parent)
{
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    box->setMaximumWidth(60);
    return box;
}

// A disabled check box serves as an indicator: it shows a state from the record that Accept() does
// not read back.
QCheckBox* ShownBox(const QString& caption, bool ticked, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setChecked(ticked);
    box->setEnabled(false);
    return box;
}

// "Принять" is the default button (Enter), "Отмена" the cancel button (Esc,
// QDialog's own reject).
std::pair<QPushButton*, QPushButton*> OkCancel(QDialog* dialog, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Принять"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The confirming button comes back unconnected. Each window wires it to its own Accept(),
    // since an entry may be refused and the window must then stay open.
    return { ok, cancel };
}

}  // namespace

// ---- gate ----

frmSilGateProp::frmSilGateProp(SiloHandOver& handOver, DialogService& dialogs, QWidget* parent)
    : QDialog(parent)
    , handOver_(handOver)
    , dialogs_(dialogs)
    , copy_(handOver.SilGatePropRec)
{
    // The window deletes itself after closing, so an opener has to drop its pointer by the time
    // finished has been handled.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SilGatePropCaption(handOver.SilGatePropSiloName));
    auto* v = new QVBoxLayout(this);
    chkRepair_ = new QCheckBox(QStringLiteral("Ремонт задвижки"), this);
    chkRepair_->setChecked(copy_.InRepair != 0);
    v->addWidget(chkRepair_);

    auto* fra = new QGroupBox(QStringLiteral("Адреса каналов"), this);
    auto* g = new QGridLayout(fra);
    // The caption over the card column depends on the record: any nonzero CP06 replaces the usual
    // heading.
    labCard_ = new QLabel(copy_.CP06 != 0 ? QStringLiteral("CP06") : QStringLiteral("плата"), fra);
    g->addWidget(new QLabel(QStringLiteral("контр."), fra), 0, 1);
    g->addWidget(labCard_, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("канал"), fra), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("норма=1 ?"), fra), 0, 4);
    static const std::array<QString, 4> rows { QStringLiteral("УПР. ЗАКР"), QStringLiteral("УПР. ОТКР"),
        QStringLiteral("КОНТР. ЗАКР"), QStringLiteral("КОНТР. ОТКР") };
    // Channel i fills grid row i + 1, because row 0 holds the headings. The order of the captions
    // must match the order of copy_.Channels.
    for (int i = 0; i < 4; ++i) {
        const ChanRecord& c = copy_.Channels[size_t(i)];
        g->addWidget(new QLabel(rows[size_t(i)], fra), i + 1, 0);
        txtContr_[size_t(i)] = ReadOnlyBox(NumberOrEmpty(c.Controller), fra);
        txtCard_[size_t(i)] = ReadOnlyBox(NumberOrEmpty(c.Card), fra);
        txtCanal_[size_t(i)] = ReadOnlyBox(NumberOrEmpty(c.Channel), fra);
        // The tick is inverted against the stored field: Flags 0 shows as ticked and any other
        // value as unticked.
        chkNorm_[size_t(i)] = ShownBox(QString(), c.Flags == 0, fra);
        g->addWidget(txtContr_[size_t(i)], i + 1, 1);
        g->addWidget(txtCard_[size_t(i)], i + 1, 2);
        g->addWidget(txtCanal_[size_t(i)], i + 1, 3);
        g->addWidget(chkNorm_[size_t(i)], i + 1, 4);
    }
    v->addWidget(fra);
    chkLocalContr_ = ShownBox(QStringLiteral("Местное управление"), copy_.LocalControl != 0, this);
    chkArmGate_ = ShownBox(QStringLiteral("Задвижка открывается вручную"), copy_.ManualOpen != 0, this);
    chkCP06_ = ShownBox(QStringLiteral("CP06"), copy_.CP06 != 0, this);
    v->addWidget(chkLocalContr_);
    v->addWidget(chkArmGate_);
    v->addWidget(chkCP06_);
    auto* f = new QGridLayout;
    // The timeout and the repair box are the two inputs Accept() reads. Everything else in this
    // window is display.
    txtTimeout_ = new QLineEdit(NumberOrEmpty(copy_.TravelTime), this);
    txtGateSys_ = ReadOnlyBox(NumberOrEmpty(copy_.GateSystem), this);
    f->addWidget(new QLabel(QStringLiteral("Таймаут, сек:"), this), 0, 0);
    f->addWidget(txtTimeout_, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Принадлежность к системе задвижек:"), this), 1, 0);
    f->addWidget(txtGateSys_, 1, 1);
    v->addLayout(f);
    std::tie(cmdOk_, cmdCancel_) = OkCancel(this, v);
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Accept(); });
    SetFormTopmost(this);
}

// Lets AcceptGate() judge the entry against copy_. An empty result means a refusal: the message
// appears, focus returns to the timeout and the window stays open. copy_ is not altered, so the
// next try starts from the same record.
void frmSilGateProp::Accept()
{
    const std::optional<GateAccept> a = AcceptGate(copy_, chkRepair_->isChecked(), txtTimeout_->text());
    if (!a) {
        dialogs_.MsgBox(SiloWindowText::GateTimeoutRefused, DialogButtons::Ok, DialogIcon::Critical,
            SiloWindowText::InputCheckTitle);
        txtTimeout_->setFocus();
        return;
    }
    // The record is written back even when nothing changed; the flag set in done() tells the
    // opener whether to take it.
    handOver_.SilGatePropRec = a->Record;
    // Has to be set before accept(), which calls done() at once, and done() reads it.
    result_ = a->Changed;
    accept();
}

// Confirming, cancelling, Esc and the title-bar close all end here, so the flag is set afresh on
// every way out and cannot be left over from an earlier window.
void frmSilGateProp::done(int result)
{
    // Confirming is not enough: with Accepted but result_ false (no change) the flag is false, and
    // the opener keeps its own copy. It must be set before QDialog::done(), whose finished signal
    // makes the opener read it.
    handOver_.SilGatePropAccepted = result == Accepted && result_;
    ClearFormTopmost(this);
    QDialog::done(result);
}

// ---- level sensor ----

frmSensorProp::frmSensorProp(SiloHandOver& handOver, DialogService& dialogs, QWidget* parent)
    : QDialog(parent)
    , handOver_(handOver)
    , dialogs_(dialogs)
    , copy_(handOver.SensorPropRec)
{
    // The constructor has already copied SensorPropRec, the one slot used for both the top and the
    // bottom sensor. Only the caption tells the two apart here.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SensorPropTitle(handOver.SensorPropCaption));
    auto* v = new QVBoxLayout(this);
    chkRepair_ = new QCheckBox(QStringLiteral("РЕМОНТ"), this);
    chkRepair_->setChecked(copy_.InRepair != 0);
    v->addWidget(chkRepair_);
    auto* g = new QGridLayout;
    txtContr_ = ReadOnlyBox(NumberOrEmpty(copy_.Controller), this);
    txtCard_ = ReadOnlyBox(NumberOrEmpty(copy_.Card), this);
    txtCan_ = ReadOnlyBox(NumberOrEmpty(copy_.Channel), this);
    g->addWidget(new QLabel(QStringLiteral("контр."), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("плата"), this), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("канал"), this), 0, 2);
    g->addWidget(txtContr_, 1, 0);
    g->addWidget(txtCard_, 1, 1);
    g->addWidget(txtCan_, 1, 2);
    v->addLayout(g);
    chkNorma0_ = new QCheckBox(QStringLiteral("норма при 0"), this);
    chkNorma0_->setChecked(copy_.NormAt0 != 0);
    v->addWidget(chkNorma0_);
    auto* row = new QHBoxLayout;
    txtChatter_ = new QLineEdit(NumberOrEmpty(copy_.AntiChatterMs), this);
    // Four characters at most, so a typed number cannot exceed 9999 before AcceptSensor() checks
    // it.
    txtChatter_->setMaxLength(4);
    row->addWidget(new QLabel(QStringLiteral("Обработка антидребезга, мс:"), this));
    row->addWidget(txtChatter_);
    v->addLayout(row);
    std::tie(cmdOk_, cmdCancel_) = OkCancel(this, v);
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Accept(); });
    SetFormTopmost(this);
}

// Works as the gate window's Accept() does, but three inputs go into the check: repair, norm at 0
// and the chatter time. A refused time leaves copy_ and the hand-over record as they were.
void frmSensorProp::Accept()
{
    const std::optional<SensorAccept> a
        = AcceptSensor(copy_, chkRepair_->isChecked(), chkNorma0_->isChecked(), txtChatter_->text());
    if (!a) {
        dialogs_.MsgBox(
            SiloWindowText::ChatterRefused, DialogButtons::Ok, DialogIcon::Critical, SiloWindowText::InputCheckTitle);
        txtChatter_->setFocus();
        return;
    }
    // Unlike the gate window, this one leaves the hand-over record alone when nothing changed.
    if (a->Changed)
        handOver_.SensorPropRec = a->Record;
    // Stored before accept(), because done() combines it with the dialog result.
    changed_ = a->Changed;
    accept();
}

void frmSensorProp::done(int result)
{
    // True only for a confirmed change. It is set ahead of QDialog::done(), as the opener's
    // finished handler decides by it whether to take the record.
    handOver_.SensorPropAccepted = result == Accepted && changed_;
    QDialog::done(result);
}

// ---- tripper car ----

frmTrolley::frmTrolley(SiloHandOver& handOver, DialogService& dialogs, QWidget* parent)
    : QDialog(parent)
    , handOver_(handOver)
    , dialogs_(dialogs)
    , copy_(TrolleyOnLoad(handOver.TrolleyPropRec))
{
    // copy_ is what TrolleyOnLoad() made of the hand-over record, and the controls below show that
    // result rather than the raw slot.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Свойства тележки"));
    auto* v = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    lblSilSelName_ = new QLabel(handOver.TrolleyPropSelName.trimmed(), this);
    nameRow->addWidget(new QLabel(QStringLiteral("Название выборки силосов:"), this));
    nameRow->addWidget(lblSilSelName_);
    nameRow->addStretch();
    v->addLayout(nameRow);
    chkRepair_ = new QCheckBox(QStringLiteral("Ремонт тележки"), this);
    chkRepair_->setChecked(copy_.InRepair != 0);
    v->addWidget(chkRepair_);

    auto* g = new QGridLayout;
    // Both caption tables run parallel to copy_.Signals: 0 to 2 belong to the run from start to
    // end, 3 to 5 to the run back, and 6 and 7 to neither direction. Changing the order in one
    // means changing all three.
    static const std::array<QString, 8> groups { QStringLiteral("начало -> конец"), QStringLiteral("начало -> конец"),
        QStringLiteral("начало -> конец"), QStringLiteral("конец -> начало"), QStringLiteral("конец -> начало"),
        QStringLiteral("конец -> начало"), QStringLiteral("-"), QStringLiteral("-") };
    static const std::array<QString, 8> columns { QStringLiteral("пуск. упр"), QStringLiteral("пуск. контр"),
        QStringLiteral("конеч. поз"), QStringLiteral("пуск. упр"), QStringLiteral("пуск. контр"),
        QStringLiteral("нач. поз"), QStringLiteral("контроль питания"), QStringLiteral("кнопка \"стоп\"") };
    for (int b = 0; b < 8; ++b) {
        const ChanRecord& c = copy_.Signals[size_t(b)];
        // For these signals nonzero Flags mean the signal exists. An absent one gets blank,
        // disabled address boxes, so its stored numbers are not taken for a real address.
        const bool present = c.Flags != 0;
        g->addWidget(new QLabel(groups[size_t(b)], this), 0, b + 1);
        g->addWidget(new QLabel(columns[size_t(b)], this), 1, b + 1);
        chkExist_[size_t(b)] = ShownBox(QString(), present, this);
        g->addWidget(chkExist_[size_t(b)], 2, b + 1);
        const std::array<qint16, 3> addr { c.Controller, c.Card, c.Channel };
        for (int k = 0; k < 3; ++k) {
            auto* box = ReadOnlyBox(present ? QString::number(addr[size_t(k)]) : QString(), this);
            box->setEnabled(present);
            if (present)
                box->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255)"));
            // Three boxes per signal, in the order controller, card, channel. The card of signal 2
            // is 3 * 2 + 1 = 7, placed in grid row 4, column 3. The eight signals fill 0 to 23,
            // which leaves 24 and 25 for the position check.
            txtAdr1_[size_t(3 * b + k)] = box;
            g->addWidget(box, 3 + k, b + 1);
        }
        // The bit of value 2 carries the phase: Flags 1 is present and unticked, Flags 3 is
        // present and ticked.
        chkPhase_[size_t(b)] = ShownBox(QStringLiteral("=1?"), present && (c.Flags & 2) != 0, this);
        // Just the two position signals, 2 and 5, show the phase. The other boxes are hidden but
        // still created, so chkPhase() returns a valid widget for each signal.
        chkPhase_[size_t(b)]->setVisible(b == 2 || b == 5);
        g->addWidget(chkPhase_[size_t(b)], 6, b + 1);
    }
    // One 16-bit field holds two numbers, the high byte for box 24 and the low byte for box 25.
    // For example 0x0305 shows as 3 and 5. Zero means no address and leaves both boxes blank.
    const bool check = copy_.PosCheckAddr != 0;
    txtAdr1_[24] = ReadOnlyBox(check ? QString::number((quint16(copy_.PosCheckAddr) >> 8) & 0xFF) : QString(), this);
    txtAdr1_[25] = ReadOnlyBox(check ? QString::number(quint16(copy_.PosCheckAddr) & 0xFF) : QString(), this);
    g->addWidget(new QLabel(QStringLiteral("контроль позиции"), this), 1, 9);
    g->addWidget(new QLabel(QStringLiteral("к"), this), 3, 10);
    g->addWidget(txtAdr1_[24], 3, 9);
    g->addWidget(new QLabel(QStringLiteral("п"), this), 4, 10);
    g->addWidget(txtAdr1_[25], 4, 9);
    v->addLayout(g);
    auto* row = new QHBoxLayout;
    txtTimeOut_ = new QLineEdit(NumberOrEmpty(copy_.PosTimeout), this);
    row->addWidget(new QLabel(QStringLiteral("timeout недостижения позиции,с"), this));
    row->addWidget(txtTimeOut_);
    v->addLayout(row);
    std::tie(cmdOk_, cmdCancel_) = OkCancel(this, v);
    cmdOk_->setText(QStringLiteral("Записать"));
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Accept(); });
    SetFormTopmost(this);
}

// Nothing is put into copy_ until the timeout has parsed, so a refused entry leaves no half-made
// edit behind.
void frmTrolley::Accept()
{
    const std::optional<qint16> timeout = ParseTrolleyTimeout(txtTimeOut_->text());
    if (!timeout) {
        txtTimeOut_->setFocus();
        dialogs_.MsgBox(SiloWindowText::TrolleyTimeoutRefused, DialogButtons::Ok);
        return;
    }
    // A tick is stored as -1. The constructor tests for nonzero, so a record holding another
    // nonzero value also opens as ticked.
    copy_.InRepair = chkRepair_->isChecked() ? -1 : 0;
    copy_.PosTimeout = *timeout;
    handOver_.TrolleyPropRec = copy_;
    // There is no comparison with the old record: confirming counts as accepted even if the
    // operator changed nothing, unlike in the gate and sensor windows.
    result_ = true;
    accept();
}

void frmTrolley::done(int result)
{
    // result_ is set just before accept(), so a cancelled window reports false and the opener can
    // ignore the slot.
    handOver_.TrolleyPropAccepted = result == Accepted && result_;
    ClearFormTopmost(this);
    QDialog::done(result);
}

// ---- silo ----

frmSilageProp::frmSilageProp(SiloHandOver& handOver, DialogService& dialogs, const Tables& tables, QWidget* parent)
    : QDialog(parent)
    , handOver_(handOver)
    , dialogs_(dialogs)
    , edit_(handOver.EditedSilage, handOver.EditedSilageTopMode, handOver.EditedSilageTrolley)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A reference into edit_, not a copy; the controls are filled from the same working record
    // that edit_ holds.
    const SilageRecord& s = edit_.Work;
    // Which parts are present and which controls may be used is worked out once here, from the
    // record, the top mode and the trolley. Nothing recalculates it while the window is open.
    const SilageWindowState st = SilageWindowOnLoad(s, edit_.TopMode, handOver.EditedSilageTrolley);
    setWindowTitle(SilagePropCaption(s.Name));
    auto* v = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    txtName_ = new QLineEdit(s.Name.trimmed(), this);
    txtName_->setReadOnly(true);
    nameRow->addWidget(new QLabel(QStringLiteral("Название силоса:"), this));
    nameRow->addWidget(txtName_);
    v->addLayout(nameRow);

    auto* parts = new QHBoxLayout;
    fraTop_ = new QGroupBox(QStringLiteral("Верхняя часть"), this);
    auto* top = new QVBoxLayout(fraTop_);
    chkOnlyTop_ = ShownBox(QStringLiteral("Только верх"), st.OnlyTop, fraTop_);
    chkPosRepair_ = new QCheckBox(QStringLiteral("Ремонт позиции тележки"), fraTop_);
    chkPosRepair_->setChecked(s.TrolleyPosRepair != 0);
    txtPosCode_ = new QLineEdit(st.PosCode, fraTop_);
    txtPosCode_->setReadOnly(true);
    top->addWidget(chkOnlyTop_);
    top->addWidget(chkPosRepair_);
    top->addWidget(new QLabel(QStringLiteral("Код позиции тележки:"), fraTop_));
    top->addWidget(txtPosCode_);
    fraBottom_ = new QGroupBox(QStringLiteral("Нижняя часть"), this);
    auto* bottom = new QVBoxLayout(fraBottom_);
    chkOnlyBottom_ = ShownBox(QStringLiteral("Только низ"), st.OnlyBottom, fraBottom_);
    chkGateContr_ = ShownBox(QStringLiteral("Управлять задвижкой"), st.GatePresent, fraBottom_);
    cmdGateProp_ = new QPushButton(QStringLiteral("Свойства задвижки"), fraBottom_);
    cmdGateProp_->setEnabled(st.GateButton);
    bottom->addWidget(chkOnlyBottom_);
    bottom->addWidget(chkGateContr_);
    bottom->addWidget(cmdGateProp_);
    parts->addWidget(fraTop_);
    parts->addWidget(fraBottom_);
    v->addLayout(parts);
    // Only the frame of the part the selection works is enabled; the
    // controls of the other part are shown, never changed.
    fraTop_->setEnabled(st.TopFrame);
    fraBottom_->setEnabled(st.BottomFrame);
    // In Qt a child stays disabled while its parent is, so enabling these two takes effect only
    // when the top frame is enabled as well.
    chkPosRepair_->setEnabled(st.PosEnabled);
    txtPosCode_->setEnabled(st.PosEnabled);
    if (!st.PosEnabled)
        txtPosCode_->setStyleSheet(QStringLiteral("background-color: palette(window)"));

    auto* sensors = new QHBoxLayout;
    // Builds one sensor group. The two pointers are passed by reference, so each call fills the
    // members given to it; both calls must come before the buttons are connected below.
    auto sensorFrame = [this, sensors](const QString& title, bool present, QCheckBox*& chk, QPushButton*& cmd) {
        auto* fra = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(fra);
        chk = ShownBox(QStringLiteral("Присутствует"), present, fra);
        cmd = new QPushButton(QStringLiteral("Свойства"), fra);
        // Without a sensor there are no properties to open, so the button follows the presence
        // mark.
        cmd->setEnabled(present);
        l->addWidget(chk);
        l->addWidget(cmd);
        sensors->addWidget(fra);
    };
    sensorFrame(QStringLiteral("Датчик верхнего уровня"), st.TopSensor, chkTopLevel_, cmdTopLevel_);
    sensorFrame(QStringLiteral("Датчик нижнего уровня"), st.BottomSensor, chkBottomLevel_, cmdBottomLevel_);
    v->addLayout(sensors);

    chkRepair_ = new QCheckBox(QStringLiteral("Ремонт силоса"), this);
    chkRepair_->setChecked(s.InRepair != 0);
    v->addWidget(chkRepair_);

    auto* asp = new QGroupBox(QStringLiteral("Управление аспирацией"), this);
    auto* a = new QGridLayout(asp);
    QString aspName;
    // An index of 0 or less means no fan, and one past the table is refused too: with 10 entries,
    // 1 to 9 are looked up. Otherwise the name stays empty.
    if (s.AspEquip > 0 && size_t(s.AspEquip) < tables.Equip.size())
        aspName = tables.Equip[size_t(s.AspEquip)].Name.trimmed();
    lblAspName_ = new QLabel(aspName, asp);
    auto* aspAdd = new QPushButton(QStringLiteral("Присоединить аспирацию"), asp);
    auto* aspDel = new QPushButton(QStringLiteral("Удалить аспирацию"), asp);
    aspAdd->setEnabled(false);
    aspDel->setEnabled(false);
    auto* hint = new QLabel(QStringLiteral("Для того, чтобы добавить или изменить вентилятор аспирации выберите его на "
                                           "схеме и нажмите кнопку 'Присоединить аспирацию'."),
        asp);
    hint->setWordWrap(true);
    a->addWidget(new QLabel(QStringLiteral("Вентилятор:"), asp), 0, 0);
    a->addWidget(lblAspName_, 0, 1);
    a->addWidget(aspAdd, 1, 0);
    a->addWidget(aspDel, 1, 1);
    a->addWidget(hint, 2, 0, 1, 2);
    v->addWidget(asp);

    std::tie(cmdOk_, cmdCancel_) = OkCancel(this, v);
    cmdOk_->setText(QStringLiteral("Записать"));
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cmdGateProp_, &QPushButton::clicked, this, [this] { OpenSub(Sub::Gate); });
    connect(cmdBottomLevel_, &QPushButton::clicked, this, [this] { OpenSub(Sub::BottomSensor); });
    connect(cmdTopLevel_, &QPushButton::clicked, this, [this] { OpenSub(Sub::TopSensor); });
    txtName_->setFocus();
    SetFormTopmost(this);
}

// Loads the hand-over slot from edit_, opens the matching window and returns at once; the result
// arrives later through finished.
void frmSilageProp::OpenSub(Sub which)
{
    // One sub-window at a time. Both sensors share one hand-over slot, so a second window would
    // overwrite the record of the first.
    if (sub_)
        return;
    QDialog* window = nullptr;
    if (which == Sub::Gate) {
        // The slot and the name must be filled before the window is created, because its
        // constructor reads them.
        handOver_.SilGatePropRec = edit_.Gate;
        handOver_.SilGatePropSiloName = txtName_->text().trimmed();
        window = new frmSilGateProp(handOver_, dialogs_, this);
    } else {
        handOver_.SensorPropRec = which == Sub::BottomSensor ? edit_.Bottom : edit_.Top;
        handOver_.SensorPropCaption
            = which == Sub::BottomSensor ? SiloWindowText::BottomSensor : SiloWindowText::TopSensor;
        window = new frmSensorProp(handOver_, dialogs_, this);
    }
    sub_ = window;
    // Runs after the sub-window's done() has set its accepted flag. The captured choice is needed
    // to tell which sensor the shared slot belongs to.
    connect(window, &QDialog::finished, this, [this, which] {
        // Cleared first, as the window is about to delete itself, and so that OpenSub() works
        // again.
        sub_ = nullptr;
        if (which == Sub::Gate && handOver_.SilGatePropAccepted) {
            // The result goes into edit_ and not to the silo panel, so cancelling the silo window
            // afterwards drops it.
            edit_.Gate = handOver_.SilGatePropRec;
            edit_.GateChanged = true;
        } else if (which == Sub::BottomSensor && handOver_.SensorPropAccepted) {
            edit_.Bottom = handOver_.SensorPropRec;
            edit_.BottomChanged = true;
        } else if (which == Sub::TopSensor && handOver_.SensorPropAccepted) {
            edit_.Top = handOver_.SensorPropRec;
            edit_.TopChanged = true;
        }
        PostActivate(this);
    });
    window->setWindowModality(Qt::WindowModal);
    // Positioned before open(), so that the window does not appear elsewhere and then jump.
    PlaceFormAtCursor(window);
    window->open();
}

// An empty result is not a refusal here. The window closes in either case, the hand-over record is
// replaced only when edit_ returns one, and result_ keeps which of the two happened.
void frmSilageProp::Accept()
{
    const std::optional<SilageRecord> r = edit_.Accept(chkRepair_->isChecked(), chkPosRepair_->isChecked());
    if (r)
        handOver_.EditedSilage = *r;
    result_ = r.has_value();
    accept();
}

void frmSilageProp::done(int result)
{
    // An open sub-window is cancelled before this one closes. Its done() clears its flag and its
    // finished handler resets sub_, so its unconfirmed entries never reach edit_.
    if (sub_)
        sub_->reject();
    // Set before QDialog::done() for the opener's finished handler, and false when edit_ had no
    // record to return.
    handOver_.EditedSilageChanged = result == Accepted && result_;
    ClearFormTopmost(this);
    QDialog::done(result);
}

}  // namespace granary
