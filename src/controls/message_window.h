#pragma once
// The message window (frmMsg): one text and an "Ok" button. Callers make a
// new window for every message; the widget dialog service shows it for the
// station's messages.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace granary {

class frmMsg : public QDialog
{
    Q_OBJECT
public:
    explicit frmMsg(QWidget* parent = nullptr);

    // Modal: returns once the window is closed.
    void Display(const QString& message, const QString& title, bool isAdjustPosition);
    void DisplayModeless(const QString& message, const QString& title, bool isAdjustPosition);
    // Modeless, closing itself as soon as another window becomes active.
    void DisplayWhileActive(const QString& message, const QString& title, bool isAdjustPosition);

    QLabel* TextField() const { return TextField_; }
    QPushButton* btnOk() const { return btnOk_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Prepare(const QString& message, const QString& title, bool isAdjustPosition);

    QLabel* TextField_;
    QPushButton* btnOk_;
    bool CloseOnDeactivate = false;
    bool wasActive_ = false;
};

}  // namespace granary
