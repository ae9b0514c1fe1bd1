// The lumoraweb program itself, started as a user would without a display: the headless server,
// a clean stop on SIGINT and SIGTERM, and the exit codes of a silent command-line run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "profiles/files/ini_file.h"
#include "support/unwritable_files.h"
#include "web/app/web_settings.h"
#include "web_harness.h"

#ifdef LUMORAWEB_PROGRAM

// Runs the built program in child processes and judges it from outside: by its printed output, its
// exit code, its answers over HTTP, its settings file and the values left in the simulated
// cameras. The fixture gives each test a temporary home, a documents folder, a free port and a
// camera simulation, and hands them over through a settings file and a complete environment. A
// test usually writes the settings first, starts the program, waits for a line that shows the
// server is up, and only then sends requests or a signal. Waiting for the end collects the exit
// code and the remaining output, which later checks search.
extern char** environ;

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program in a child process with its own environment and its standard output in a pipe.
class Program {
 public:
  // Forks and starts `program` in the child. `args` leaves out the program name, which is added
  // here as argv[0]. `env` is the whole environment: nothing of the test's own environment is
  // passed on.
  Program(const std::vector<std::string>& args, const std::vector<std::string>& env,
          std::optional<uid_t> user = std::nullopt,
          const std::string& program = LUMORAWEB_PROGRAM) {
    // out[0] is the read end, kept by the test, and out[1] the write end, used by the child.
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    // Only the child enters this branch. It sends standard output and standard error to the same
    // pipe, so Output() holds error messages as well.
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      // The user has to change before execve, so that the program has only that user's rights from
      // its first instruction.
      if (user) BecomeUser(*user);
      // execve wants arrays of pointers that end with a null pointer. The pointers refer to the
      // caller's strings, which stay valid until the process is replaced.
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      // execve returns only when it fails. The child then leaves with _exit(127), without running
      // the exit handlers it inherited from the test process, and Wait() reports 127.
      envp.push_back(nullptr);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent has just closed its copy of the write end. Otherwise read() would never report
    // the end of the output after the child is gone, and each drain would last until its timeout.
    fd_ = out[0];
  }
  // Cleans up when a failed ASSERT leaves the test early or Wait() ran out of time. SIGKILL cannot
  // be caught, so the blocking waitpid ends. After a successful Wait() the process id is already
  // released and must not be signalled, as it may belong to another process.
  ~Program() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(fd_);
  }

  // Reads output until a line contains `text`; false after `wait`.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    // The search covers everything read since the start, so text that arrived during an earlier
    // call is found at once.
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      // ReadSome also fails at the end of the output, so a program that stops early makes this
      // return false without using up the full time.
      if (left.count() <= 0 || !ReadSome(left)) return false;
    }
    return true;
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // The libraries the process has mapped now.
  std::string Maps() const {
    // The process id survives execve, so this shows whatever program runs in the process at the
    // moment. If the file cannot be read the result is empty, so a test for a missing library
    // needs a check that something was read.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/maps");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The exit code, or -1 when it does not end within `wait`.
  int Wait(std::chrono::milliseconds wait) {
    // Alternates between asking for the exit status and reading, because a child that fills the
    // pipe would block and never end if nobody read from it. Collect the exit code once: after
    // that waitpid no longer finds the process and a second call would give -1.
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process is reaped now; this keeps the destructor from killing or waiting for its id
        // again.
        exited_ = true;
        // Fetches what was still in the pipe at the end, so that Output() is complete for the
        // checks after Wait(). It stops at end of file or after 100 ms of silence.
        while (ReadSome(100ms)) {
        }
        // A death by signal is reported as a shell does: an unhandled SIGTERM (15) would give 143,
        // so an expected 0 proves that the program handled the signal and ended by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Serves as the pause between two status checks while output is still possible.
      ReadSome(50ms);
    }
    // The child is still running here and `exited_` stays false, so the destructor kills it.
    return -1;
  }
  const std::string& Output() const { return output_; }

 private:
  // Waits up to `wait` for data and appends one block of at most 4096 bytes. False means timeout,
  // end of output or an error; callers do not learn which.
  bool ReadSome(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    // Polling first keeps read() from blocking past the caller's time limit.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  // True once waitpid has returned the status; from then on `pid_` must not be used for signals.
  bool exited_ = false;
  std::string output_;
};

// Defined further down. Without `extern`, a const array would need its contents right here.
extern const char kCamBProfile[];

