#pragma once
// The crop and weight windows of a silo (two stages: the chief password,
// then the value) and the view of a selection's silo-number display. Each
// opens window-modal with open() over the silo panel and hands its result
// back through the hand-over area; the panel stores it.
#include "model/crop_table.h"
#include "model/mnemo_map.h"
#include "silos/silo_windows.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace granary {

class Clock;
class DialogService;

// The password stage both value windows share: "ВВЕДИТЕ ПАРОЛЬ!", the
// masked box and "ПОДТВЕРЖДЕНИЕ ПАРОЛЯ"; the entry is compared, never kept.
class SiloValueWindow : public QDialog
{
public:
    QLineEdit* txtPassw() const { return txtPassw_; }
    QPushButton* cmdPassw() const { return cmdPassw_; }
    QPushButton* cmdYES() const { return cmdYES_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    // True until the password is confirmed.
    bool PasswordStage() const;

protected:
    SiloValueWindow(const QString& title, DialogService& dialogs, const QString& chiefPassword,
        const QString& projectName, QWidget* parent);
    // The value controls, shown once the password is confirmed.
    void AddValueRow(QWidget* w);
    virtual void Save() = 0;

    DialogService& dialogs_;

private:
    void cmdPassw_Click();

    QString chief_;
    QString projectName_;
    QLabel* labPassw_;
    QLineEdit* txtPassw_;
    QPushButton* cmdPassw_;
    QPushButton* cmdYES_;
    QPushButton* cmdCancel_;
    std::vector<QWidget*> values_;
    QVBoxLayout* valueBox_;
};

class frmCerealCrop : public SiloValueWindow
{
public:
    frmCerealCrop(SiloHandOver& handOver, DialogService& dialogs, const CropTable& crops, const QString& chiefPassword,
        const QString& projectName, QWidget* parent);
    QComboBox* ComboCult() const { return comboCult_; }

protected:
    void Save() override;

private:
    SiloHandOver& handOver_;
    qint16 initial_ = 0;
    int cropCount_ = 0;
    QComboBox* comboCult_;
};

class frmActualizeWeight : public SiloValueWindow
{
public:
    frmActualizeWeight(SiloHandOver& handOver, DialogService& dialogs, const Clock& clock, const QString& chiefPassword,
        const QString& projectName, QWidget* parent);
    QLineEdit* txtWeight() const { return txtWeight_; }
    QLabel* labActualizeDate() const { return labActualizeDate_; }

protected:
    void Save() override;

private:
    SiloHandOver& handOver_;
    const Clock& clock_;
    double shownKg_ = 0;
    QLineEdit* txtWeight_;
    QLabel* labActualizeDate_;
};

// "Мнемосхема": where the selection's silo-number display is wired; a view.
class prop_SiloMnemo : public QDialog
{
public:
    prop_SiloMnemo(const MnemoLampRecord& record, const QString& selName, QWidget* parent);
    QCheckBox* chkExists() const { return chkExists_; }
    // txtNet, txtCard, txtCan, txtPos, txtDig.
    QLineEdit* Box(int i) const { return boxes_[size_t(i)]; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

private:
    QCheckBox* chkExists_;
    std::array<QLineEdit*, 5> boxes_ {};
    QPushButton* cmdCancel_;
};

}  // namespace granary
