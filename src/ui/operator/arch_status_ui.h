#pragma once
// The equipment event history window (frmArchStatus, "ИСТОРИЯ СОСТОЯНИЙ")
// and its device list (frmArchStatus_Filters). The filters live on in the
// plant's HistoryViewState between openings; the window keeps only the day
// and what its load set. Modeless, above other windows.
#include "alarms/history_view.h"
#include "util/form_helpers.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QWidget>

namespace granary {

struct PlantContext;
class frmArchStatus_Filters;

class frmArchStatus : public QWidget, public GuardedWindow
{
    Q_OBJECT
public:
    // `curEquipIndex` is the element picked last on the mimic; `prompt` asks
    // for the chief password.
    frmArchStatus(PlantContext& plant, const qint16& curEquipIndex, PasswordPrompt& prompt, QWidget* parent = nullptr);
    ~frmArchStatus() override;

    // Set by the opener before it shows the window: one item (the picked
    // one) or all equipment.
    bool ArchStatusFromMenu = false;

    // Sets ArchStatusFromMenu, loads the window on its first opening and
    // shows and activates it (which reloads the list).
    void Open(bool fromMenu);
    void Form_Activate();
    void ShowStatusHistory();
    void AddHistoryRow(int position, const HistoryRow& row);
    // The device list was closed: back to the normal window state, reloaded.
    void RestoreFromFilters();

    void SetTopmost(bool on) override;
    void PostActivate() override;

    QDateEdit* DTPicker1() const { return DTPicker1_; }
    QTreeWidget* ListView1() const { return ListView1_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* labResource() const { return labResource_; }
    QCheckBox* chkTimeFilter() const { return chkTimeFilter_; }
    QTimeEdit* TimPickBeg() const { return TimPickBeg_; }
    QTimeEdit* TimPickEnd() const { return TimPickEnd_; }
    QCheckBox* chkSwOffFilter() const { return chkSwOffFilter_; }
    QCheckBox* chkFilterEquip() const { return chkFilterEquip_; }
    QPushButton* comFiltre() const { return comFiltre_; }
    QPushButton* comSearch() const { return comSearch_; }
    QPushButton* cmdAccess() const { return cmdAccess_; }
    QPushButton* cmdLogDB() const { return cmdLogDB_; }
    frmArchStatus_Filters* FiltersWindow() const { return filters_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void ShowAccessState();
    void ShowLogDBState(bool on);
    void chkTimeFilter_Click(bool ticked);
    void cmdAccess_Click();
    void cmdLogDB_Click();
    void comFiltre_Click();

    PlantContext& plant_;
    HistoryViewState& state_;
    const qint16& curEquipIndex_;
    PasswordPrompt& prompt_;
    QDate ShownDate;
    bool Loading = false;
    bool loaded_ = false;
    bool FilterEquipActive = false;

    QDateEdit* DTPicker1_;
    QTreeWidget* ListView1_;
    QLabel* Label1_;
    QLabel* labResource_;
    QCheckBox* chkTimeFilter_;
    QTimeEdit* TimPickBeg_;
    QTimeEdit* TimPickEnd_;
    QCheckBox* chkSwOffFilter_;
    QCheckBox* chkFilterEquip_;
    QPushButton* comFiltre_;
    QPushButton* comSearch_;
    QPushButton* cmdAccess_;
    QPushButton* cmdLogDB_;
    QPointer<frmArchStatus_Filters> filters_;
};

class frmArchStatus_Filters : public QWidget
{
    Q_OBJECT
public:
    frmArchStatus_Filters(PlantContext& plant, const qint16& curEquipIndex, frmArchStatus& owner);

    QListWidget* lstEquipFiltr() const { return lstEquipFiltr_; }
    QPushButton* comAddEquip() const { return comAddEquip_; }
    QPushButton* comDelEquip() const { return comDelEquip_; }
    QPushButton* comDelAll() const { return comDelAll_; }
    QPushButton* comApply() const { return comApply_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddLine(qint16 index);

    PlantContext& plant_;
    HistoryViewState& state_;
    const qint16& curEquipIndex_;
    QPointer<frmArchStatus> owner_;
    QListWidget* lstEquipFiltr_;
    QPushButton* comAddEquip_;
    QPushButton* comDelEquip_;
    QPushButton* comDelAll_;
    QPushButton* comApply_;
};

}  // namespace granary
