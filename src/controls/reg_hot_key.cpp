/*
 * Binds named key combinations to one window and reports a press by the key's name. RegisterKey
 * takes an atom from the backend, uses its number as the hot key's id and keeps a record. The Qt
 * backend turns the combination into a shortcut whose activation calls WindowProc, which looks the
 * id up and emits HotKeyPress. Attach has to come before RegisterKey, because the Qt backend
 * refuses a key without a window. Clear, reached from Attach, the destructor and the window's
 * destruction, gives back keys and atoms before it forgets the window.
 */
#include "controls/reg_hot_key.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>

namespace granary {

namespace {

constexpr int MaxNameLength = 32;
constexpr int MaxAtomNameLength = 254;
constexpr quint16 FirstStringAtom = 0xC000;

// The Qt key of a virtual-key code; 0 for a code without one.
int QtKeyOf(qint32 vk)
{
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return vk;  // digits and letters share their codes
    // Function keys run in step on both sides: 0x7B is 11 past 0x70 and gives Key_F12.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2C: return Qt::Key_Print;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    default: return 0;
    }
}

QKeySequence SequenceOf(qint32 modifiers, qint32 vk)
{
    const int key = QtKeyOf(vk);
    // An empty sequence stands for a key without a Qt match or for modifier bits outside the low
    // four; RegisterHotKey refuses it.
    if (key == 0 || (modifiers & ~0xF) != 0)
        return {};
    Qt::KeyboardModifiers mods;
    if (modifiers & 1)
        mods |= Qt::AltModifier;
    if (modifiers & 2)
        mods |= Qt::ControlModifier;
    if (modifiers & 4)
        mods |= Qt::ShiftModifier;
    if (modifiers & 8)
        mods |= Qt::MetaModifier;
    // Modifiers 6 with key 0x41, for example, give Ctrl+Shift+A.
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

QString ExecutableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace

QtHotKeyBackend::~QtHotKeyBackend()
{
    // A window deletes its child shortcuts itself; the QPointer is null then, and deleting null
    // does nothing.
    for (auto& [key, shortcut] : keys_)
        delete shortcut.data();
}

quint16 QtHotKeyBackend::AddAtom(const QString& name)
{
    // The counter is wider than an atom, because a quint16 would wrap from 0xFFFF to 0 and the
    // loop would not end. The lowest free number is taken, so deleted ones are used again.
    for (quint32 a = FirstStringAtom; a <= 0xFFFF; ++a) {
        if (!atoms_.count(static_cast<quint16>(a))) {
            atoms_[static_cast<quint16>(a)] = name;
            return static_cast<quint16>(a);
        }
    }
    lastError_ = ErrorAtomTableFull;
    return 0;
}

void QtHotKeyBackend::DeleteAtom(quint16 atom)
{
    atoms_.erase(atom);
}

bool QtHotKeyBackend::HasAtom(const QString& name) const
{
    for (const auto& [atom, n] : atoms_)
        if (n == name)
            return true;
    return false;
}

bool QtHotKeyBackend::RegisterHotKey(
    QWidget* window, qint32 id, qint32 modifiers, qint32 key, std::function<void()> fire)
{
    const QKeySequence sequence = SequenceOf(modifiers, key);
    if (!window || sequence.isEmpty()) {
        lastError_ = ErrorInvalidParameter;
        return false;
    }
    // A combination is held once in the whole application, as the system
    // holds a hot key once on the desktop.
    const auto windows = QApplication::allWidgets();
    // The mark sits on the shortcut rather than in keys_, so combinations held by other backend
    // objects are found too. Direct children suffice, since each shortcut is created with its
    // window as parent.
    for (QWidget* w : windows) {
        for (QShortcut* s : w->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
            if (s->property("granaryHotKey").toBool() && s->key() == sequence) {
                lastError_ = ErrorHotKeyAlreadyRegistered;
                return false;
            }
        }
    }
    if (keys_.count({ window, id })) {
        lastError_ = ErrorHotKeyAlreadyRegistered;
        return false;
    }
    auto* shortcut = new QShortcut(sequence, window);
    shortcut->setContext(Qt::ApplicationShortcut);
    shortcut->setProperty("granaryHotKey", true);
    // With the shortcut as context the connection ends when it is deleted, so `fire` is not called
    // after UnregisterHotKey.
    QObject::connect(shortcut, &QShortcut::activated, shortcut, std::move(fire));
    keys_[{ window, id }] = shortcut;
    return true;
}

void QtHotKeyBackend::UnregisterHotKey(QWidget* window, qint32 id)
{
    const auto it = keys_.find({ window, id });
    if (it == keys_.end())
        return;
    delete it->second.data();
    keys_.erase(it);
}

QString QtHotKeyBackend::ErrorText(quint32 code) const
{
    switch (code) {
    case ErrorHotKeyAlreadyRegistered: return QStringLiteral("Hot key is already registered.");
    case ErrorInvalidParameter: return QStringLiteral("The parameter is incorrect.");
    case ErrorAtomTableFull: return QStringLiteral("Not enough storage is available to process this command.");
    default: return {};
    }
}

// A given backend is only borrowed and must outlive this object, whose destructor may still call
// it. ownBackend_ is declared before backend_ and so is ready when backend_ takes its pointer.
cRegHotKey::cRegHotKey(HotKeyBackend* backend, QObject* parent)
    : QObject(parent)
    , ownBackend_(backend ? nullptr : std::make_unique<QtHotKeyBackend>())
    , backend_(backend ? backend : ownBackend_.get())
{
}

cRegHotKey::~cRegHotKey()
{
    Clear();
}

void cRegHotKey::Attach(QWidget* window)
{
    Clear();
    if (!window)
        return;
    window_ = window;
    // window_ turns null when the window dies; the plain address stays, as the backend needs it to
    // find the keys during cleanup.
    attachedTo_ = window;
    destroyed_ = connect(window, &QObject::destroyed, this, [this, window] { WindowProc(window, WM_DESTROY, 0, 0); });
}

void cRegHotKey::Detach()
{
    if (!attachedTo_)
        return;
    // Otherwise the old window's destruction would later clear the keys of a newer one.
    disconnect(destroyed_);
    window_ = nullptr;
    attachedTo_ = nullptr;
}

void cRegHotKey::Clear()
{
    // Each pass removes the front record. The window must still be attached here, since
    // UnregisterKey passes it to the backend.
    while (!keys_.empty())
        UnregisterKey(keys_.front().Name);
    Detach();
}

VbError cRegHotKey::Fail(qint32 number, const QString& description) const
{
    return VbError { number, ExecutableName() + QStringLiteral(".cRegHotKey"), description };
}

QString cRegHotKey::SystemErrorText(quint32 code) const
{
    return backend_->ErrorText(code).left(256);
}

VbError cRegHotKey::RegisterKey(const QString& name, qint32 key, qint32 modifiers)
{
    if (name.size() > MaxNameLength)
        return Fail(ErrNameOrKey, QStringLiteral("Key Name too long (max 32 characters)."));
    if (IndexOfKey(name) >= 0)
        return Fail(ErrDuplicate, QStringLiteral("The Key Name '%1' is already registered.").arg(name));
    const QString atomName = (name + QLatin1Char('_') + ExecutableName() + QLatin1Char('_')
        + QString::number(QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF))
                                 .left(MaxAtomNameLength);
    const auto withSystemText = [this](QString text) {
        const QString system = SystemErrorText(backend_->LastError());
        if (!system.isEmpty())
            text += QStringLiteral(" [") + system + QLatin1Char(']');
        return text;
    };
    const quint16 atom = backend_->AddAtom(atomName);
    if (atom == 0)
        return Fail(ErrAtom, withSystemText(QStringLiteral("Failed to add GlobalAtom")));
    // Atom 0xC000 becomes id -16384; UnregisterKey casts the id back to 0xC000 to delete the atom.
    const qint32 id = static_cast<qint16>(atom);
    QWidget* window = attachedTo_;
    const bool registered = backend_->RegisterHotKey(window, id, modifiers, key, [this, window, id, modifiers, key] {
        // Modifiers 2 with key 0x41 pack into 0x00410002, which WindowProc splits again for an id
        // it has no record of.
        WindowProc(window, WM_HOTKEY, id, (modifiers & 0xFFFF) | (key << 16));
    });
    if (!registered) {
        // Built before DeleteAtom, as another backend call could replace the last error.
        const VbError error = Fail(ErrNameOrKey, withSystemText(QStringLiteral("Failed to Register Hot Key")));
        backend_->DeleteAtom(atom);
        return error;
    }
    keys_.push_back({ name, atomName, id, key, modifiers });
    return {};
}

VbError cRegHotKey::UnregisterKey(const QString& name)
{
    const int index = IndexOfKey(name);
    if (index < 0)
        return Fail(ErrNotRegistered, QStringLiteral("No hot key registered under the name '%1'").arg(name));
    const HotKeyRecord record = keys_[static_cast<size_t>(index)];
    backend_->UnregisterHotKey(attachedTo_, record.Id);
    backend_->DeleteAtom(static_cast<quint16>(record.Id));
    // `name` may belong to the erased record, as it does when Clear calls, so it must not be read
    // after this.
    keys_.erase(keys_.begin() + index);
    return {};
}

int cRegHotKey::IndexOfKey(const QString& name) const
{
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

void cRegHotKey::RestoreAndActivate(QWidget* window)
{
    if (!window)
        return;
    if (!window->isVisible())
        window->show();
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

qint32 cRegHotKey::WindowProc(QWidget*, int message, qint32 wParam, qint32 lParam)
{
    if (message == WM_DESTROY) {
        Clear();
    } else if (message == WM_HOTKEY) {
        if (wParam == -2) {
            Q_EMIT HotKeyPress(QStringLiteral("Desktop Snapshot"), 0, 44);
        } else if (wParam == -1) {
            Q_EMIT HotKeyPress(QStringLiteral("Window Snapshot"), 4, 44);
        } else {
            for (const HotKeyRecord& r : keys_) {
                if (r.Id == wParam) {
                    // A handler may change keys_ during the signal, so it gets a copy and the loop
                    // is left at once.
                    const HotKeyRecord copy = r;
                    Q_EMIT HotKeyPress(copy.Name, copy.Modifiers, copy.Key);
                    return 0;
                }
            }
            Q_EMIT HotKeyPress(QStringLiteral("Unknown HotKey"), lParam & 0xFFFF, lParam / 65536);
        }
    }
    return 0;
}

}  // namespace granary
