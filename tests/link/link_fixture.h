#pragma once
// A station's worth of tables around one ControllerLink, for the link tests.
#include "link/controller_frame.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "model/tables.h"
#include "support/settable_clock.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <initializer_list>

namespace granary::test {

// Bytes of a frame given as numbers.
inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// Header and data followed by the two check bytes, as the controllers send.
inline QByteArray Framed(std::initializer_list<int> values)
{
    return WithChecksums(Bytes(values));
}

// A port whose output buffer the test controls and whose writes it records.
class RecordingPort : public ByteLink
{
public:
    bool IsOpen() const override { return open; }
    qint64 BytesToWrite() const override { return pending; }
    bool Write(const QByteArray& bytes) override
    {
        written.append(bytes);
        return open;
    }
    QByteArray ReadAll() override { return std::exchange(incoming, {}); }

    bool open = true;
    qint64 pending = 0;
    QList<QByteArray> written;
    QByteArray incoming;
};

// The answers' tables are named as the tests read them; they live in one
// station-like set of tables around the link.
struct LinkFixture
{
    LinkFixture()
    {
        settings.ControllerComPort = 1;
        settings.WorkModeValue = 1;
        settings.WorkMode = true;
        settings.ControllerCount = 8;
        tables.Equip.resize(512);
        tables.EquipState.resize(512);
        tables.Sensors.Resize(511);
    }

    QTemporaryDir folder;
    Settings settings;
    SettableClock clock;
    Tables tables;
    qint16 curEquipIndex = 0;
    ControllerLink link { settings, tables, curEquipIndex, clock, folder.path() };

    Images& images = tables.Images;
    std::vector<EquipRecord>& equip = tables.Equip;
    std::vector<EquipStateRecord>& equipState = tables.EquipState;
    SensorTable& sensors = tables.Sensors;
    std::array<qint16, 32>& controllerList = settings.ControllerList;
    LinkIndicators& indicators = link.Indicators;
    SensorDialogExchange& sensorDialog = link.SensorDialog;
    PidDialogExchange& pidDialog = link.PidDialog;
};

}  // namespace granary::test
