/*
 * Checks that registered hot keys stay consistent across three places: the object's own key list,
 * the backend's atoms and the shortcuts under the attached window. Registering and unregistering
 * return an error object that tests false on success, and a refused call must leave nothing
 * behind. Presses are checked both as hot key messages passed in directly and as real key events,
 * and both end in the HotKeyPress signal. Keys can be registered once a window is attached, and
 * Clear or the window's end detaches it again.
 */
#include "controls/reg_hot_key.h"

#include "support/test_app.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// The expected error source is the program's file name without its last extension, plus the class
// name: a program file named tests.exe gives tests.cRegHotKey.
QString Source()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".cRegHotKey");
}

class HotKeyTest : public ::testing::Test
{
protected:
    HotKeyTest()
    {
        test::TestApp();
        // Built in the constructor body, because members are made before the application exists;
        // until here the window is an empty pointer.
        window = std::make_unique<QWidget>();
        hotKey.Attach(window.get());
    }

    int Shortcuts() const { return static_cast<int>(window->findChildren<QShortcut*>().size()); }

    // Declared before the hot key object, which points to it, so it is destroyed after that
    // object.
    QtHotKeyBackend backend;
    std::unique_ptr<QWidget> window;
    cRegHotKey hotKey { &backend };
};

TEST_F(HotKeyTest, ASecondKeyUnderTheSameNameIsRefusedAndTheFirstStays)
{
    ASSERT_FALSE(hotKey.RegisterKey("Activate", 70, 2));
    const VbError e = hotKey.RegisterKey("Activate", 71, 2);
    EXPECT_EQ(e.Number, static_cast<qint32>(0x8004041Cu));
    EXPECT_EQ(e.Source, Source());
    EXPECT_EQ(e.Description, "The Key Name 'Activate' is already registered.");
    ASSERT_EQ(hotKey.Keys().size(), 1u);
    EXPECT_EQ(hotKey.Keys()[0].Key, 70);
    // The refused call must not leave a second atom.
    EXPECT_EQ(backend.AtomCount(), 1);
    EXPECT_LT(hotKey.Keys()[0].Id, 0) << "string atoms read as signed 16-bit identifiers";
    // Names are compared exactly: another case is another key.
    EXPECT_FALSE(hotKey.RegisterKey("activate", 71, 2));
}

TEST_F(HotKeyTest, ANameOver32CharactersIsRefusedBeforeAnyAtom)
{
    // 33 characters is the first length refused; 32 passes below.
    const VbError e = hotKey.RegisterKey(QString(33, QLatin1Char('k')), 70, 2);
    EXPECT_EQ(e.Number, static_cast<qint32>(0x8004041Bu));
    EXPECT_EQ(e.Description, "Key Name too long (max 32 characters).");
    EXPECT_EQ(backend.AtomCount(), 0);
    EXPECT_FALSE(hotKey.RegisterKey(QString(32, QLatin1Char('k')), 70, 2));
}

TEST_F(HotKeyTest, ACombinationAnotherObjectHoldsIsRefusedAndLeavesNoAtom)
{
    ASSERT_FALSE(hotKey.RegisterKey("Activate", 70, 2));
    QWidget other;
    // A backend of its own, so the clash has to be found between two objects that share no
    // backend.
    QtHotKeyBackend otherBackend;
    cRegHotKey second(&otherBackend);
    second.Attach(&other);
    const VbError e = second.RegisterKey("Mine", 70, 2);
    // The same number as for a name that is too long; the description tells the two apart.
    EXPECT_EQ(e.Number, static_cast<qint32>(0x8004041Bu));
    EXPECT_EQ(e.Description, "Failed to Register Hot Key [Hot key is already registered.]");
    EXPECT_EQ(otherBackend.AtomCount(), 0);
    EXPECT_TRUE(second.Keys().empty());
    // A key Qt cannot name is refused the same way.
    EXPECT_EQ(second.RegisterKey("Odd", 0xFF, 2).Number, static_cast<qint32>(0x8004041Bu));
    EXPECT_EQ(otherBackend.AtomCount(), 0);
}

