// Global hotkeys on Wayland: the real window and the real portal registrar against a stand-in
// desktop portal (lumora_fake_portal) on a private session bus that the test starts with
// dbus-daemon. Each test runs in a process of its own under ctest, so the session bus the
// process connects to is this one. Skipped where dbus-daemon is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLabel>
#include <QListWidget>
#include <filesystem>
#include <fstream>

#include "platform/qt/portal_global_hotkeys.h"
#include "support/child_process.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const std::string kStudio = "Lumora Demo PTZ Camera - Studio";
const std::string kNight = "Lumora Demo PTZ Camera - Night";

class PortalHotkeysOnABus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp and the test body is not run, but TearDown still is.
    if (::access(kDbusDaemon, X_OK) != 0) GTEST_SKIP() << "dbus-daemon missing";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ChildOptions addressToPipe;
    addressToPipe.stdoutFd = fds[1];
    // The daemon prints its address to descriptor 1, which is the pipe. Without forking it keeps
    // the process id that SpawnChild returned, so TearDown can end it.
    bus_ = SpawnChild({kDbusDaemon, "--session", "--nofork", "--print-address=1"},
                      {"PATH=/usr/bin:/bin"}, addressToPipe);
    ::close(fds[1]);
    std::string address;
    // The test has closed its own write end by now, so if the daemon ends early the read reports
    // the end of the pipe instead of waiting for ever. The address is the text up to the first
    // line break.
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(fds[0]);
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    address_ = address;
    // Before anything in this process asks for the session bus.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);

    // Profiles and hotkey lines are on disk before the window starts, so its first list already
    // holds both pairs.
    PutProfile("Studio", 150);
    PutProfile("Night", 30);
    fs::create_directories(w.DataFolder());
    std::ofstream(w.DataFolder() / "Lumora.ini", std::ios::binary)
        << "[Lumora-Settings]\r\nInitialInfo=1\r\n[Hotkeys]\r\n"
        << kStudio << "=Ctrl+Alt+S\r\n"
        << kNight << "=Alt+N\r\n";
    // Puts the real portal registrar in place of the fake desktop, and has to be set before the
    // test starts the window.
    w.makeHotkeys = [] { return platform::PortalGlobalHotkeys::Create(); };
  }
  void TearDown() override {
    // The portal goes before the bus it is connected to.
    KillChild(portal_);
    KillChild(bus_);
  }

  void StartPortal(std::vector<std::string> args = {}) {
    args.insert(args.begin(), LUMORA_FAKE_PORTAL_BINARY);
    portal_ = SpawnChild(args, {"DBUS_SESSION_BUS_ADDRESS=" + address_});
    // The name appearing on the bus shows that the portal is up, so a window started afterwards
    // finds it.
    ASSERT_TRUE(WaitUntil([] {
      return QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortal).value();
    })) << "the stand-in portal did not come up";
  }
  // A call to the stand-in's test controls.
  QDBusMessage Control(const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, "/org/freedesktop/portal/desktop",
                                                       "org.lumora.test.PortalControl", method);
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  }
  // "id|trigger|description|bound or refused" of each shortcut the last bind asked for.
  std::string Shortcuts() {
    // An answer without arguments becomes an empty text, which a waiting test treats as not bound
    // yet and asks again.
    const QDBusMessage answer = Control("Shortcuts");
    return answer.arguments().isEmpty() ? std::string()
                                        : answer.arguments()[0].toString().toStdString();
  }
  // Finds the line by its description, goes back to the start of that line and takes the text up
  // to the first bar. From "x1|ALT+n|Night|bound" and the pair "Night" it gives "x1". The first
  // line has no line break before it and starts at 0. An unlisted pair gives an empty text.
  std::string IdOf(const std::string& pair) {
    const std::string all = Shortcuts();
    const size_t at = all.find("|" + pair + "|");
    if (at == std::string::npos) return {};
    const size_t start = all.rfind('\n', at);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return all.substr(from, all.find('|', from) - from);
  }
  QListWidgetItem* Entry(const std::string& text) {
    QListWidget* list = w.Ui().pairList;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == text) return list->item(i);
    return nullptr;
  }
  void PutProfile(const std::string& name, int brightness) {
    const fs::path folder = w.DataFolder() / "Lumora_Demo_PTZ_Camera";
    fs::create_directories(folder);
    std::ifstream fixture(std::string(LUMORA_FIXTURES) + "/profiles/demo_ptz_new_profile.ccs",
                          std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(fixture)), {});
    // The 14 characters of "Brightness=128" are replaced. The fixture must contain that text,
    // since replace throws when find has found nothing.
    text.replace(text.find("Brightness=128"), 14, "Brightness=" + std::to_string(brightness));
    std::ofstream(folder / (name + ".ccs"), std::ios::binary) << text;
  }
  int Brightness() { return w.SimValue(0, "videoProcAmp", "Brightness"); }
  std::string Status() { return w.Ui().StreamDeckMessage->text().toStdString(); }

  WindowFixture w{SimCameras::Demo()};
  std::string address_;
  // Stays -1 until the child is started. TearDown also runs after a skip or a failed start, so it
  // can meet that value.
  pid_t bus_ = -1;
  pid_t portal_ = -1;
};

