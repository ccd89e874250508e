#pragma once
// The windows of the PLC links: the link-lost window "ERROR PLC"
// (ErrorPLCConnect), which shows itself when the Modbus TCP or OPC link
// reports a lost PLC and hides when the link's check finds it back; the
// second link-lost window Form2, which nothing shows; and the OPC value entry
// Form1 ("Input Data"). None of them runs a nested event loop.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace granary {

class PlcLinkLost;
struct OpcValueEntry;

class ErrorPLCConnect : public QDialog
{
    Q_OBJECT
public:
    // Installs itself as the window of `logic`.
    explicit ErrorPLCConnect(PlcLinkLost& logic, QWidget* parent = nullptr);
    ~ErrorPLCConnect() override;

    QLabel* Label1() const { return label1_; }
    QLabel* Image1() const { return image1_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PlcLinkLost& logic_;
    QLabel* image1_;
    QLabel* label1_;
};

class Form2 : public QDialog
{
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);
    QLabel* Label1() const { return label1_; }

private:
    QLabel* label1_;
};

class Form1 : public QDialog
{
    Q_OBJECT
public:
    // `entry` gives the suffix of the element clicked last and writes the value.
    Form1(std::function<OpcValueEntry()> entry, std::function<QString()> suffix, QWidget* parent = nullptr);

    QLineEdit* TextInput() const { return textInput_; }
    QPushButton* Yes() const { return yes_; }
    QPushButton* No() const { return no_; }
    // The button the demonstration adds ("Нажми на меня!!!!"), null until then.
    QPushButton* NewButton() const { return newButton_; }

    void Yes_Click();

private:
    std::function<OpcValueEntry()> entry_;
    std::function<QString()> suffix_;
    QLineEdit* textInput_;
    QPushButton* yes_;
    QPushButton* no_;
    QPushButton* newButton_ = nullptr;
};

}  // namespace granary
