#pragma once
// frmHumidifierTool ("Дополнительные свойства увлажнения"): the humidifier's
// name and the grain-stream regulators linked to it. Clicking a regulator
// marks it on the mimic with the first single mark; closing the window takes
// the mark away again, unless something else was marked since. One window,
// filled anew for each opening; Esc, "Ок" or turning to another window
// closes it.
#include "controls/window_helpers.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace granary {

struct PlantContext;

class frmHumidifierTool : public GuardedPopup
{
    Q_OBJECT
public:
    frmHumidifierTool(PlantContext& plant, QWidget* parent = nullptr);

    // Fills the window for humidifier `humidifier` (the device the menu
    // opened on).
    void Load(int humidifier);

    int Humidifier() const { return humidifier_; }
    // The regulator clicked last in the list, 0 for none.
    int ChosenRegulator() const { return chosen_; }

    QLabel* lblHeading() const { return lblHeading_; }
    QLabel* lblName() const { return lblName_; }
    QListWidget* lstURZ() const { return lstURZ_; }
    QPushButton* cmdYes() const { return cmdYes_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void lstURZ_Click();
    void SetURZListEnabled(bool on);

    PlantContext& plant_;
    int humidifier_ = 0;
    int chosen_ = 0;
    bool activated_ = false;
    QLabel* lblHeading_;
    QLabel* lblName_;
    QLabel* lblURZList_;
    QListWidget* lstURZ_;
    QPushButton* cmdYes_;
};

}  // namespace granary
