#include "exchange/remote_report.h"

namespace granary {

void TryConnect(RemoteReport& remote)
{
    remote.RemoteCmdFlag1 = -1;
    remote.RemoteCmdFlag2 = -1;
    if (!remote.ClientConnected)
        ++remote.TryConnectCount;
}

void SendData(RemoteReport& remote, const QString& text)
{
    if (remote.SentTexts.size() >= RemoteReport::SentLimit)
        remote.SentTexts.pop_front();
    remote.SentTexts.push_back(text);
}

}  // namespace granary
