#pragma once
// Registration of the start and the end of an operator's shift. The open
// shift lives in DATA's shift.txt (two cp1251 lines: the operator's name and
// code), so that it survives a restart; the main window's shift button is
// green while it is open. This is the logic of the window frmPassw.
#include <QString>
#include <functional>

namespace granary {

class Station;

class ShiftRegistration
{
public:
    // The entry of the operator password list whose password matches the
    // typed text (fields separated by commas), or "" when none does.
    using FindUserPassword = std::function<QString(const QString& typed)>;

    static constexpr int BlinkIntervalMs = 500;
    static constexpr int BlinkTimeMs = 6000;

    ShiftRegistration(Station& station, FindUserPassword findUserPassword);

    // The window's load: reads an open shift's operator from shift.txt.
    // True selects "КОНЕЦ СМЕНЫ", false "НАЧАЛО СМЕНЫ".
    bool Form_Load();

    enum class Result { Started, Ended, Refused };
    // Checks the typed password and registers a shift start or end. On
    // refusal Message() holds the text to blink for six seconds.
    Result RegisterShift(const QString& typed, bool shiftStart);

    // One tick of the 500 ms blink timer; true when the message's visibility
    // changed.
    bool Timer1_Timer();
    QString Message() const { return message_; }
    bool MessageVisible() const { return visible_; }
    bool Blinking() const { return blinking_; }

    QString ShiftFile() const;

private:
    Station& station_;
    FindUserPassword findUserPassword_;
    QString message_;
    bool blinking_ = false;
    int remainingMs_ = 0;
    bool visible_ = false;
};

}  // namespace granary
