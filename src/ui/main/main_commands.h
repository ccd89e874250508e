#pragma once
// What the main window does for its keys and command buttons beyond the
// plant-side handlers: the scroll buttons, the route marks and "++", the
// route check's answer, the rule viewers, the typed value, closing the
// dialogs with Esc; the command buttons of the element frames; "Прочитать
// датчики", "--" and "++"; the level mark of a bunker with a measuring system.
#include "mimic/polygon.h"
#include "routes/building/route_check.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

class QPushButton;

namespace granary {

class FrameControls;
class KeyboardCommands;
class Station;
class frmGeneral1;
struct KeyContext;
struct KeyResult;
struct PlantContext;

class MainCommands : public QObject
{
    Q_OBJECT
public:
    // Takes over the key handler's Context and Perform and the picks' level
    // mark; the buttons are made on the window's mimic area.
    MainCommands(frmGeneral1& window, Station& station, KeyboardCommands& keys);
    ~MainCommands() override;

    KeyContext Context() const;
    void Perform(const KeyResult& result);

    // "++", "--" and "Прочитать датчики".
    void cmdPlus_Click();
    void cmdMin_Click();
    void cmdReadSens_Click();
    QPushButton* cmdPlus() const { return cmdPlus_; }
    QPushButton* cmdMin() const { return cmdMin_; }
    QPushButton* cmdReadSens() const { return cmdReadSens_; }
    FrameControls& Frames() const { return *frames_; }

    // The lists the last route check left for the route-fault window, and
    // the window that shows them; without one the answer is logged.
    const RouteCheckLists& RouteEmergency() const { return routeEmergency_; }
    std::function<void(const RouteCheckLists& lists)> showRouteEmergency;

    // The windows Esc closed last (class names), for the log and tests.
    const QStringList& LastClosed() const { return lastClosed_; }

private:
    void ToggleScroll(bool horizontal);
    void CloseDialogs();
    void ShowWindow(const KeyResult& result);
    void AfterLoad();

    frmGeneral1& window_;
    Station& station_;
    PlantContext& plant_;
    std::unique_ptr<FrameControls> frames_;
    QPushButton* cmdPlus_;
    QPushButton* cmdMin_;
    QPushButton* cmdReadSens_;
    CPolygon polygon_;
    RouteCheckLists routeEmergency_;
    QStringList lastClosed_;
    bool loaded_ = false;
};

}  // namespace granary
