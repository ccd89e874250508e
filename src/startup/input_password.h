#pragma once
// The start-up object of the station, the login "ВВОД ПАРОЛЯ". Without an
// operator password list in the program folder it goes straight on: it loads
// the main window, runs the start-up sequence and shows the main window. With
// a list it waits until a password of the list is typed; only then does the
// program start, with the operator on duty (Tables::Operator) named.
#include "startup/proc_polling.h"

#include <QString>
#include <functional>

namespace granary {

class Station;

struct StartupWindows
{
    std::function<void()> loadMainWindow;  // created hidden
    std::function<void()> showMainWindow;
    SplashHooks splash;
    std::function<void()> started;  // the start-up is through and the main window shows
};

class frmInputPassw
{
public:
    enum class Check {
        Wrong,  // no entry matched: the prompt says so, the box is emptied
        Started,  // the operator was admitted and the program started
        Ended,  // admitted, but the start-up ended the program
    };

    frmInputPassw(Station& station, StartupWindows windows);

    // Without a password list: starts the program; false when the start-up
    // ended it (the caller returns at once). With a list: true, and the
    // window waits for the password.
    bool Form_Load();
    bool WaitsForPassword() const { return waiting_; }

    static QString Caption() { return QStringLiteral("ВВОД ПАРОЛЯ"); }
    // Label1: the prompt, or the message of the last wrong password.
    const QString& Label1() const { return label1_; }
    // PasswordPath followed by "pwl.pwl": always the program folder's list.
    const QString& ListPath() const { return listPath_; }

    // cmdYES: looks the typed text up in the list.
    Check CheckPassword(const QString& typed);

private:
    bool StartProgram();

    Station& station_;
    StartupWindows windows_;
    QString listPath_;
    QString label1_;
    bool waiting_ = false;
};

}  // namespace granary
