#pragma once
// cRegHotKey: named hot keys of one window that raise HotKeyPress wherever the
// focus is within the station. Linux offers no portable system-wide hot key,
// so the key acts while a window of the station is active (an application-wide
// shortcut of the attached window).
#include "util/vb_error.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QShortcut;

namespace granary {

// The system services the class leans on: atoms that name the keys, the
// registration of a key for a window, and the text of a failure.
class HotKeyBackend
{
public:
    virtual ~HotKeyBackend() = default;
    // The atom's number (0xC000 and above), or 0 when refused.
    virtual quint16 AddAtom(const QString& name) = 0;
    virtual void DeleteAtom(quint16 atom) = 0;
    // `fire` runs when the key is pressed; false when refused.
    virtual bool RegisterHotKey(QWidget* window, qint32 id, qint32 modifiers, qint32 key, std::function<void()> fire)
        = 0;
    virtual void UnregisterHotKey(QWidget* window, qint32 id) = 0;
    // The failure code of the last refused call and the system's text for a code.
    virtual quint32 LastError() const = 0;
    virtual QString ErrorText(quint32 code) const = 0;
};

// Keys as shortcuts of the attached window, effective in every window of the
// application. A combination that another registration holds is refused.
class QtHotKeyBackend : public HotKeyBackend
{
public:
    static constexpr quint32 ErrorHotKeyAlreadyRegistered = 1409;
    static constexpr quint32 ErrorInvalidParameter = 87;
    static constexpr quint32 ErrorAtomTableFull = 8;

    ~QtHotKeyBackend() override;
    quint16 AddAtom(const QString& name) override;
    void DeleteAtom(quint16 atom) override;
    bool RegisterHotKey(QWidget* window, qint32 id, qint32 modifiers, qint32 key, std::function<void()> fire) override;
    void UnregisterHotKey(QWidget* window, qint32 id) override;
    quint32 LastError() const override { return lastError_; }
    QString ErrorText(quint32 code) const override;

    int AtomCount() const { return static_cast<int>(atoms_.size()); }
    bool HasAtom(const QString& name) const;

private:
    std::map<quint16, QString> atoms_;
    std::map<std::pair<QWidget*, qint32>, QPointer<QShortcut>> keys_;
    quint32 lastError_ = 0;
};

class cRegHotKey : public QObject
{
    Q_OBJECT
public:
    static constexpr int WM_DESTROY = 2;
    static constexpr int WM_HOTKEY = 0x312;
    static constexpr qint32 ErrNotRegistered = VbObjectError + 1049;  // 0x80040419
    static constexpr qint32 ErrAtom = VbObjectError + 1050;           // 0x8004041A
    static constexpr qint32 ErrNameOrKey = VbObjectError + 1051;      // 0x8004041B
    static constexpr qint32 ErrDuplicate = VbObjectError + 1052;      // 0x8004041C

    struct HotKeyRecord
    {
        QString Name;
        QString AtomName;
        qint32 Id = 0;
        qint32 Key = 0;
        qint32 Modifiers = 0;
    };

    // Without a backend the object keeps its own Qt one.
    explicit cRegHotKey(HotKeyBackend* backend = nullptr, QObject* parent = nullptr);
    ~cRegHotKey() override;

    void Attach(QWidget* window);
    void Clear();
    VbError RegisterKey(const QString& name, qint32 key, qint32 modifiers);
    VbError UnregisterKey(const QString& name);
    static void RestoreAndActivate(QWidget* window);

    int MsgResponse() const { return 2; }
    void SetMsgResponse(int) { }
    // The hot-key (0x312) and destroy (2) messages of the attached window.
    qint32 WindowProc(QWidget* window, int message, qint32 wParam, qint32 lParam);

    const std::vector<HotKeyRecord>& Keys() const { return keys_; }
    QWidget* Window() const { return window_; }
    HotKeyBackend& Backend() { return *backend_; }

Q_SIGNALS:
    void HotKeyPress(const QString& name, qint32 modifiers, qint32 key);

private:
    int IndexOfKey(const QString& name) const;
    QString SystemErrorText(quint32 code) const;
    VbError Fail(qint32 number, const QString& description) const;
    void Detach();

    std::unique_ptr<HotKeyBackend> ownBackend_;
    HotKeyBackend* backend_;
    std::vector<HotKeyRecord> keys_;
    QPointer<QWidget> window_;
    QWidget* attachedTo_ = nullptr;
    QMetaObject::Connection destroyed_;
};

}  // namespace granary
