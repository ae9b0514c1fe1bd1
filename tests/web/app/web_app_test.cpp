// Start-up, settings file, port handling and the command line of the web edition.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "profiles/files/ini_file.h"
#include "support/param_names.h"
#include "web/app/web_settings.h"
#include "web/guard/local_addresses.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Finds the text anywhere within a line, so a test can name just the telling part of a message. An
// empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The folder is new and empty, so the file itself is missing here and not just its keys. That must
// not be told in the notes either.
TEST(WebSettingsFile, MissingKeysGiveTheDefaultsSilently) {
  TempDir dir;
  std::vector<std::string> notes;
  const web::WebSettings none = web::ReadWebSettings(dir.File("Lumoraweb.ini"), &notes);
  EXPECT_EQ(none.Port, "8080");
  EXPECT_FALSE(none.Autostart);
  EXPECT_EQ(none.LastCamUsed, -1);
  EXPECT_EQ(none.WindowPosX, 0);
  EXPECT_EQ(none.WindowPosY, 0);
  EXPECT_EQ(none.ConnectionsPerAddress, 16);
  EXPECT_EQ(none.AccessKey, "");
  EXPECT_TRUE(notes.empty());
}

// One line of the settings file and what reading it must give. The name becomes part of the test's
// name, so it has to be unique and made of letters and digits.
struct NumberCase {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  int read;          // what the setting becomes
  const char* note;  // the log line, or "" for none
};

// Every number of the file: within its range as written, clamped outside it, the default for
// junk; each change told in one line.
const std::vector<NumberCase> kNumberCases = {
    {"CapInRange", "Lumora-Settings", "connectionsperaddress", "64", 64, ""},
    {"CapZero", "Lumora-Settings", "connectionsperaddress", "0", 1,
     "connectionsperaddress=0 in Lumoraweb.ini is below 1 - using 1"},
    {"CapNegative", "Lumora-Settings", "connectionsperaddress", "-3", 1,
     "connectionsperaddress=-3 in Lumoraweb.ini is below 1 - using 1"},
    {"CapTooHigh", "Lumora-Settings", "connectionsperaddress", "5000", 1024,
     "connectionsperaddress=5000 in Lumoraweb.ini is above 1024 - using 1024"},
    {"CapJunk", "Lumora-Settings", "connectionsperaddress", "abc", 16,
     "connectionsperaddress=abc in Lumoraweb.ini is not a number - using 16"},
    {"LastCameraJunk", "Lumora-Settings", "LastCamUsed", "two", -1,
     "LastCamUsed=two in Lumoraweb.ini is not a number - using -1"},
    {"LastCameraBelowNone", "Lumora-Settings", "LastCamUsed", "-7", -1,
     "LastCamUsed=-7 in Lumoraweb.ini is below -1 - using -1"},
    {"AutostartJunk", "Lumora-Settings", "autostart", "yes", 0,
     "autostart=yes in Lumoraweb.ini is not a number - using 0"},
    {"WindowLeftOfTheScreen", "Camera Settings", "WindowPosX", "-40", -40, ""},
    {"WindowFarAway", "Camera Settings", "WindowPosY", "99999", 32767,
     "WindowPosY=99999 in Lumoraweb.ini is above 32767 - using 32767"},
};

class SettingsNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SettingsNumbers, AreClampedOrDefaultedAndToldOnce) {
  const NumberCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.File("Lumoraweb.ini");
  // The unnamed stream is destroyed at the end of this statement, which writes the file out and
  // closes it before it is read below.
  std::ofstream(file) << "[" << c.section << "]\r\n" << c.key << "=" << c.value << "\r\n";
  std::vector<std::string> notes;
  const web::WebSettings s = web::ReadWebSettings(file, &notes);
  const std::string key = c.key;
  // Picks the field that belongs to the key, with the boolean turned into 0 or 1. A key not named
  // here falls through to WindowPosY, so a case with a new key needs its own branch.
  const int read = key == "connectionsperaddress" ? s.ConnectionsPerAddress
                   : key == "LastCamUsed"         ? s.LastCamUsed
                   : key == "autostart"           ? (s.Autostart ? 1 : 0)
                   : key == "WindowPosX"          ? s.WindowPosX
                                                  : s.WindowPosY;
  EXPECT_EQ(read, c.read);
  // Comparing the whole list also catches a correction told twice, or a note for a value that is
  // within its range.
  EXPECT_EQ(notes, *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Web, SettingsNumbers, ::testing::ValuesIn(kNumberCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WebStartUp, TheSettingsFilesCorrectionsReachTheLog) {
  WebHarness web;
  // 5000 is above the limit of 1024, so reading the file produces a note. The test then looks for
  // that note in the log of the window, where the user would see it.
  web.extraKeys = {{"connectionsperaddress", "5000"}};
  web.Start({}, false);
  web.OnUi([](web::WebApp&, RecordingView& view) {
    EXPECT_TRUE(Contains(view.log,
                         "connectionsperaddress=5000 in Lumoraweb.ini is above 1024 - using 1024"));
  });
}

TEST(WebStartUp, TheConnectionCapPerAddressComesFromTheSettingsFile) {
  WebHarness web;
  // A cap of 2 keeps the test small: two held connections fill it and the third must be turned
  // away.
  web.extraKeys = {{"connectionsperaddress", "2"}};
  web.Start();
  const int port = web.Port();
  // Two connections that have not finished their request hold both places.
  std::vector<int> held;
  // Each socket sends the 16 bytes of the request line but not the blank line that ends the
  // headers. The server is still waiting for the rest, so the connection stays open and counted.
  for (int i = 0; i < 2; ++i) {
    held.push_back(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(held.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    (void)::send(held.back(), "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
  }
  const std::string refused =
      RawExchange(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  // This request is complete and well formed, so the refusal is due to the two places being taken.
  EXPECT_EQ(StatusOf(refused), 503) << refused;
  // Their places come back once they close.
  for (int fd : held) ::close(fd);
  int status = 0;
  // The server notices the closed sockets in its own time, so the request is repeated until it is
  // answered. The first try goes out at once and the other 49 wait 20 ms each, which gives the
  // server about a second before the test fails.
  for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(20ms);
    status = StatusOf(
        RawExchange(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
  }
  EXPECT_EQ(status, 200);
}

TEST(WebStartUp, FirstStartWithoutSettingsFile) {
  WebHarness web;
  // Without a file, what the program shows below must come from its built-in defaults.
  web.writeSettings = false;
  web.Start({}, /*startServer=*/false);
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    EXPECT_EQ(app.PortText(), "8080");
    EXPECT_EQ(view.portText, "8080");
    EXPECT_FALSE(app.Autostart());
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.State().ActiveCam, -1);
    EXPECT_EQ(app.WindowPosX(), 0);
    EXPECT_EQ(app.WindowPosY(), 0);
    EXPECT_TRUE(Contains(view.log, "Lumoraweb 7.2.8 started"));
  });
}

// The camera number kept in the settings file, and the one that must be active after start-up,
// where -1 stands for none.
struct LastCamCase {
  int stored;
  int active;
};

class StoredCamera : public ::testing::TestWithParam<LastCamCase> {};

TEST_P(StoredCamera, DecidesTheActiveCameraAndItsFirstProfile) {
  WebHarness web;
  // The setting has to be in place before Start, since the choice of the camera is made during
  // start-up.
  web.settings.LastCamUsed = GetParam().stored;
  // Both cameras get a profile, so the empty profile name expected for camera 0 cannot come from a
  // missing file. The folders are made first because a file stream does not create them.
  for (const char* folder : {"Cam_A", "Cam_B"}) {
    fs::create_directories(web.DataFolder() / folder);
    std::ofstream(web.DataFolder() / folder / (std::string("First_") + folder + ".ccs"))
        << "[Camera Settings]\r\n";
  }
  web.Start({}, false);
  EXPECT_EQ(web.ActiveCam(), GetParam().active);
  // Only a stored camera other than the first one changes the selection and takes its profile.
  EXPECT_EQ(web.ActiveProfileName(), GetParam().active == 1 ? "First_Cam_B" : "");
}

// Covers the first camera, another one, none, and a number with no camera behind it: a stored 7
// ends as -1. The number is spelled out because the minus of -1 is not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Web, StoredCamera,
                         ::testing::Values(LastCamCase{0, 0}, LastCamCase{1, 1},
                                           LastCamCase{-1, -1}, LastCamCase{7, -1}),
                         [](const auto& test) {
                           return "Stored" + SpelledOut(std::to_string(test.param.stored));
                         });

TEST(WebStartUp, AutostartRunsTheServer) {
  WebHarness web;
  // Start is told not to start the server, so a running one can be due to this setting alone.
  web.settings.Autostart = true;
  web.Start({}, false);
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    EXPECT_TRUE(app.IsRunning());
    EXPECT_TRUE(view.running);
    EXPECT_TRUE(Contains(view.log, "Web server started - click the URL to work from a browser"));
  });
  // A real request shows that the server answers, beyond the state that the program and its window
  // report.
  EXPECT_NE(web.Get("/").find("Cam A"), std::string::npos);
}

TEST(WebStartUp, NonNumericPortIsReplacedBy8080) {
  WebHarness web;
  web.Start({}, false);
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    // Text that is no number is replaced by 8080 in the window and in the program alike. The 70000
    // further down is a number but out of range, and it must leave the port at 8080.
    app.PortEdited("80a");
    EXPECT_TRUE(Contains(view.log, "80a is not a numeric port number"));
    EXPECT_EQ(view.portText, "8080");
    EXPECT_EQ(app.PortText(), "8080");
    EXPECT_EQ(app.Port(), 8080);
    EXPECT_NE(app.Address().find(":8080"), std::string::npos);
    app.PortEdited("70000");
    EXPECT_TRUE(Contains(view.log, "70000 is not a port number between 1 and 65535"));
    EXPECT_EQ(app.Port(), 8080);
  });
}

