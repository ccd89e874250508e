#pragma once
// The link-lost window "ERROR PLC" (ErrorPLCConnect) as the links see it:
// which controller links failed (FailedPlc), the label the window shows and
// its 5-second check that closes it again. The links report failures here;
// the widget, when the program has one, shows and hides itself through the
// hooks. The window is never open twice: a further failure while it is open
// only turns its label to the text for several links.
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <set>

namespace granary {

struct ControllerTable;

class PlcLinkLost : public QObject
{
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 5000;  // Timer1
    static constexpr qint16 NoneFailed = -1;
    static constexpr qint16 SeveralFailed = 255;

    explicit PlcLinkLost(QObject* parent = nullptr);

    // Installed by the window: show it with its label, close it.
    std::function<void(const QString& label)> show;
    std::function<void()> close;
    // The OPC link in use: the window's check runs the OPC heartbeat check and
    // answers whether the link is back (OpcLinkOk); installed by the OPC client.
    std::function<bool()> opcCheck;
    std::function<void()> opcRestored;  // the client forgets its last heartbeat value
    std::function<void()> opcLost;  // the client's link flag is cleared on load

    // −1 none, the index of the one failed controller, 255 several.
    qint16 FailedPlc() const { return failedPlc_; }
    bool IsOpen() const { return open_; }
    QString Label() const { return label_; }

    // The Modbus TCP watchdog found controller `index` over its limit.
    void ReportControllerLost(ControllerTable& controllers, int index);
    // The OPC heartbeat went unchanged for too long.
    void ReportOpcLost();
    // One tick of the window's Timer1 (the window's own timer calls it).
    void Timer1_Timer();
    // Back to the main window's load state.
    void Reset();

    // Exactly the operator texts of the label.
    static QString SingleLabel(int index);
    static QString SeveralLabel();
    static QString OpcLabel();

private:
    void Open(ControllerTable& controllers);
    void Shut();

    qint16 failedPlc_ = NoneFailed;
    std::set<int> failed_;
    bool open_ = false;
    bool opc_ = false;
    QString label_;
    ControllerTable* controllers_ = nullptr;
    QTimer timer1_;
};

}  // namespace granary
