#pragma once
// The process devices (grain-stream regulators, humidifiers) keyed by their
// equipment index, and which regulators feed which humidifier.
#include <QByteArray>
#include <QtGlobal>
#include <map>
#include <memory>
#include <vector>

namespace granary {

class ProcessDevice
{
public:
    virtual ~ProcessDevice() = default;
    // True while the device works in an active mode.
    virtual bool IsActiveMode() const = 0;
    // Draws the device's elements in route state colour `state`; a device
    // without elements of its own draws nothing.
    virtual void Recolor(int state) { (void)state; }

    // What the device exchange host and the command port ask of every device;
    // a device kind gives what it has.
    // The device's equipment kind: 130 regulator, 131 humidifier.
    virtual int IndexPic() const { return 0; }
    // The mode the device reported last; 255 before its first answer.
    virtual quint8 CurrentMode() const { return 255; }
    // An answer of the plant-data server: true when this device took it.
    virtual bool ProcessAnswer(qint32 numPacket, qint32 error, const QByteArray& data)
    {
        (void)numPacket, (void)error, (void)data;
        return false;
    }
    // One pass of the request loop: SendRequest prepares the device's due
    // requests (true when it has some), RequestLoop sends the next one (true
    // when it sent); both number the frames with `packetNo`.
    virtual bool SendRequest(bool isConnected, qint32& packetNo)
    {
        (void)isConnected, (void)packetNo;
        return false;
    }
    virtual bool RequestLoop(bool isConnected, qint32& packetNo)
    {
        (void)isConnected, (void)packetNo;
        return false;
    }
    virtual bool isRequestLoopOn() const { return false; }
    // The periodic jobs of the host's long timers.
    virtual void ThinningHumidityValues() {}
    virtual bool IsWriteLog() const { return false; }
    virtual void WriteLogFile() {}
    virtual void RequestArchive() {}
};

struct DeviceCollection
{
    // By equipment index: ascending, which is the plan loader's creation order.
    std::map<int, std::unique_ptr<ProcessDevice>> Items;

    // The humidifier links, made when the device host loads: the humidifiers
    // some regulator names, in the order of the first regulator naming each,
    // and per humidifier its regulators in device order. Empty when no
    // regulator names a humidifier.
    std::vector<int> HumidifierList;
    std::map<int, std::vector<int>> HumidifierURZLists;

    // The device of equipment item `index`, or nullptr.
    const ProcessDevice* Find(int index) const
    {
        const auto it = Items.find(index);
        return it == Items.end() ? nullptr : it->second.get();
    }
    ProcessDevice* Find(int index)
    {
        const auto it = Items.find(index);
        return it == Items.end() ? nullptr : it->second.get();
    }
};

// The 1-based place of humidifier `index` in the link list; 0 when absent.
int FindHumidifierPos(const DeviceCollection& devices, int index);
// The regulators linked to humidifier `index`, or nullptr when it is not a
// linked humidifier.
const std::vector<int>* GetDeviceCollection(const DeviceCollection& devices, int index);

}  // namespace granary