TEST_F(PortalHotkeysOnABus, TheListIsBoundAndAnActivationAppliesItsProfile) {
  StartPortal();
  w.Start();
  // The bind is answered over the bus some time after the start, so the test waits until both
  // pairs have an id.
  ASSERT_TRUE(WaitUntil([&] { return !IdOf(kStudio).empty() && !IdOf(kNight).empty(); }))
      << Shortcuts();
  // The portal gets the combination in its own spelling: "Ctrl+Alt+S" from the ini file arrives as
  // "CTRL+ALT+s".
  EXPECT_NE(Shortcuts().find("|CTRL+ALT+s|" + kStudio + "|bound"), std::string::npos)
      << Shortcuts();
  EXPECT_NE(Shortcuts().find("|ALT+n|" + kNight + "|bound"), std::string::npos) << Shortcuts();

  Control("Activate", {QString::fromStdString(IdOf(kStudio))});
  EXPECT_TRUE(WaitUntil([&] { return Brightness() == 150; })) << Brightness();
  EXPECT_NE(Status().find("Hotkey (Ctrl+Alt+S) activated Profile \"Studio\""), std::string::npos)
      << Status();
  Control("Activate", {QString::fromStdString(IdOf(kNight))});
  EXPECT_TRUE(WaitUntil([&] { return Brightness() == 30; })) << Brightness();
  // The window still shows its rows after the key.
  EXPECT_TRUE(w.Ui().ClassicPanel->isVisible());
}

TEST_F(PortalHotkeysOnABus, ABindThePortalRefusesIsShownOnItsEntry) {
  StartPortal();
  // Has to come before the window starts, because the start binds the list. The combination is
  // given in the portal's spelling.
  Control("Refuse", {QStringLiteral("ALT+n")});
  w.Start();
  const std::string refused = "The desktop refused this combination; another program may hold it";
  // The entry is looked up again on each try, and the null check covers the time before the list
  // holds it.
  ASSERT_TRUE(WaitUntil([&] {
    return Entry(kNight) && Entry(kNight)->toolTip().toStdString() == refused;
  })) << Shortcuts();
  EXPECT_EQ(
      w.LogCount("Hotkey Alt+N of " + kNight + " could not be registered: the desktop refused it"),
      1);
  // A refusal belongs to one shortcut: the other entry must not show it.
  EXPECT_NE(Entry(kStudio)->toolTip().toStdString(), refused);
}

TEST_F(PortalHotkeysOnABus, ThePortalGoingAwayIsToldAndItsReturnBindsTheListAgain) {
  StartPortal();
  w.Start();
  ASSERT_TRUE(WaitUntil([&] { return !IdOf(kStudio).empty(); })) << Shortcuts();

  Control("Quit");
  const std::string gone =
      "The desktop portal has gone: global hotkeys do not work until it is back";
  EXPECT_TRUE(WaitUntil([&] { return Status() == gone; })) << Status();
  EXPECT_EQ(w.LogCount(gone), 1);

  // A new portal that answers the bind without the list: the registrar asks for it.
  ReapChild(portal_, 5000);
  // The old child is reaped first, as StartPortal overwrites portal_ and its process id would be
  // lost.
  StartPortal({"--bind-without-list"});
  // The new portal process starts without shortcuts, so an id here shows that the list was bound
  // again.
  ASSERT_TRUE(WaitUntil([&] { return !IdOf(kNight).empty(); })) << Shortcuts();
  EXPECT_TRUE(WaitUntil([&] { return w.LogCount("Global hotkeys work again") == 1; }));
  // The notice about the missing portal is cleared once the hotkeys work again.
  EXPECT_TRUE(Status().empty()) << Status();
  Control("Activate", {QString::fromStdString(IdOf(kNight))});
  EXPECT_TRUE(WaitUntil([&] { return Brightness() == 30; })) << Brightness();
}

}  // namespace
}  // namespace lumora::testing
