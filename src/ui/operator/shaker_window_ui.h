#pragma once
// The filter-shaker window (prop_Shaker): the shaker count, the controller
// and the two times common to all shakers, each shaker's card and channel in
// a grid edited by typing, the file DATA/Shake.txt and four commands to the
// shaker controller. The table, the file and the frames are the plant's
// (commands/shakers.h). Every opening starts from the file; the window
// unloads as soon as another window of the station becomes active, dropping
// what was not saved.
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace granary {

struct PlantContext;
struct ShakerDialogValues;

class prop_Shaker : public QWidget
{
    Q_OBJECT
public:
    explicit prop_Shaker(PlantContext& plant, QWidget* parent = nullptr);

    // Starts a program with one argument, without waiting; false when it
    // could not be started. Detached start by default.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;

    void Text1_Change();
    void FillShakerGrid(int keepRows);
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Menu_load_from_file_Click();
    void Meny_save_file_Click();
    void Menu_help_Click();
    // What the window holds, as the file is built from it.
    ShakerDialogValues DialogValues() const;

    QLineEdit* Text1() const { return text1_; }
    QLineEdit* txTi() const { return txTi_; }
    QLineEdit* txTp() const { return txTp_; }
    QLineEdit* txNContr() const { return txNContr_; }
    QTableWidget* MSFlexGrid1() const { return grid_; }
    QTimer* Timer1() const { return timer1_; }
    QAction* Menu_help() const { return menuHelp_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Reads the file and shows count, controller and times of shaker 1.
    void LoadFromFile(int keepCount);
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    void RemoveCaret(int row, int column);
    void GridKeyPress(const QString& text, bool backspace);

    PlantContext& plant_;
    QWidget* strip_;
    QLineEdit* text1_;
    QLineEdit* txTi_;
    QLineEdit* txTp_;
    QLineEdit* txNContr_;
    QTableWidget* grid_;
    QTimer* timer1_;
    QAction* menuHelp_ = nullptr;
    int prevRow_ = 0;
    int prevCol_ = 0;
    int caretOn_ = 0;
};

}  // namespace granary
