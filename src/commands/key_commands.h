#pragma once
// The keyboard commands of the main window on the element picked last: which
// key does what, under which conditions, tested in a fixed order. Keys come
// as Windows virtual-key codes with the modifier mask (Shift 1, Ctrl 2,
// Alt 4); the main window maps Qt's keys onto them in one place. Repair keys
// act here; everything that needs the window (scroll buttons, route marks,
// viewers, typed values, dialogs) comes back as an action for it.
#include "commands/menu_windows.h"

#include <QStringList>

namespace granary {

struct PlantContext;

namespace VirtualKey {
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int Space = 32;
inline constexpr int Insert = 45;
inline constexpr int Key1 = 49;
inline constexpr int Key2 = 50;
inline constexpr int H = 72;
inline constexpr int K = 75;
inline constexpr int V = 86;
inline constexpr int F1 = 112;
inline constexpr int F2 = 113;
inline constexpr int F3 = 114;
inline constexpr int F4 = 115;
inline constexpr int F7 = 118;
}  // namespace VirtualKey

namespace KeyShift {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
}  // namespace KeyShift

enum class KeyAction {
    None,
    Done,  // acted on the plant (repair keys)
    ToggleHorizontalScroll,
    ToggleVerticalScroll,
    ShowWindow,  // Window
    RouteViaMark1,  // key 1: first intermediate route point
    RouteViaMark3,  // key 2
    AddRouteMark,  // Insert
    ShowExpressionViewer,  // F1: Rich picks the viewer
    SendPutValue,  // Enter on a value-output frame
    RouteCheck,  // Enter with a start and an end point marked
    CloseDialogs,  // Esc: EscClosesWindows()
};

// What the main window knows when the key comes.
struct KeyContext
{
    bool SelectDown = false;  // tbr1Select pressed
    bool AddBranchDown = false;  // tbr1AddBranch pressed
    bool RichExpressions = false;  // ShowRichExpressionsFlag
    int RouteCheckStart = 0;
    int RouteCheckEnd = 0;
};

struct KeyResult
{
    KeyResult() = default;
    KeyResult(KeyAction action, MenuRequest window = {}, bool rich = false)
        : Action(action)
        , Window(window)
        , Rich(rich)
    {
    }

    KeyAction Action = KeyAction::None;
    MenuRequest Window;
    bool Rich = false;  // F1: frmShowRichExpression, else frmShowExpression
};

KeyResult Form_KeyDown(PlantContext& plant, int element, int keyCode, int shift, const KeyContext& context);

// The property window F3 opens for `element`; None for kinds without one.
MenuRequest PropertyWindowForKey(const PlantContext& plant, int element);

// The windows Esc closes, in order.
QStringList EscClosesWindows();

}  // namespace granary
