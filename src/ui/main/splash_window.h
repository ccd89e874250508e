#pragma once
// The splash window shown while the project loads: the system title, the
// plant name and the program version over the whole screen. Shortly after it
// appears it asks the project's start-condition questions once.
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace granary {

class DialogService;
class ProgramEnd;

// "ВЕРСИЯ " and the program version, major.minor.revision.
QString SplashVersionText();

class frmSplash1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StartDialogDelayMs = 150;

    frmSplash1(QString programFolder, DialogService& dialogs, ProgramEnd& programEnd, QWidget* parent = nullptr);

    // Sizes the window to the screen, fills the texts and arms the question
    // timer. `title` and `siteName` are the splash texts of control.ini.
    void Form_Load(const QString& title, const QString& siteName);

    // The question timer's tick: asks the questions (once per window) and
    // stops the timer. False when the operator answered No and the program
    // was ended.
    bool timStartDialog_Timer();

    bool QuestionsAsked() const { return asked_; }
    const QTimer& timStartDialog() const { return timStartDialog_; }
    QString ProductName() const { return lblProductName_->text(); }
    QString FaktoryName() const { return lblFaktoryName_->text(); }
    QString Version() const { return lblVersion_->text(); }

private:
    QString programFolder_;
    DialogService& dialogs_;
    ProgramEnd& programEnd_;
    QWidget* Frame1_;
    QLabel* lblCompanyProduct_;
    QLineEdit* lblFaktoryName_;
    QLabel* lblProductName_;
    QLabel* lblVersion_;
    QTimer timStartDialog_;
    bool asked_ = false;
};

}  // namespace granary