// Surroundings shared by all tests here. Program objects are locals of the test bodies, so their
// processes are gone before the folder and the simulation below are removed.
class LumorawebProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    docs_ = fs::path(dir_.Path()) / "Documents";
    fs::create_directories(docs_);
    // The port reaches the program only through WriteSettings() or a switch; nothing listens on it
    // yet.
    port_ = FreePort();
  }
  std::vector<std::string> Env() const {
    // No DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM: a machine without a desktop.
    return {"HOME=" + dir_.Path(), "XDG_DOCUMENTS_DIR=" + docs_.string(),
            "LUMORA_SIM=" + sim_.Path(), "PATH=/usr/bin:/bin"};
  }
  fs::path SettingsFile() const { return docs_ / "Lumoraweb" / "Lumoraweb.ini"; }
  // Has to run before the program starts. `lastCam` is the index of the camera to begin with, 0
  // for Cam A and 1 for Cam B, or -1 for none.
  void WriteSettings(int lastCam) {
    web::WebSettings s;
    s.Port = std::to_string(port_);
    s.LastCamUsed = lastCam;
    web::WriteWebSettings(SettingsFile(), s);
  }

  TempDir dir_;
  SimCameras sim_{WebTestCameras()};
  fs::path docs_;
  int port_ = 0;
};

TEST_F(LumorawebProgram, HeadlessServesThePageAndWritesSettingsOnSigterm) {
  WriteSettings(0);
  Program program({"--headless"}, Env());
  ASSERT_TRUE(program.WaitForOutput("Control page: http://", 10s)) << program.Output();
  EXPECT_NE(program.Output().find("Lumoraweb 7.2.8 started"), std::string::npos);
  EXPECT_NE(program.Output().find(":" + std::to_string(port_)), std::string::npos);

  httplib::Client client("127.0.0.1", port_);
  // Sends the path exactly as written, with its commas and equals signs.
  client.set_url_encode(false);
  auto r = client.Get("/set?cam=1,bn=99");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("<option value=\"Cam B\" selected>"), std::string::npos);
  // Camera 0 was active at the start, so 99 on camera 1 shows that cam=1 took effect for the bn=99
  // in the same request.
  EXPECT_EQ(sim_.Control(1, "videoProcAmp", "Brightness")["value"], 99);
  EXPECT_TRUE(program.WaitForOutput("Camera changed to Cam B", 2s));

  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(10s), 0) << program.Output();
  EXPECT_NE(program.Output().find("Terminated - stopping"), std::string::npos);
  // The file was written with 0, so 1 can only come from saving at the stop. The fallback -9 makes
  // a missing key fail too.
  EXPECT_EQ(profiles::IniFile(SettingsFile()).ReadInteger("Lumora-Settings", "LastCamUsed", -9), 1);
}

TEST_F(LumorawebProgram, WithoutADisplayItRunsHeadlessAndStopsOnSigint) {
  WriteSettings(-1);
  Program program({}, Env());
  ASSERT_TRUE(program.WaitForOutput("Web server started", 10s)) << program.Output();
  program.Signal(SIGINT);
  // An unhandled SIGINT (2) would end the process with 130 instead of 0.
  EXPECT_EQ(program.Wait(10s), 0) << program.Output();
  EXPECT_NE(program.Output().find("Interrupted - stopping"), std::string::npos);
  EXPECT_TRUE(fs::exists(SettingsFile()));
}

TEST_F(LumorawebProgram, PortAndBindSwitchesHoldForThisRunOnly) {
  WriteSettings(0);
  // A second port, different in purpose from `port_`: the settings file names `port_`, the switch
  // names this one, and only this one may answer.
  const int runPort = FreePort();
  Program program({"--headless", "--port", std::to_string(runPort), "--bind", "127.0.0.1"}, Env());
  ASSERT_TRUE(
      program.WaitForOutput("Control page: http://127.0.0.1:" + std::to_string(runPort), 10s))
      << program.Output();
  EXPECT_NE(program.Output().find("(on this machine: http://127.0.0.1:" + std::to_string(runPort)),
            std::string::npos);
  httplib::Client client("127.0.0.1", runPort);
  auto r = client.Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The result converts to false when no answer came, so nothing serves the port from the settings
  // file.
  EXPECT_FALSE(httplib::Client("127.0.0.1", port_).Get("/"));

  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(10s), 0) << program.Output();
  const profiles::IniFile settings(SettingsFile());
  // Read after the stop, when the settings have been saved: the file still holds its own port, not
  // the one from the switch.
  EXPECT_EQ(settings.ReadInteger("Lumora-Settings", "port", -1), port_);
  // The fallback comes back, so the address given with --bind was not stored.
  EXPECT_EQ(settings.ReadString("Lumora-Settings", "bindaddress", "none"), "none");
}

