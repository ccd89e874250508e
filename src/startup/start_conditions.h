#pragma once
// The start-condition questions of a project: Yes/No questions in the section
// "STARTCONDITION" of DATA/zizazoz_e.ini that the operator confirms while the
// splash window is up. Yes lets the start-up go on; No ends the program.
#include "util/dialog_service.h"
#include "util/form_helpers.h"

#include <QString>
#include <QStringList>

namespace granary {

class ProgramEnd;

struct StartConditions
{
    qint16 NumStartSends = 0;
    // Entry k holds the title and the text of question k + 1; both lists
    // have NumStartSends + 1 entries once read (the last is the empty end).
    QStringList Caps;
    QStringList Sends;
};

// Reads the section from <programFolder>/DATA/zizazoz_e.ini. True when there
// are questions to ask: the switch "StartSendsEnable" is on, "NumStartSends"
// is above 0, and both "Cap1" and "Send1" are given. Keys are read from 1 up
// to the first empty one, at most NumStartSends of them.
bool ReadStartConditions(const QString& programFolder, StartConditions& conditions);

// The box text of one "Send" value: the parts between '&' each on a line of
// their own; a part holding '#' loses its '#'s and gets an empty line before it.
QString StartQuestionText(const QString& send);

// Asks the questions in order, skipping those without text. Returns false
// when the operator answered No: the program has then been ended and the
// caller must return at once.
bool AskStartConditions(const QString& programFolder, DialogService& dialogs, ProgramEnd& programEnd);

}  // namespace granary
