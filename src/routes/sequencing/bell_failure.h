#pragma once
// The answer to a warning bell that did not sound: the small window
// "ОШИБКА ЗВОНКА" asks whether the route start is to go on without the bell.
// The window is modeless, so the cycle goes on while it waits; the route that
// asked waits in its bell step and reads its own answer here. The plant keeps
// the window's state and texts; the station installs the widget that shows
// them.
#include <QString>
#include <QtGlobal>
#include <array>
#include <deque>
#include <functional>

namespace granary {

struct PlantContext;

inline constexpr int BellFailureRoutes = 24;

struct BellFailureState
{
    // Per route index: -1 once the operator answered that route's question,
    // 0 while it waits; and the answer, 1 go on, -1 abandon, 0 none yet.
    std::array<qint16, BellFailureRoutes> BellFailureAnswered {};
    std::array<qint16, BellFailureRoutes> BellFailureAnswer {};
    // Set by the bell test button of the main window; the next showing is the
    // test variant and clears it.
    qint16 BellTestMode = 0;

    // What the window shows while it is loaded.
    bool Loaded = false;
    int AskingRoute = -1;  // route index the window asks for, -1 in the test variant
    QString labSend;
    bool cmdYesVisible = false;
    bool cmdNoVisible = false;
    bool cmdOkVisible = false;
    // Routes that asked while the window was busy with another route, oldest first.
    std::deque<int> Waiting;

    // Installed by the station's windows: show the window (modeless) and take
    // it away. Without them the question goes to the dialog service as a note.
    std::function<void()> show;
    std::function<void()> unload;
};

inline const QString BellFailureCaption = QStringLiteral("ОШИБКА ЗВОНКА");
inline const QString BellFailureTestText = QStringLiteral("ЗВУКОВАЯ СИГНАЛИЗАЦИЯ НЕ РАБОТАЕТ!");
inline const QString BellFailureStartText = QStringLiteral("НЕТ ЗВУКОВОЙ СИГНАЛИЗАЦИИ!  ПРОДОЛЖАТЬ РАБОТУ?");
inline const QString BellFailureStopText = QStringLiteral("ПУСК ПРЕКРАЩЕН! ОТОЖМИТЕ КНОПКУ С НОМЕРОМ МАРШРУТА!");

// The route sequencer's bell step: asks for route `route` (0-based). Its
// answer is reset; when the window is already asking for another route, this
// route waits its turn.
void ShowBellFailureForRoute(PlantContext& plant, int route);
// The bell test of the scan found no bell answer: the test variant (only
// "OK") when the bell button armed it, else the start variant for no route.
void ShowBellFailure(PlantContext& plant);

// The window's buttons.
void BellFailureYes(PlantContext& plant);
void BellFailureNo(PlantContext& plant);
void BellFailureOk(PlantContext& plant);
// The window is taken away (its own close, the route-number button of the
// main window); a route still waiting is asked next.
void UnloadBellFailure(PlantContext& plant);

// The answer of route `route`: true once answered, with `answer` 1 or -1.
bool BellFailureAnswerOf(const PlantContext& plant, int route, qint16& answer);

}  // namespace granary
