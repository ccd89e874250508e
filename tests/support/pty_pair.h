#pragma once
// A pseudo-terminal pair standing in for a serial line: the code under test
// opens SlaveName() as its port, the test plays the far end on the master.
// The slave is also held open here in raw mode, so the master never sees a
// hang-up while the code under test closes and reopens its port.
#include <QByteArray>
#include <QString>

namespace granary::test {

class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsValid() const { return master_ >= 0 && slave_ >= 0; }
    // Device path of the slave end, such as /dev/pts/3.
    QString SlaveName() const { return slaveName_; }
    // The far end's descriptor, for a peer library that reads and writes it
    // itself (non-blocking).
    int MasterFd() const { return master_; }

    // Writes to the far end of the line; false when not everything was written.
    bool Write(const QByteArray& bytes);
    // Whatever the code under test has written so far (does not wait).
    QByteArray ReadAvailable();
    // Waits until the code under test has written something, at most `ms`;
    // false when nothing came.
    bool WaitReadable(int ms);
    // Waits until bytes written to the far end can be read at the code
    // under test's end, at most `ms`: the system passes them on a moment
    // after Write() returns. False when none are there.
    bool WaitDelivered(int ms);

private:
    int master_ = -1;
    int slave_ = -1;
    QString slaveName_;
};

}  // namespace granary::test
