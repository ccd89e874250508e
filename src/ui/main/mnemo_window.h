#pragma once
// prop_Mnemo: which lamps of the hardware mimic panel belong to the current
// element and where they are wired. A view only; Esc closes it.
#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace granary {

struct Tables;

class prop_Mnemo : public QDialog
{
    Q_OBJECT
public:
    explicit prop_Mnemo(QWidget* parent = nullptr);

    // Fills the window for item `index` (the current element when it opens).
    void Form_Load(const Tables& tables, int index);

    struct Row
    {
        QCheckBox* chkContr = nullptr;
        QLabel* labContr = nullptr;
        QLabel* Label1 = nullptr;  // colour square
        QLineEdit* txtContr = nullptr;  // rows 0..3 only
        QLineEdit* txtContrStr = nullptr;
        QLineEdit* txtContrCol = nullptr;
    };
    const Row& RowAt(int k) const { return rows_[size_t(k)]; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<Row, 6> rows_;
};

}  // namespace granary