TEST(WebStartUp, PortChangeWhileRunningIsRefused) {
  WebHarness web;
  web.Start();
  const int port = web.Port();
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    app.PortEdited(std::to_string(FreePort()));
    // Calling back() on an empty list is undefined, so this check has to stop the lambda first. An
    // ASSERT inside a lambda leaves just the lambda, and the checks after OnUi still run.
    ASSERT_FALSE(view.messages.empty());
    EXPECT_EQ(view.messages.back(), "Stop the remote session first");
    EXPECT_TRUE(app.IsRunning());
  });
  // The port is compared from outside as well, and the page is fetched through it, to show that
  // the refused edit did not disturb the running server.
  EXPECT_EQ(web.Port(), port);
  EXPECT_NE(web.Get("/").find("Cam A"), std::string::npos);
}

TEST(WebStartUp, PortInUseIsToldAndTheServerStaysStopped) {
  WebHarness web;
  web::HttpServer other([](const web::RequestData&) { return std::string("other"); });
  std::string error;
  // The other server must hold the port before the program starts, because the first message
  // expected below comes from the start-up itself.
  ASSERT_TRUE(other.Start(std::stoi(web.settings.Port), error, "127.0.0.1"));
  web.Start({}, false);
  web.OnUi([&](web::WebApp& app, RecordingView& view) {
    EXPECT_TRUE(Contains(view.messages,
                         "It would seem that port " + web.settings.Port + " is already in use"));
    // Starting by hand on the taken port fails with a message of its own, different from the one
    // told at start-up.
    EXPECT_FALSE(app.StartServer());
    EXPECT_TRUE(Contains(view.messages, "Could not bind socket"));
    EXPECT_FALSE(app.IsRunning());
    EXPECT_FALSE(view.running);
  });
  platform::NoEventPump pump;
  other.Stop(pump);
}

// Autostart on a taken port: the port's test at start-up has told it, so the start that follows
// does not tell it again; a click later does.
TEST(WebStartUp, AutostartOnATakenPortTellsItOnce) {
  WebHarness web;
  web.settings.Autostart = true;
  web::HttpServer other([](const web::RequestData&) { return std::string("other"); });
  std::string error;
  ASSERT_TRUE(other.Start(std::stoi(web.settings.Port), error, "127.0.0.1"));
  web.Start({}, false);
  web.OnUi([&](web::WebApp& app, RecordingView& view) {
    // The whole list is compared, so a second message from the autostart would fail the test.
    EXPECT_EQ(view.messages, std::vector<std::string>{"It would seem that port " +
                                                      web.settings.Port + " is already in use"});
    EXPECT_FALSE(app.IsRunning());
    app.ToggleServer();
    // The click adds exactly one message to the one from start-up. The size is asserted so that
    // back() below is known to be the new message.
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_NE(view.messages.back().find("Could not bind socket"), std::string::npos);
  });
  platform::NoEventPump pump;
  other.Stop(pump);
}