TEST_F(HotKeyTest, ClearAndTheWindowsEndUnregisterEveryKey)
{
    for (int k = 0; k < 3; ++k)
        ASSERT_FALSE(hotKey.RegisterKey(QStringLiteral("Key%1").arg(k), 0x70 + k, 2));
    EXPECT_EQ(Shortcuts(), 3);
    hotKey.Clear();
    EXPECT_TRUE(hotKey.Keys().empty());
    EXPECT_EQ(backend.AtomCount(), 0);
    EXPECT_EQ(Shortcuts(), 0);
    // Clear also lets go of the window, so Attach is needed before the next registration.
    EXPECT_EQ(hotKey.Window(), nullptr);

    hotKey.Attach(window.get());
    ASSERT_FALSE(hotKey.RegisterKey("Activate", 70, 2));
    // Destroying the window must clean up in the same way without a call to Clear.
    window.reset();
    EXPECT_TRUE(hotKey.Keys().empty());
    EXPECT_EQ(backend.AtomCount(), 0);
    EXPECT_EQ(hotKey.Window(), nullptr);
}

TEST_F(HotKeyTest, UnregisteringAnUnknownNameFails)
{
    const VbError e = hotKey.UnregisterKey("Nothing");
    EXPECT_EQ(e.Number, static_cast<qint32>(0x80040419u));
    EXPECT_EQ(e.Description, "No hot key registered under the name 'Nothing'");
    ASSERT_FALSE(hotKey.RegisterKey("A", 70, 2));
    ASSERT_FALSE(hotKey.RegisterKey("B", 71, 2));
    EXPECT_FALSE(hotKey.UnregisterKey("A"));
    ASSERT_EQ(hotKey.Keys().size(), 1u);
    EXPECT_EQ(hotKey.Keys()[0].Name, "B");
    EXPECT_EQ(backend.AtomCount(), 1);
}

TEST_F(HotKeyTest, HotKeyMessagesRaiseTheirEvent)
{
    ASSERT_FALSE(hotKey.RegisterKey("Activate", 70, 2));
    QSignalSpy spy(&hotKey, &cRegHotKey::HotKeyPress);
    struct Case
    {
        qint32 wParam;
        qint32 lParam;
        QString name;
        int modifiers;
        int key;
    };
    // A registered id takes its modifiers and key from the registration, here with lParam 0. -2
    // and -1 are the two snapshot keys. For an unknown id they come from lParam: 0x00460003 has
    // key 0x46 in the high half and modifiers 3 in the low half.
    const Case cases[] = {
        { hotKey.Keys()[0].Id, 0, "Activate", 2, 70 },
        { -2, 0, "Desktop Snapshot", 0, 44 },
        { -1, 0, "Window Snapshot", 4, 44 },
        { 0x1234, 0x00460003, "Unknown HotKey", 3, 0x46 },
    };
    for (const Case& c : cases) {
        spy.clear();
        EXPECT_EQ(hotKey.WindowProc(window.get(), cRegHotKey::WM_HOTKEY, c.wParam, c.lParam), 0);
        ASSERT_EQ(spy.size(), 1) << c.name.toStdString();
        EXPECT_EQ(spy[0][0].toString(), c.name);
        EXPECT_EQ(spy[0][1].toInt(), c.modifiers);
        EXPECT_EQ(spy[0][2].toInt(), c.key);
    }
}

TEST_F(HotKeyTest, APressedKeyRaisesHotKeyPressFromAnyWindowOfTheStation)
{
    ASSERT_FALSE(hotKey.RegisterKey("Activate", 70, 2));
    QSignalSpy spy(&hotKey, &cRegHotKey::HotKeyPress);
    window->show();
    QWidget other;
    other.show();
    other.activateWindow();
    // A shortcut depends on which window is active, so the key is sent once the other window
    // really has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Ctrl+F is the registered pair: key 70 is F and modifier 2 is Ctrl.
    QTest::keyClick(&other, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), "Activate");
    EXPECT_EQ(spy[0][1].toInt(), 2);
    EXPECT_EQ(spy[0][2].toInt(), 70);
}

TEST_F(HotKeyTest, RestoreAndActivateShowsAndRestoresTheWindow)
{
    window->showMinimized();
    cRegHotKey::RestoreAndActivate(window.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    // The second starting state: hidden rather than minimized.
    window->hide();
    cRegHotKey::RestoreAndActivate(window.get());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace granary
