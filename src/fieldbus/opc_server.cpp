/*
 * Keeps one group of items in memory and a separate table of values by item name. An item is a
 * handle paired with a name, and reads and writes go through the handle to the name's value.
 * Connect comes first, then AddGroup, then AddItem, as each refuses without the one before.
 */
#include "fieldbus/opc_server.h"

namespace granary {

bool InProcessOpcServer::Connect(const QString& progId, const QString&)
{
    progId_ = progId;
    connected_ = true;
    return true;
}

void InProcessOpcServer::Disconnect()
{
    RemoveAllGroups();
    connected_ = false;
}

void InProcessOpcServer::RemoveAllGroups()
{
    // Values stay in values_, so they outlast groups and connections.
    group_.clear();
    items_.clear();
}

bool InProcessOpcServer::AddGroup(const QString& name)
{
    if (!connected_)
        return false;
    group_ = name;
    items_.clear();
    return true;
}

bool InProcessOpcServer::AddItem(const QString& name, int)
{
    if (!connected_ || group_.isEmpty() || name.isEmpty())
        return false;
    // Handles count up from 1 and are not reset with the group, so a stale handle does not match a
    // newer item and 0 can mean none.
    items_.emplace_back(nextHandle_++, name);
    return true;
}

int InProcessOpcServer::Item(int position) const
{
    return position >= 1 && position <= int(items_.size()) ? items_[size_t(position - 1)].first : 0;
}

void InProcessOpcServer::Remove(int serverHandle)
{
    std::erase_if(items_, [serverHandle](const auto& item) { return item.first == serverHandle; });
}

QString InProcessOpcServer::NameOf(int serverHandle) const
{
    for (const auto& [handle, name] : items_)
        if (handle == serverHandle)
            return name;
    return {};
}

QVariant InProcessOpcServer::Read(int serverHandle)
{
    const QString name = NameOf(serverHandle);
    if (name.isEmpty())
        return {};
    return values_.value(name);
}

bool InProcessOpcServer::Write(int serverHandle, const QVariant& value)
{
    const QString name = NameOf(serverHandle);
    if (name.isEmpty())
        return false;
    values_[name] = value;
    return true;
}

}  // namespace granary