TEST(WebStartUp, RunButtonStartsAndStops) {
  WebHarness web;
  web.Start({}, false);
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    // The same call starts a stopped server and stops a running one. After each click the
    // program's state and the window's must agree.
    app.ToggleServer();
    EXPECT_TRUE(app.IsRunning());
    EXPECT_TRUE(view.running);
    app.ToggleServer();
    EXPECT_FALSE(app.IsRunning());
    EXPECT_FALSE(view.running);
    EXPECT_TRUE(Contains(view.log, "Web server stopped - local controls are enabled"));
  });
}

// The parameter goes into serverOnLoop: true runs the requests on the loop that reads them, false
// hands them to the user-interface thread.
class RequestPath : public ::testing::TestWithParam<bool> {};

// Whether requests are handed to the user-interface thread (the window) or run on the loop that
// reads them (headless): clients at once are all answered, each command counts, and commands
// whose camera routine runs pending events (automatic mode) let the others wait their turn.
TEST_P(RequestPath, RequestsFromManyClientsRunOneAtATimeAndEachCounts) {
  WebHarness web;
  web.serverOnLoop = GetParam();
  web.Start();
  // Brightness starts from 0, so its final value is the number of increments that were carried
  // out.
  web.Get("/set?cam=0,bn=0");
  constexpr int kClients = 4, kEach = 8;
  // The client threads add to this count together, hence the atomic. They check nothing themselves
  // and leave the expectations to the main thread after the joins.
  std::atomic<int> pages{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&web, &pages, c] {
      // Each thread has a client of its own, so the requests reach the server over separate
      // connections. Encoding is turned off so that the paths go out as written.
      httplib::Client client("127.0.0.1", web.Port());
      client.set_url_encode(false);
      client.set_read_timeout(std::chrono::seconds(10));
      for (int i = 0; i < kEach; ++i) {
        // Every round sends an increment and a focus command. Clients 1 and 3 switch focus to
        // automatic while 0 and 2 switch it off, so the two modes keep alternating between the
        // increments.
        for (const char* path : {"/inc?bn", c % 2 ? "/set?fo=autoon" : "/set?fo=autooff"}) {
          const auto r = client.Get(path);
          if (r && r->status == 200 && r->body.find("<body style=") != std::string::npos) ++pages;
        }
      }
    });
  }
  for (std::thread& t : clients) t.join();
  // 4 clients with 8 rounds of 2 requests make 64 pages. Half of them are increments, so
  // brightness must end at 32; a lower value would mean that one was lost.
  EXPECT_EQ(pages, 2 * kClients * kEach);
  EXPECT_EQ(web.Control(0, "videoProcAmp", "Brightness")["value"], kClients * kEach);
  web.Close();
}

INSTANTIATE_TEST_SUITE_P(Web, RequestPath, ::testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "OnTheLoopThatReadsThem" : "HandedToTheUserInterfaceThread");
});

TEST(WebClose, WritesTheSettings) {
  WebHarness web;
  web.settings.Autostart = true;
  web.Start();
  // The camera is chosen through a web request and the window position through the program, so the
  // file must gather changes from both sides.
  web.Get("/set?cam=1");
  web.OnUi([](web::WebApp& app, RecordingView&) { app.SetWindowPos(120, -5); });
  web.Close();
  // The file is read after Close, as its writing is what the test is about.
  const profiles::IniFile ini(web.DataFolder() / "Lumoraweb.ini");
  // The fallback -9 differs from the expected 1, so a missing key fails the check instead of
  // passing by chance. The fallbacks of the lines below differ from their expected values too.
  EXPECT_EQ(ini.ReadInteger("Lumora-Settings", "LastCamUsed", -9), 1);
  EXPECT_EQ(ini.ReadString("Lumora-Settings", "port", ""), web.settings.Port);
  EXPECT_EQ(ini.ReadString("Lumora-Settings", "autostart", ""), "1");
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "WindowPosX", 0), 120);
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "WindowPosY", 0), -5);
}

