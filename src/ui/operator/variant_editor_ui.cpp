/*
 * Leads the operator through three stages: a menu entry picks a mode, ChooseMode asks for the
 * code, and Command1_Click reveals the controls of that mode once the code is accepted. For route
 * variants one counter picks the route and the other its variant; both count from 1 with 0 meaning
 * none, while the model calls take indexes from 0. The loaded pair is remembered in editRouteNum_
 * and editVariantNum_, which Check1_Click uses to save. The crop modes write their changes through
 * the plant's settings and crop table.
 */
#include "ui/operator/variant_editor_ui.h"

#include "commands/counter_correction.h"
#include "controls/up_down.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_variant_editor.h"
#include "startup/crops.h"
#include "util/dialog_service.h"
#include "util/twips.h"

namespace granary {

frmEditRoute::frmEditRoute(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , menuBar_(new QMenuBar(this))
    , Label1_(new QLabel(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ !"), this))
    , txtPasw_(new QLineEdit(this))
    , Command1_(new QPushButton(QStringLiteral("подтверждение пароля"), this))
    , Label2_(new QLabel(QStringLiteral("  Номер маршрута"), this))
    , txtNumRoute_(new QLineEdit(this))
    , UpDown2_(new UpDown(this))
    , Label3_(new QLabel(QStringLiteral("  Номер варианта"), this))
    , txtNumVar_(new QLineEdit(this))
    , UpDown1_(new UpDown(this))
    , labNameRout_(new QLabel(this))
    , Check1_(new QCheckBox(QStringLiteral("удалить вариант"), this))
    , labCult_(new QLabel(QStringLiteral("название культуры"), this))
    , txtCult_(new QLineEdit(this))
    , labCultS_(new QLabel(QStringLiteral("сокращ.название культуры(>=4 симв)"), this))
    , txtCultS_(new QLineEdit(this))
    , cmdAddCul_(new QPushButton(QStringLiteral("ДОБАВИТЬ КУЛЬТУРУ В СПИСОК"), this))
    , lstCult_(new QListWidget(this))
    , chcEnablCult_(new QCheckBox(QStringLiteral("РАЗРЕШЕН КОНТР. КУЛЬТ"), this))
{
    setObjectName(QStringLiteral("frmEditRoute"));
    setWindowTitle(QStringLiteral("РЕДАКТИРОВАНИЕ МАРШРУТОВ"));
    mnuRegime_ = menuBar_->addMenu(QStringLiteral("ВЫБОР РЕЖИМА"));
    mnuSetsReg_ = mnuRegime_->addAction(QStringLiteral("настройки"));
    mnuEditRoute_ = mnuRegime_->addAction(QStringLiteral("редактирование маршрутов"));
    mnuAddCult_ = mnuRegime_->addAction(QStringLiteral("добавить культуру в список культур"));
    mnuEnableCult_ = mnuRegime_->addAction(QStringLiteral("разрешить/запретить контроль культур"));
    SearchEquip_ = menuBar_->addAction(QStringLiteral("ПОИСК МЕХАНИЗМА"));
    connect(mnuSetsReg_, &QAction::triggered, this, &frmEditRoute::mnuSetsReg_Click);
    connect(mnuEditRoute_, &QAction::triggered, this, &frmEditRoute::mnuEditRoute_Click);
    connect(mnuAddCult_, &QAction::triggered, this, &frmEditRoute::mnuAddCult_Click);
    connect(mnuEnableCult_, &QAction::triggered, this, &frmEditRoute::mnuEnableCult_Click);
    // The callback is tested at each click, so it may be assigned after construction; while it is
    // unset the entry does nothing.
    connect(SearchEquip_, &QAction::triggered, this, [this] {
        if (showSearch)
            showSearch();
    });

    // Everything is placed below the menu bar. With a bar 22 pixels high the password box starts
    // at y = 56 and the window is 262 high. The control groups of the modes overlap from top + 70
    // on, so only one group may be visible at a time.
    const int top = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, 480, top);
    Place(Label1_, 10, top + 10, 300, 20);
    Place(txtPasw_, 10, top + 34, 160, 22);
    Place(Command1_, 180, top + 32, 180, 26);
    Place(Label2_, 10, top + 70, 130, 20);
    Place(txtNumRoute_, 140, top + 70, 50, 22);
    Place(UpDown2_, 190, top + 68, 16, 26);
    Place(Label3_, 230, top + 70, 130, 20);
    Place(txtNumVar_, 360, top + 70, 50, 22);
    Place(UpDown1_, 410, top + 68, 16, 26);
    Place(labNameRout_, 10, top + 100, 460, 20);
    Place(Check1_, 10, top + 126, 200, 22);
    Place(labCult_, 10, top + 70, 240, 20);
    Place(txtCult_, 10, top + 92, 240, 22);
    Place(labCultS_, 10, top + 118, 240, 20);
    Place(txtCultS_, 10, top + 140, 240, 22);
    Place(cmdAddCul_, 10, top + 170, 240, 28);
    Place(lstCult_, 260, top + 70, 210, 160);
    Place(chcEnablCult_, 10, top + 70, 240, 22);
    resize(480, top + 240);

    txtPasw_->setObjectName(QStringLiteral("txtPasw"));
    txtPasw_->setEchoMode(QLineEdit::Password);
    txtNumRoute_->setReadOnly(true);
    txtNumVar_->setReadOnly(true);
    UpDown2_->setObjectName(QStringLiteral("UpDown2"));
    UpDown1_->setObjectName(QStringLiteral("UpDown1"));
    // Neither counter can move yet: choosing the route mode sets the route range, and picking a
    // route sets the variant range.
    UpDown2_->SetRange(0, 0);
    UpDown1_->SetRange(0, 0);
    connect(Command1_, &QPushButton::clicked, this, &frmEditRoute::Command1_Click);
    connect(txtPasw_, &QLineEdit::returnPressed, this, &frmEditRoute::Command1_Click);
    connect(UpDown2_, &UpDown::Change, this, &frmEditRoute::UpDown2_Change);
    connect(UpDown1_, &UpDown::Change, this, &frmEditRoute::UpDown1_Change);
    // The clicked signal comes from the operator's action and not from setChecked, so loading a
    // box from code does not save anything. The same holds for chcEnablCult_ below.
    connect(Check1_, &QCheckBox::clicked, this, &frmEditRoute::Check1_Click);
    connect(cmdAddCul_, &QPushButton::clicked, this, &frmEditRoute::cmdAddCul_Click);
    connect(chcEnablCult_, &QCheckBox::clicked, this, &frmEditRoute::chcEnablCult_Click);

    // Only the menus show until a mode is chosen and its code confirmed.
    for (QWidget* w : std::initializer_list<QWidget*> { Label1_, txtPasw_, Command1_, Label2_, txtNumRoute_, UpDown2_,
             Label3_, txtNumVar_, UpDown1_, labNameRout_, Check1_, labCult_, txtCult_, labCultS_, txtCultS_,
             cmdAddCul_, lstCult_, chcEnablCult_ })
        w->hide();
    // Variants are not edited while the controller network runs the plant.
    mnuEditRoute_->setVisible(!plant_.settings.WorkMode);
    // Disabling matters besides hiding, because mnuEditRoute_Click tests isEnabled and so refuses
    // a direct call too.
    mnuEditRoute_->setEnabled(!plant_.settings.WorkMode);
    move(0, 0);
}

QWidget* frmEditRoute::Place(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
    return control;
}

// Records the mode before the code is confirmed; Command1_Click reads it afterwards to decide what
// to show. The prompt text is set again here because UpDown2_Change uses the same label for the
// variant count.
void frmEditRoute::ChooseMode(Mode mode)
{
    editMode_ = mode;
    Label1_->setText(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ !"));
    Label1_->show();
    txtPasw_->show();
    Command1_->show();
    txtPasw_->setFocus();
    // The mode cannot change once chosen.
    mnuRegime_->setEnabled(false);
    mnuRegime_->menuAction()->setVisible(false);
}

void frmEditRoute::mnuEditRoute_Click()
{
    if (editMode_ == RouteVariants || !mnuEditRoute_->isEnabled())
        return;
    mnuAddCult_->setVisible(false);
    mnuAddCult_->setEnabled(false);
    // The range starts at 0 so that the counter has a "no route" position; the top value is the
    // last route, as routes are numbered from 1 here.
    UpDown2_->SetRange(0, plant_.tables.RouteCount);
    ChooseMode(RouteVariants);
}

void frmEditRoute::mnuAddCult_Click()
{
    if (editMode_ == Crops)
        return;
    mnuEditRoute_->setVisible(false);
    mnuEditRoute_->setEnabled(false);
    ChooseMode(Crops);
}

void frmEditRoute::mnuEnableCult_Click()
{
    if (editMode_ == CropControl)
        return;
    // The box stays hidden and disabled until Command1_Click accepts the code, then shows and
    // enables it.
    chcEnablCult_->hide();
    chcEnablCult_->setEnabled(false);
    ChooseMode(CropControl);
}

// Leads to the same mode as mnuEnableCult_Click. The box is loaded from the settings here and once
// more after the code is accepted, so it shows the value current at that moment.
void frmEditRoute::mnuSetsReg_Click()
{
    if (editMode_ == CropControl)
        return;
    mnuEditRoute_->setVisible(false);
    mnuEditRoute_->setEnabled(false);
    chcEnablCult_->setChecked(plant_.settings.CropControlEnabled);
    ChooseMode(CropControl);
}

void frmEditRoute::Command1_Click()
{
    // The code is compared, never kept, logged or shown.
    const bool accepted = ServiceCodeAccepted(plant_.settings.serviceCodes, txtPasw_->text(), false);
    // Cleared whether or not the code was accepted. After a refusal the mode and the prompt stay
    // as they are, so the code can be typed again.
    txtPasw_->clear();
    if (!accepted) {
        txtPasw_->setFocus();
        return;
    }
    txtPasw_->hide();
    Label1_->hide();
    Command1_->hide();
    switch (editMode_) {
    case RouteVariants:
        // Both counters start at 0, and the route box gets its "0" directly instead of through
        // UpDown2_Change. The variant controls stay hidden until a route with variants is picked.
        UpDown2_->SetValueQuietly(0);
        UpDown1_->SetValueQuietly(0);
        txtNumRoute_->setText(QStringLiteral("0"));
        Label2_->show();
        txtNumRoute_->show();
        UpDown2_->show();
        setWindowTitle(QStringLiteral("РЕДАКТИРОВАНИЕ МАРШРУТОВ"));
        break;
    case Crops: {
        for (QWidget* w : std::initializer_list<QWidget*> { labCult_, txtCult_, labCultS_, txtCultS_, cmdAddCul_ })
            w->show();
        const CropTable& crops = plant_.tables.Crops;
        // An empty table leaves the list hidden until cmdAddCul_Click adds the first crop. The
        // count is capped at CropTableSize, so a larger CropCount cannot index past the names.
        if (crops.CropCount > 0) {
            lstCult_->clear();
            for (int k = 0; k < std::min<int>(crops.CropCount, CropTableSize); ++k)
                lstCult_->addItem(crops.CropNames[size_t(k)]);
            lstCult_->show();
        }
        break;
    }
    case CropControl:
        chcEnablCult_->show();
        chcEnablCult_->setEnabled(true);
        chcEnablCult_->setChecked(plant_.settings.CropControlEnabled);
        break;
    default:
        break;
    }
}

// Changing the route first drops the variant loaded for the old one, then hides the variant
// controls, and brings them back only if the new route has variants.
void frmEditRoute::UpDown2_Change()
{
    txtNumRoute_->setText(QString::number(UpDown2_->Value()));
    if (editRouteNum_ != 0) {
        // Must run before editRouteNum_ is zeroed below, since that number tells which route to
        // clear; route 5 is cleared as index 4.
        ClearEditedRoute(plant_, editRouteNum_ - 1);
        UpDown1_->SetValueQuietly(0);
        txtNumVar_->setText(QStringLiteral("0"));
    }
    editRouteNum_ = 0;
    Label1_->hide();
    Label3_->hide();
    UpDown1_->hide();
    txtNumVar_->hide();
    const int n = UpDown2_->Value();
    const Tables& t = plant_.tables;
    // Position 0 ends here with the variant controls hidden. The number is checked against both
    // the declared count and the real size of the table before it is used as an index.
    if (n < 1 || n > t.RouteCount || size_t(n) > t.Routes.size())
        return;
    const int m = t.Routes[size_t(n - 1)].ComplPathNum;
    if (m <= 0)
        return;
    // A route with 3 variants shows "ВСЕГО ВАРИАНТОВ:3" and gets the range 0..3, where 0 again
    // means that no variant is chosen.
    Label1_->setText(QStringLiteral("ВСЕГО ВАРИАНТОВ:") + QString::number(m));
    Label1_->show();
    Label3_->show();
    UpDown1_->show();
    txtNumVar_->show();
    UpDown1_->SetRange(0, m);
}

void frmEditRoute::UpDown1_Change()
{
    txtNumVar_->setText(QString::number(UpDown1_->Value()));
    const int n = UpDown2_->Value();
    if (n == 0)
        return;
    const int k = UpDown1_->Value();
    if (k > 0) {
        // Must come before EditedRouteNames, which is given only the plant and so depends on the
        // route already prepared there.
        ValidateEditedRoute(plant_, n - 1, k - 1);
        labNameRout_->setText(EditedRouteNames(plant_));
        labNameRout_->show();
        const RouteListRecord* v = RouteVariant(plant_.tables, plant_.settings, n - 1, k - 1);
        // The flag makes Check1_Click return early while the box is being loaded, so showing the
        // stored removal mark is not taken for an order to change it. If no variant record is
        // found, the box is left unticked.
        checkLoading_ = true;
        Check1_->setChecked(v && (v->Head & VariantRemovedBit) != 0);
        checkLoading_ = false;
        Check1_->show();
        // From here on the tick box acts on this pair. Route 5 with variant 2 is kept as 5 and 2
        // and saved as indexes 4 and 1.
        editRouteNum_ = n;
        editVariantNum_ = k;
        return;
    }
    // Variant 0 withdraws the route prepared in the plant and hides the removal box, as there is
    // no variant for it to act on.
    if (editRouteNum_ > 0)
        ClearEditedRoute(plant_, editRouteNum_ - 1);
    Check1_->hide();
}

// Saves at once, without a separate confirmation: ticking sends 1 and unticking sends 0 for the
// remembered variant. Zero in either number means that nothing has been loaded, and the click is
// ignored.
void frmEditRoute::Check1_Click()
{
    if (checkLoading_ || editRouteNum_ == 0 || editVariantNum_ == 0)
        return;
    SaveRouteParams(plant_, editRouteNum_ - 1, editVariantNum_ - 1, Check1_->isChecked() ? 1 : 0);
}

// An empty name is ignored without a message, while a refusal from AddCrop is shown to the
// operator. The list grows only when AddCrop reports the crop as added, so it stays in step with
// the table.
void frmEditRoute::cmdAddCul_Click()
{
    const QString name = txtCult_->text();
    if (name.isEmpty())
        return;
    const CropAddResult result = AddCrop(plant_.settings, plant_.tables.Crops, name, txtCultS_->text());
    if (!result.Refusal.isEmpty()) {
        plant_.dialogs.MsgBox(result.Refusal, DialogButtons::Ok, DialogIcon::Warning);
        return;
    }
    if (result.Added) {
        lstCult_->addItem(name);
        lstCult_->show();
    }
}

// The setting changes in memory first, and that same value is then written out. The file name is
// the project base with the suffix appended, so a base of "plant" gives "plant.pln11".
void frmEditRoute::chcEnablCult_Click()
{
    plant_.settings.CropControlEnabled = chcEnablCult_->isChecked();
    SaveCropControl(plant_.settings.ProjectBase + QStringLiteral(".pln11"), plant_.settings.CropControlEnabled);
}

}  // namespace granary
