#pragma once
// The logic of prop_Analog "АНАЛОГОВЫЙ КАНАЛ": an analog measuring channel's
// settings. The operator changes only the two thresholds; the rest is shown,
// normalised and stored again by "ЗАПИСАТЬ". Corrections the load makes and
// every tick of a box go into the element in memory at once, so the scan's
// next pass uses them; the plan file changes only on the save.
#include <QString>
#include <QStringList>

namespace granary {

struct EquipRecord;
struct PlantContext;

// What the window's controls show; the widget paints from it.
struct AnalogDialogView
{
    int DataTypeEntry = 0;  // combDataType
    QString Name;  // txtName
    QString TechName;  // txtTechName (unit)
    QString CalibrSend;  // txtCalibrSend
    QString Scale;  // txtScale
    QString NumDig;  // txtNumDig
    QString NumAverage;  // txtNumAverage
    QString TimeOut;  // txtTimeOut (never shown)
    QString TrendPeriod;  // txtTrendPeriod
    QString Con, Card, Can;  // txtCon, txtCard, txtCan
    QString PreAlarm, Alarm;  // txtPreAlarm, txtAlarm
    int NumWg = 1;  // UpDown1 / txtNumWg
    QString Label2 = QStringLiteral("плата/регистр(hex)");

    bool Trend = false;  // chkTrend
    bool Actual = false;  // chkActual
    bool Temp = false;  // chkTemp
    bool Weigher = false;  // CheckWGT
    bool PreAlarmTicked = false;  // chkPreAlarm
    bool AlarmTicked = false;  // chkAlarm

    bool TrendPeriodVisible = false;  // txtTrendPeriod, labTrendPeriod
    bool WeigherVisible = false;  // txtNumWg, UpDown1
    bool ChannelControlsVisible = true;  // address, unit, thresholds and their labels
    bool CardVisible = true;  // txtCard, Label2
    bool ThresholdChecksEnabled = false;  // chkPreAlarm, chkAlarm
    bool PreAlarmEnabled = false;  // txtPreAlarm
    bool AlarmEnabled = false;  // txtAlarm
    bool SaveEnabled = false;  // cmdYES
};

class AnalogDialogLogic
{
public:
    // The type codes of combDataType's entries, in list order.
    static constexpr int DataTypeCount = 4;
    static QStringList DataTypeEntries();
    static int DataTypeCode(int entry);

    AnalogDialogLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    bool Valid() const;
    bool IsLoading() const { return loading_; }

    void Form_Load();
    // Selects the entry of a stored type and lays its row out; enables cmdYES.
    void SetCombo(int type);
    void HideChannelControls() { view_.ChannelControlsVisible = false; }
    void ShowChannelControls() { view_.ChannelControlsVisible = true; }

    // The handlers, each run when its control's value changes.
    void chkPreAlarm_Click(bool ticked);
    void chkAlarm_Click(bool ticked);
    void chkActual_Click(bool ticked);
    void chkTrend_Click(bool ticked);
    void CheckWGT_Click(bool ticked);
    void chkTemp_Click(bool ticked);
    void combDataType_Click(int entry);

    // The texts the operator typed reach the view before the save.
    AnalogDialogView& Edit() { return view_; }
    const AnalogDialogView& View() const { return view_; }

    // "ЗАПИСАТЬ". A threshold beyond 16 bits or a scale beyond the single
    // range is refused with a message before anything changes; a plan write
    // that fails is shown (the element in memory already holds the values).
    // True when the window may close.
    bool cmdYES_Click();

private:
    EquipRecord& Element() const;
    void SetCardRow(int type);

    PlantContext& plant_;
    int index_;
    AnalogDialogView view_;
    bool loading_ = false;
};

}  // namespace granary