// A display is there, but nobody wants a window: the server alone, and a silent run, never load
// Qt (a run that tried would fail on the display, which does not exist).
TEST_F(LumorawebProgram, WithoutAWindowNoGuiLibraryIsLoaded) {
  WriteSettings(0);
  std::vector<std::string> env = Env();
  env.push_back("DISPLAY=:97");
  Program server({"--headless"}, env);
  ASSERT_TRUE(server.WaitForOutput("Control page: http://", 10s)) << server.Output();
  // Serves a page before the maps are read, so that libraries loaded only on a request would show
  // up as well.
  ASSERT_TRUE(httplib::Client("127.0.0.1", port_).Get("/"));
  const std::string maps = server.Maps();
  EXPECT_NE(maps.find("libc.so"), std::string::npos);  // the file was read
  EXPECT_EQ(maps.find("libQt6"), std::string::npos) << maps;
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), 0) << server.Output();

  const fs::path file = fs::path(dir_.Path()) / "profile.ccs";
  std::ofstream(file) << kCamBProfile;
  // Without --headless, so that -silent alone has to keep the window away. The active camera is 0,
  // yet the profile names Cam B, and the value is expected on camera 1.
  Program silent({"-file:" + file.string(), "-silent"}, env);
  EXPECT_EQ(silent.Wait(20s), 0) << silent.Output();
  EXPECT_NE(silent.Output().find("Settings applied successfully"), std::string::npos)
      << silent.Output();
  EXPECT_EQ(sim_.Control(1, "videoProcAmp", "Contrast")["value"], 7);
}

#ifdef LUMORAWEB_WINDOW
// With a display and no switch against it, lumoraweb becomes its window program in place.
TEST_F(LumorawebProgram, WithADisplayItBecomesTheWindow) {
  WriteSettings(0);
  std::vector<std::string> env = Env();
  // Qt's offscreen platform lets the window run without an X or Wayland server.
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("XDG_RUNTIME_DIR=" + dir_.Path());
  Program window({}, env);
  std::string maps;
  // Looks up to 200 times, 50 ms apart, so about 10 seconds, as the libraries appear only once the
  // window program has been started in the same process.
  for (int i = 0; i < 200 && maps.find("libQt6Widgets") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    maps = window.Maps();
  }
  EXPECT_NE(maps.find("libQt6Widgets"), std::string::npos) << window.Output();
  window.Signal(SIGTERM);
  // Gives the window time to stop before the destructor would kill it; its exit code is not part
  // of this test.
  window.Wait(10s);
}
#endif

#ifdef LUMORAWEB_WINDOW
// A display is named but cannot be opened (a stale forwarded DISPLAY, an autostart before the
// desktop is up): one line says so, the server runs as headless, and a -file: is applied.
class UnopenableDisplay : public LumorawebProgram,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(UnopenableDisplay, IsToldInOneLineAndTheServerRunsWithoutTheWindow) {
  WriteSettings(0);
  const fs::path file = fs::path(dir_.Path()) / "profile.ccs";
  std::ofstream(file) << kCamBProfile;
  std::vector<std::string> env = Env();
  // The parameter is a complete environment entry, and the same text is expected in the message
  // below.
  env.push_back(GetParam());
  env.push_back("XDG_RUNTIME_DIR=" + dir_.Path());
  Program program({"-file:" + file.string()}, env);
  ASSERT_TRUE(program.WaitForOutput("Control page: http://", 20s)) << program.Output();
  EXPECT_EQ(sim_.Control(1, "videoProcAmp", "Contrast")["value"], 7) << program.Output();
  auto page = httplib::Client("127.0.0.1", port_).Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  const std::string& output = program.Output();
  const std::string told = "lumoraweb: the window cannot be shown, the display cannot be opened (";
  EXPECT_NE(output.find(told + GetParam()), std::string::npos) << output;
  // The first and the last occurrence are at the same place, so the message was printed exactly
  // once.
  EXPECT_EQ(output.find(told), output.rfind(told)) << output;
  EXPECT_EQ(output.find("qt.qpa"), std::string::npos) << output;  // nothing of Qt's own
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(10s), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Web, UnopenableDisplay,
                         ::testing::Values("DISPLAY=:97", "WAYLAND_DISPLAY=lumora-test-none"),
                         [](const auto& test) {
                           // The first letter tells the entries apart: D of DISPLAY gives X11, W
                           // of WAYLAND_DISPLAY gives Wayland. The names must be unique and free
                           // of characters such as "=" and ":".
                           return std::string(test.param[0] == 'D' ? "X11" : "Wayland");
                         });
