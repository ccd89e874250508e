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

    // The label keeps its distance to the bottom edge of the main window;
    // the button stands above the route status row, left of the clock. The
    // station calls it once it has laid the row out; moves of the row's area
    // and of the window place them again.
    void Place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintIndicator();
    void ShowLog();
    void Loaded();

    frmStartDevices& host_;
    QWidget& mainWindow_;
    QPointer<QLabel> lblExchange_;
    QPointer<QPushButton> cmdMillingBlend_;
    // The status area the button is placed by, watched for its moves.
    QPointer<QWidget> watchedArea_;
    QPlainTextEdit* txtLog_;
    QCheckBox* chkTrace_;
    QPushButton* cmdSendTestStart_;
    QPushButton* cmdSendTestStop_;
};

}  // namespace granary
