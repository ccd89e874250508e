#pragma once
// The plumb-line level meter's control window (frmLotRT) without its widgets:
// the silo's gate checks, the measurement steps over the Modbus RTU link (a
// start pulse in register 50, the state in 44, the result in 45), the
// demonstration's simulated measurement and the last seven results kept in
// the meter's own item of the plan. The window works on the item it was
// opened for: picking another item on the mimic while a measurement runs
// changes neither the device asked nor the record written.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace granary {

struct EquipRecord;
struct PlantContext;

class LotMeter
{
public:
    static constexpr int StateRegister = 44;
    static constexpr int ResultRegister = 45;
    static constexpr int StartRegister = 50;
    static constexpr int HistorySize = 7;
    static constexpr int StepMs = 7000;
    static constexpr int MeasureMs = 10000;
    static constexpr int ResultMs = 3000;

    // The load: the gate checks and the history of item `index`.
    LotMeter(PlantContext& plant, int index);

    // comMeasureExec.
    void Start();
    // A tick of TimerSendReq.
    void Tick();
    // comClearHistory.
    void ClearHistory();
    // A click on the error line hides it.
    void HideError() { errorVisible_ = false; }
    // The state text of register 44; other values leave it as it was.
    void ViewStatus();

    int Index() const { return index_; }
    int LotDevice() const { return device_; }
    int LotState() const { return state_; }
    int LotRetries() const { return retries_; }
    QString Caption() const { return caption_; }
    QString NetAddr() const { return netAddr_; }
    QString Status() const { return status_; }
    QString Diagn() const { return diagn_; }
    QString Error() const { return error_; }
    bool ErrorVisible() const { return errorVisible_; }
    bool MeasureEnabled() const { return measureEnabled_; }
    // lstData, newest first, and the newest entry's date and level.
    QStringList History() const { return history_; }
    QString LastDate() const { return lastDate_; }
    QString LastMeasure() const { return lastMeasure_; }

    // TimerSendReq: its interval, whether it runs, and a count that grows at
    // every (re)start so the window knows to start its timer afresh.
    int TimerInterval() const { return timerMs_; }
    bool TimerRunning() const { return timerRunning_; }
    int TimerStarts() const { return timerStarts_; }

    // The level text of a result in thousandths of a metre ("12.35", ".50").
    static QString LevelText(qint16 level);

private:
    EquipRecord& Item();
    bool DeviceInImages() const;
    qint16 Register(int reg) const;
    void ClearReply();
    bool Answered() const;
    void ReadRegister(int reg);
    void WriteStart(int value);
    void Fail();
    void Restart(int ms);
    void ShowError(const QString& text);
    void StoreResult();
    void ShowLotHistory();
    void Save();

    PlantContext& plant_;
    int index_;
    int device_ = 0;
    int state_ = 0;
    int retries_ = 0;
    QString caption_;
    QString netAddr_;
    QString status_;
    QString diagn_;
    QString error_;
    bool errorVisible_ = false;
    bool measureEnabled_ = true;
    QStringList history_;
    QString lastDate_;
    QString lastMeasure_;
    int timerMs_ = StepMs;
    bool timerRunning_ = false;
    int timerStarts_ = 0;
};

// frmLotDiagnost's fixed texts: its caption, then the maintenance conditions
// and the errors under their headings.
QStringList LotDiagnostTexts();

}  // namespace granary
