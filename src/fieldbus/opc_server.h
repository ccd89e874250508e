#pragma once
// The OPC server as the OPC client uses it: connect, one group of items,
// add an item, take it by position, read its value from the cache, write
// it, remove it by its server handle. The station's only implementation is
// an in-process item table: no OPC DA server outside the process is reached.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace granary {

class OpcServer
{
public:
    virtual ~OpcServer() = default;

    // OPCServer.Connect / Disconnect.
    virtual bool Connect(const QString& progId, const QString& node) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // OPCGroups.DefaultGroupUpdateRate, RemoveAll, Add (the client's one group).
    virtual void SetDefaultGroupUpdateRate(int ms) = 0;
    virtual void RemoveAllGroups() = 0;
    virtual bool AddGroup(const QString& name) = 0;
    virtual bool HasGroup() const = 0;
    // OPCGroup.IsSubscribed and UpdateRate.
    virtual void SetSubscribed(bool on) = 0;
    virtual void SetUpdateRate(int ms) = 0;
    // OPCItems.AddItem, Count, Item(position, 1-based) → its ServerHandle
    // (0 for none), Remove(server handle).
    virtual bool AddItem(const QString& name, int clientHandle) = 0;
    virtual int Count() const = 0;
    virtual int Item(int position) const = 0;
    virtual void Remove(int serverHandle) = 0;
    // OPCItem.Read from the cache (an invalid value when the item has none)
    // and Write.
    virtual QVariant Read(int serverHandle) = 0;
    virtual bool Write(int serverHandle, const QVariant& value) = 0;
};

// The item table: values by item name, kept as written and read back.
class InProcessOpcServer : public OpcServer
{
public:
    bool Connect(const QString& progId, const QString& node) override;
    void Disconnect() override;
    bool IsConnected() const override { return connected_; }
    void SetDefaultGroupUpdateRate(int ms) override { defaultUpdateRate_ = ms; }
    void RemoveAllGroups() override;
    bool AddGroup(const QString& name) override;
    bool HasGroup() const override { return !group_.isEmpty(); }
    void SetSubscribed(bool on) override { subscribed_ = on; }
    void SetUpdateRate(int ms) override { updateRate_ = ms; }
    bool AddItem(const QString& name, int clientHandle) override;
    int Count() const override { return int(items_.size()); }
    int Item(int position) const override;
    void Remove(int serverHandle) override;
    QVariant Read(int serverHandle) override;
    bool Write(int serverHandle, const QVariant& value) override;

    // The table itself: what a PLC behind the server would show.
    void SetValue(const QString& name, const QVariant& value) { values_[name] = value; }
    QVariant Value(const QString& name) const { return values_.value(name); }
    QString ProgId() const { return progId_; }
    QString Group() const { return group_; }
    int UpdateRate() const { return updateRate_; }
    int DefaultUpdateRate() const { return defaultUpdateRate_; }
    bool Subscribed() const { return subscribed_; }

protected:
    // The item name of a server handle; empty for none.
    QString NameOf(int serverHandle) const;

private:

    bool connected_ = false;
    QString progId_;
    QString group_;
    bool subscribed_ = false;
    int defaultUpdateRate_ = 0;
    int updateRate_ = 0;
    int nextHandle_ = 1;
    std::vector<std::pair<int, QString>> items_;  // server handle, item name
    QHash<QString, QVariant> values_;
};

}  // namespace granary