TEST(WebCommandLine, FileIsAppliedToItsCameraAndSelectsIt) {
  WebHarness web;
  const fs::path file = web.DataFolder() / "night.ccs";
  // The file is written before Start, so the test has to make the data folder itself.
  fs::create_directories(web.DataFolder());
  // The name and path in the file belong to the second camera. The doubled backslashes are C++
  // escapes: the file holds two of them, a question mark and one more.
  std::ofstream(file) << "[Camera Settings]\r\nCamera Name=Cam_B\r\n"
                         "Camera Path=\\\\?\\usb#vid_1234&pid_0002&mi_00#test\r\n"
                         "Brightness=33\r\nWhiteBalance=5000\r\nFrequency=60\r\n";
  const profiles::AutomationOutcome outcome = web.Start({"-file:" + file.string()}, false);
  // Without -silent the program applies the file and goes on running, so its state can still be
  // looked at below.
  EXPECT_EQ(outcome.end, profiles::AutomationOutcome::End::KeepRunning);
  EXPECT_EQ(web.Control(1, "videoProcAmp", "Brightness")["value"], 33);
  // The file gives the mains frequency in hertz, while the camera's control holds a menu number:
  // 60 becomes 2.
  EXPECT_EQ(web.Control(1, "videoProcAmp", "PowerLineFrequency")["value"], 2);
  EXPECT_EQ(web.ActiveCam(), 1);
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    EXPECT_TRUE(Contains(view.log, "Settings applied successfully"));
    EXPECT_EQ(app.State().CameraList.ItemIndex, 1);
  });
}

TEST(WebCommandLine, SilentRunsEndWithTheExitCodeAndNoServer) {
  WebHarness web;
  // Autostart is on so that the stopped server at the end shows the silent run taking precedence
  // over it.
  web.settings.Autostart = true;
  const fs::path file = web.DataFolder() / "a.ccs";
  fs::create_directories(web.DataFolder());
  std::ofstream(file) << "[Camera Settings]\r\nCamera Name=Cam_A\r\n"
                         "Camera Path=\\\\?\\usb#vid_1234&pid_0001&mi_00#test\r\nContrast=9\r\n"
                         "WhiteBalance=5000\r\n";
  const profiles::AutomationOutcome outcome =
      web.Start({"-silent", "-file:" + file.string()}, false);
  // A silent run reports that the program should end after start-up. The exit code 0 goes with a
  // file that was applied, as the contrast of 9 confirms.
  EXPECT_EQ(outcome.end, profiles::AutomationOutcome::End::ExitAfterStartup);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(web.Control(0, "videoProcAmp", "Contrast")["value"], 9);
  web.OnUi([](web::WebApp& app, RecordingView&) { EXPECT_FALSE(app.IsRunning()); });
}

TEST(WebCommandLine, HelpSpeaksOfV5AndF1AddsTheUrlCommands) {
  WebHarness web;
  web.Start({"-help"}, false);
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    EXPECT_TRUE(Contains(view.log, "-help command found as command line parameter"));
    EXPECT_TRUE(Contains(view.log, "It is not compatible with Lumora V5 automation"));
    // The log is emptied so that the texts found below come from ShowHelp and not from the -help
    // output before it.
    view.log.clear();
    app.ShowHelp();
    EXPECT_TRUE(Contains(view.log, "Syntax"));
    EXPECT_TRUE(Contains(view.log, "/inc?brightness alias /inc?bn"));
  });
}

// The machine's addresses in the order they are listed, and the label made from them with port
// 8080.
struct AddressCase {
  const char* name;
  std::vector<std::string> addresses;
  const char* text;
};

class AddressLabel : public ::testing::TestWithParam<AddressCase> {};

// The search favours the end of the list: in the second case the last entry is skipped as
// link-local and the middle one wins over the first. When no entry is left, the text keeps its
// form with an empty host.
TEST_P(AddressLabel, UsesTheLastAddressThatIsNotLinkLocal) {
  EXPECT_EQ(web::ServerAddressText(GetParam().addresses, 8080), GetParam().text);
}

// The lookalike case shares just its first number with the link-local range and is passed over all
// the same, so its label has no host.
INSTANTIATE_TEST_SUITE_P(
    Web, AddressLabel,
    ::testing::Values(
        AddressCase{"One", {"192.168.1.5"}, "http://192.168.1.5:8080"},
        AddressCase{
            "LinkLocalLast", {"10.0.0.1", "192.168.0.2", "169.254.0.1"}, "http://192.168.0.2:8080"},
        AddressCase{"LinkLocalAndALookalike", {"169.254.3.4", "169.1.1.1"}, "http://:8080"},
        AddressCase{"None", {}, "http://:8080"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
