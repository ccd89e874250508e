#pragma once
// The widgets of the device exchange host: the exchange label "обмен" and the
// milling-batch button on the main window, and the host's own window (never
// shown in normal work) with its log and test buttons. They paint what the
// host keeps and hand the clicks to it.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace granary {

class frmStartDevices;

class StartDevicesWindow : public QWidget
{
    Q_OBJECT
public:
    // `mainWindow` carries the exchange label and the milling-batch button.
    StartDevicesWindow(frmStartDevices& host, QWidget& mainWindow);

    QLabel* lblExchange() const { return lblExchange_; }
    QPushButton* cmdMillingBlend() const { return cmdMillingBlend_; }
    QPlainTextEdit* txtLog() const { return txtLog_; }
    QCheckBox* chkTrace() const { return chkTrace_; }
    QPushButton* cmdSendTestStart() const { return cmdSendTestStart_; }
    QPushButton* cmdSendTestStop() const { return cmdSendTestStop_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The label and the button keep their distance to the bottom and right
    // edges of the main window, which opens on the whole screen.
    void Place();
    void PaintIndicator();
    void ShowLog();
    void Loaded();

    frmStartDevices& host_;
    QWidget& mainWindow_;
    QPointer<QLabel> lblExchange_;
    QPointer<QPushButton> cmdMillingBlend_;
    QPlainTextEdit* txtLog_;
    QCheckBox* chkTrace_;
    QPushButton* cmdSendTestStart_;
    QPushButton* cmdSendTestStop_;
};

}  // namespace granary
