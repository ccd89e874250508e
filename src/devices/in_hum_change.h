#pragma once
// frmInHumChange: switches the input-humidity watch of one humidifier on or
// off and sets the allowed change. The widget (in_hum_change_ui.h) forwards
// its buttons here.
#include <QString>

namespace granary {

class DialogService;
class GuardedWindow;
class HumidityWatch;

struct InHumChangeView
{
    QString txtChangeLimit;
    bool optOn = false;  // optOff is its negation
};

class InHumChangeLogic
{
public:
    explicit InHumChangeLogic(HumidityWatch& device);

    // The limit as text (decimal comma) and the watch's state.
    InHumChangeView Load() const;
    // "Принять" (write false) and "Записать" (write true). A limit the check
    // refuses (it shows why) leaves the watch as it was and returns false;
    // the window stays open. `limitText` is rewritten as the number taken.
    bool Apply(DialogService& dialogs, GuardedWindow& window, bool optOn, QString& limitText, bool write);

private:
    HumidityWatch& device_;
};

}  // namespace granary
