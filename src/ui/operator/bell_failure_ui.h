#pragma once
// The small window "ОШИБКА ЗВОНКА": the warning bell of a route start did not
// sound (ДА goes on without it, НЕТ abandons the start), or the bell test of
// the main window found no bell (OK). Modeless and on top; the cycle goes on
// while it waits. It installs itself as the plant's bell-failure window and
// paints the texts the plant keeps.
#include <QWidget>

class QLabel;
class QPushButton;

namespace granary {

struct PlantContext;

class frmBellFailure : public QWidget
{
    Q_OBJECT
public:
    explicit frmBellFailure(PlantContext& plant, QWidget* owner = nullptr);
    ~frmBellFailure() override;

    QLabel* labSend() const { return labSend_; }
    QPushButton* cmdYES() const { return cmdYes_; }
    QPushButton* cmdNO() const { return cmdNo_; }
    QPushButton* cmdOk() const { return cmdOk_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();

    PlantContext& plant_;
    QLabel* labSend_;
    QPushButton* cmdYes_;
    QPushButton* cmdNo_;
    QPushButton* cmdOk_;
};

}  // namespace granary