#endif

// With or without the GUI in the build (the headless program of the asan build, as on Windows).
TEST_F(LumorawebProgram, HelpPrintsTheSwitchesAndTheUrlCommandsAndEnds) {
  WriteSettings(0);
  Program program({"--help"}, Env());
  EXPECT_EQ(program.Wait(10s), 0) << program.Output();
  for (const char* line : {"-silent", "--port PORT - listen on PORT for this run only",
                           "URL commands (any letter case, no blanks):"})
    EXPECT_NE(program.Output().find(line), std::string::npos) << line;
  EXPECT_EQ(program.Output().find("Web server started"), std::string::npos);
}

TEST_F(LumorawebProgram, ASwitchWithABadValueIsToldAndEndsTheRun) {
  WriteSettings(0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--port", "http"},
        std::vector<std::string>{"--headless", "--bind", "my.host"},
        std::vector<std::string>{"--headless", "--port"}}) {
    Program program(args, Env());
    EXPECT_EQ(program.Wait(10s), 2) << program.Output();
    // args[1] is the switch itself, so for a bad or missing port the message has to begin with
    // "lumoraweb: --port".
    EXPECT_NE(program.Output().find("lumoraweb: " + args[1]), std::string::npos)
        << program.Output();
  }
}

struct SilentCase {
  const char* name;
  const char* fileText;  // nullptr: no file
  int exitCode;
};

class SilentRun : public LumorawebProgram, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentRun, EndsWithTheExitCodeAndWritesNoSettings) {
  // WriteSettings() is deliberately not called: only then does the missing settings file at the
  // end prove that the run wrote none.
  const fs::path file = fs::path(dir_.Path()) / "profile.ccs";
  if (GetParam().fileText) std::ofstream(file) << GetParam().fileText;
  Program program({"--headless", "-file:" + file.string(), "-silent"}, Env());
  EXPECT_EQ(program.Wait(20s), GetParam().exitCode) << program.Output();
  EXPECT_FALSE(fs::exists(SettingsFile()));
  if (GetParam().exitCode == 0) {
    EXPECT_EQ(sim_.Control(1, "videoProcAmp", "Contrast")["value"], 7);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Web, SilentRun,
    ::testing::Values(
        SilentCase{"Applied",
                   "[Camera Settings]\r\nCamera Name=Cam_B\r\n"
                   "Camera Path=\\\\?\\usb#vid_1234&pid_0002&mi_00#test\r\nContrast=7\r\n"
                   "WhiteBalance=5000\r\n",
                   0},
        SilentCase{"NoMatchingCamera",
                   "[Camera Settings]\r\nCamera Name=Cam_B\r\nCamera Path=elsewhere\r\n", 4},
        SilentCase{"NoIdentity", "[Camera Settings]\r\nContrast=7\r\n", 8},
        SilentCase{"FileMissing", nullptr, 16}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LumorawebProgram, ASilentRunTakesAFolderForNoFileAndNamesInAnyLetterCase) {
  fs::create_directories(fs::path(dir_.Path()) / "d.ccs");
  Program folder({"--headless", "-file:" + (fs::path(dir_.Path()) / "d.ccs").string(), "-silent"},
                 Env());
  EXPECT_EQ(folder.Wait(20s), 16) << folder.Output();

  // The file on disk and the name on the command line differ in B against b and in the capital
  // against the small Cyrillic letter U+0416/U+0436, so the comparison must ignore case beyond
  // ASCII.
  std::ofstream(fs::path(dir_.Path()) / "B\u00FCro_\u65E5\u672C_\u0416.ccs") << kCamBProfile;
  Program unicode(
      {"--headless",
       "-file:" + (fs::path(dir_.Path()) / "b\u00FCro_\u65E5\u672C_\u0436.ccs").string(),
       "-silent"},
      Env());
  EXPECT_EQ(unicode.Wait(20s), 0) << unicode.Output();
  EXPECT_EQ(sim_.Control(1, "videoProcAmp", "Contrast")["value"], 7);
}

// Contrast 7 differs from the camera's starting value of 32, so finding 7 in the simulation proves
// that the profile was applied.
const char kCamBProfile[] =
    "[Camera Settings]\r\nCamera Name=Cam_B\r\n"
    "Camera Path=\\\\?\\usb#vid_1234&pid_0002&mi_00#test\r\nContrast=7\r\n";

// Holds a TCP port on every address, as another running lumoraweb would.
class TakenPort {
 public:
  explicit TakenPort(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // Both calls must succeed. Tests check Taken() first, since otherwise a free port would make
    // them pass or fail for the wrong reason.
    taken_ =
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 4) == 0;
  }
  ~TakenPort() { ::close(fd_); }
  bool Taken() const { return taken_; }

 private:
  int fd_;
  bool taken_ = false;
};

class SilentRunOnATakenPort : public LumorawebProgram,
                              public ::testing::WithParamInterface<bool> {};

// A silent run needs no server: with its port in use it still applies the file and ends, with
// a window (which used to wait for a click on "port already in use" nobody could see) and
// without.
TEST_P(SilentRunOnATakenPort, AppliesTheFileAndEnds) {
  WriteSettings(0);
  // Declared before the program, so the port stays held until the child process is gone.
  const TakenPort taken(port_);
  ASSERT_TRUE(taken.Taken());
  const fs::path file = fs::path(dir_.Path()) / "profile.ccs";
  std::ofstream(file) << kCamBProfile;
  std::vector<std::string> env = Env();
  std::vector<std::string> args = {"-file:" + file.string(), "-silent"};
  // True means with a window: no --headless, and an offscreen display to show it on.
  if (GetParam()) {
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + dir_.Path());
  } else {
    args.insert(args.begin(), "--headless");
  }
  Program program(args, env);
  EXPECT_EQ(program.Wait(20s), 0) << program.Output();
  EXPECT_EQ(sim_.Control(1, "videoProcAmp", "Contrast")["value"], 7);
  EXPECT_EQ(program.Output().find("already in use"), std::string::npos) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(Web, SilentRunOnATakenPort, ::testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "WithWindow" : "Headless");
});

