#pragma once
// Two small route windows: frmRouteProperty "блокировка/деблокировка", which
// puts the interlocks of every element of the selected route into force or
// releases them, and the fault list frmRouteEmergency "СПИСОК НЕИСПРАВНОСТЕЙ"
// of a refused route start, which closes as soon as it loses the focus.
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace granary {

struct PlantContext;

class frmRouteProperty : public QWidget
{
    Q_OBJECT
public:
    frmRouteProperty(PlantContext& plant, int routeNumber, QWidget* owner = nullptr);

    QLabel* labBlock() const { return labBlock_; }
    QPushButton* cmdBlockRoute() const { return cmdBlockRoute_; }
    QPushButton* cmdDeblockRoute() const { return cmdDeblockRoute_; }

private:
    PlantContext& plant_;
    int routeNumber_;
    QLabel* labBlock_;
    QPushButton* cmdBlockRoute_;
    QPushButton* cmdDeblockRoute_;
};

class frmRouteEmergency : public QWidget
{
    Q_OBJECT
public:
    // `closed` runs when the list closes: the main window takes its
    // selection squares and route check points away.
    frmRouteEmergency(PlantContext& plant, std::function<void()> closed, QWidget* owner = nullptr);

    QLabel* Label1() const { return label1_; }
    QListWidget* lstEmerg() const { return lstEmerg_; }
    QListWidget* lstEmMsg() const { return lstEmMsg_; }
    // Fills the lists from the fault collections of the last refused start.
    void Form_Load();
    void CloseForm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PlantContext& plant_;
    std::function<void()> closed_;
    QLabel* label1_;
    QLabel* label2_;
    QLabel* label3_;
    QListWidget* lstEmerg_;
    QListWidget* lstEmMsg_;
};

}  // namespace granary
