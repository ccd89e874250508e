#pragma once
// frmEditRoute, "РЕДАКТИРОВАНИЕ МАРШРУТОВ": the service window for the route
// variant table and the crop settings. A mode is chosen once per opening in
// "ВЫБОР РЕЖИМА", and nothing of it is offered before the service access
// code is confirmed: browsing and removing route variants (not while the
// controller network runs), adding a crop to culture.txt, and switching the
// crop check of route starts.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace granary {

class UpDown;
struct PlantContext;

class frmEditRoute : public QWidget
{
    Q_OBJECT
public:
    enum Mode { NoMode = -1, RouteVariants = 1, Crops = 2, CropControl = 3 };

    explicit frmEditRoute(PlantContext& plant, QWidget* parent = nullptr);

    void mnuEditRoute_Click();
    void mnuAddCult_Click();
    void mnuEnableCult_Click();
    void mnuSetsReg_Click();
    void Command1_Click();
    void UpDown2_Change();
    void UpDown1_Change();
    void Check1_Click();
    void cmdAddCul_Click();
    void chcEnablCult_Click();

    int EditMode() const { return editMode_; }
    int EditRouteNum() const { return editRouteNum_; }
    int EditVariantNum() const { return editVariantNum_; }

    // Opens the equipment search window, when it exists.
    std::function<void()> showSearch;

    QMenu* mnuRegime() const { return mnuRegime_; }
    QAction* mnuSetsReg() const { return mnuSetsReg_; }
    QAction* mnuEditRoute() const { return mnuEditRoute_; }
    QAction* mnuAddCult() const { return mnuAddCult_; }
    QAction* mnuEnableCult() const { return mnuEnableCult_; }
    QLabel* Label1() const { return Label1_; }
    QLineEdit* txtPasw() const { return txtPasw_; }
    QPushButton* Command1() const { return Command1_; }
    QLineEdit* txtNumRoute() const { return txtNumRoute_; }
    UpDown* UpDown2() const { return UpDown2_; }
    QLineEdit* txtNumVar() const { return txtNumVar_; }
    UpDown* UpDown1() const { return UpDown1_; }
    QLabel* labNameRout() const { return labNameRout_; }
    QCheckBox* Check1() const { return Check1_; }
    QLineEdit* txtCult() const { return txtCult_; }
    QLineEdit* txtCultS() const { return txtCultS_; }
    QPushButton* cmdAddCul() const { return cmdAddCul_; }
    QListWidget* lstCult() const { return lstCult_; }
    QCheckBox* chcEnablCult() const { return chcEnablCult_; }

private:
    void ChooseMode(Mode mode);
    QWidget* Place(QWidget* control, int left, int top, int width, int height);

    PlantContext& plant_;
    int editMode_ = NoMode;
    int editRouteNum_ = 0;
    int editVariantNum_ = 0;
    bool checkLoading_ = false;

    QMenuBar* menuBar_;
    QMenu* mnuRegime_;
    QAction* mnuSetsReg_;
    QAction* mnuEditRoute_;
    QAction* mnuAddCult_;
    QAction* mnuEnableCult_;
    QAction* SearchEquip_;
    QLabel* Label1_;
    QLineEdit* txtPasw_;
    QPushButton* Command1_;
    QLabel* Label2_;
    QLineEdit* txtNumRoute_;
    UpDown* UpDown2_;
    QLabel* Label3_;
    QLineEdit* txtNumVar_;
    UpDown* UpDown1_;
    QLabel* labNameRout_;
    QCheckBox* Check1_;
    QLabel* labCult_;
    QLineEdit* txtCult_;
    QLabel* labCultS_;
    QLineEdit* txtCultS_;
    QPushButton* cmdAddCul_;
    QListWidget* lstCult_;
    QCheckBox* chcEnablCult_;
};

}  // namespace granary