// The headless server on a port another program holds: said once, with where the port is set,
// and the run ends with 1.
TEST_F(LumorawebProgram, APortInUseIsToldOnce) {
  WriteSettings(0);
  const TakenPort taken(port_);
  ASSERT_TRUE(taken.Taken());
  Program program({"--headless"}, Env());
  EXPECT_EQ(program.Wait(20s), 1) << program.Output();
  const std::string& output = program.Output();
  const std::string told =
      "It would seem that port " + std::to_string(port_) + " is already in use";
  EXPECT_NE(output.find(told), std::string::npos) << output;
  EXPECT_EQ(output.find(told), output.rfind(told)) << output;
  // The lower-level message for the same failure must not appear beside the readable one.
  EXPECT_EQ(output.find("Could not bind socket"), std::string::npos) << output;
  EXPECT_NE(output.find("The port is the key \"port\" of [Lumora-Settings]"), std::string::npos)
      << output;
}

// The camera cannot take the write (its simulation file is read-only for this user): the run
// says which feature failed and ends with 1, never "Settings applied successfully" and 0.
TEST_F(LumorawebProgram, ACameraThatCannotBeWrittenEndsTheSilentRunWithOne) {
  WriteSettings(0);
  UnwritableFiles files;
  files.Writable(dir_.Path());
  files.Writable(docs_);
  files.Writable(docs_ / "Lumoraweb");
  const fs::path file = fs::path(dir_.Path()) / "profile.ccs";
  std::ofstream(file) << kCamBProfile;
  // Comes last, after the profile and the folders are prepared, and covers the folder that holds
  // the simulation file.
  files.ReadOnly(fs::path(sim_.Path()).parent_path());
  // Must outlive `program`, which is started from the path that files.Program() returns for this
  // folder.
  TempDir programFolder;
  Program program({"--headless", "-file:" + file.string(), "-silent"}, Env(), files.RunAs(),
                  files.Program(LUMORAWEB_PROGRAM, programFolder.Path()));
  EXPECT_EQ(program.Wait(20s), 1) << program.Output();
  EXPECT_NE(program.Output().find("Contrast could not be set: "), std::string::npos)
      << program.Output();
  EXPECT_EQ(program.Output().find("Settings applied successfully"), std::string::npos);
  // 32 is the starting value: the failed write left the camera unchanged.
  EXPECT_EQ(sim_.Control(1, "videoProcAmp", "Contrast")["value"], 32);
}

}  // namespace
}  // namespace lumora::testing

#endif  // LUMORAWEB_PROGRAM
