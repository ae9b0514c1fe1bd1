// SPDX-License-Identifier: GPL-3.0-or-later
#include "uvc_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/uvcvideo.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "profiles/files/safe_file_name.h"
#include "support/child_process.h"

namespace lumora::uvc {
namespace {

namespace fs = std::filesystem;

// Drives the emulated camera and the real programs for tests, and reads back which requests
// reached the device. Environment variables locate the camera, its log and its command file, and
// they are read afresh on each call. Mark writes a line into the camera's log; a later read first
// sends a request of its own through the driver, then takes what follows that line. RunProbe and
// WebEdition start programs in the environment of a ProgramHome, and each HTTP request opens its
// own loopback connection.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An extension-unit control every preset has, asked for its length as a barrier: the camera
// answers a GET only after it has logged every earlier request.
std::pair<unsigned, unsigned> BarrierControl() {
  static const std::map<std::string, std::pair<unsigned, unsigned>> kFirst = {
      {"brio", {3, 5}},    {"brio500", {3, 5}}, {"qc9000", {3, 1}},
      {"ptzpro2", {3, 2}}, {"kiyopro", {3, 1}}, {"wb7022", {3, 1}}};
  const auto it = kFirst.find(Camera::Preset());
  // A preset that is not in the table falls back to unit 3, selector 1.
  return it == kFirst.end() ? std::pair<unsigned, unsigned>{3, 1} : it->second;
}

// The zeroed address asks for port 0, so the kernel picks an unused port and getsockname reads it
// back. The socket is closed before the return so that the server started next can bind that
// number.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// Gives a connected socket that the caller must close, or -1 with nothing left open.
int Connect(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// Status 0 with an empty body means that no connection was made. The receive limit applies to each
// recv, not to the whole answer; when it runs out the loop ends and whatever has arrived is still
// parsed.
HttpAnswer Exchange(int port, const std::string& request) {
  HttpAnswer answer;
  const int s = Connect(port);
  if (s < 0) return answer;
  timeval limit{30, 0};  // far beyond any answer; a hung server fails the test, not the run
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
  std::string raw;
  char buf[8192];
  // Reads until the server closes the connection, which is why the requests carry "Connection:
  // close"; on a connection kept open this would sit out the receive limit.
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
  ::close(s);
  // In "HTTP/1.1 200 OK" the code starts at offset 9, and atoi stops at the space after it. The
  // size check makes sure that all three digits are there.
  if (raw.rfind("HTTP/1.", 0) == 0 && raw.size() > 12) answer.status = std::atoi(raw.c_str() + 9);
  const size_t body = raw.find("\r\n\r\n");
  if (body != std::string::npos) answer.body = raw.substr(body + 4);
  return answer;
}

}  // namespace

bool Camera::Present() {
  return !Env("UVC_CAMERA").empty() && fs::exists(Env("UVC_LOG"));
}
std::string Camera::Preset() {
  return Env("UVC_CAMERA");
}
std::string Camera::Node() {
  // After a replug the camera may be another node: its by-id link says which.
  std::error_code ec;
  // Resolves the link to the node it leads to now. While the link does not exist, as after an
  // unplug, the error selects the node from the environment instead.
  const fs::path node = fs::canonical(Env("UVC_BY_ID"), ec);
  return ec ? Env("UVC_NODE") : node.string();
}
std::string Camera::ById() {
  return Env("UVC_BY_ID");
}
std::string Camera::Log() {
  return Env("UVC_LOG");
}
std::string Camera::Commands() {
  return Env("UVC_CMD");
}

std::string SetCurText(unsigned unit, unsigned selector, const std::string& bytes) {
  return std::to_string(unit) + "/" + std::to_string(selector) + " [" + bytes + "]";
}

void RequestLog::Mark(const std::string& step) {
  static int marks = 0;  // one number per mark of the run, so no mark is the start of another
  mark_ = "# mark " + std::to_string(++marks) + " | " + step + " |";
  // Append mode keeps what the camera has logged so far, and the temporary stream is flushed and
  // closed at the end of the statement, before the test makes its next request.
  std::ofstream(Camera::Log(), std::ios::app) << mark_ << "\n";
}

std::vector<std::string> RequestLog::LinesSinceMark() {
  const auto [unit, selector] = BarrierControl();
  std::vector<uint8_t> length(2);
  // Has to run before the log is read, or the latest requests could still be missing from it.
  // GET_LEN answers with two bytes, hence the buffer size; neither the answer nor an error is
  // looked at.
  QueryExtensionUnit(unit, selector, 0x85 /* GET_LEN */, length);
  std::vector<std::string> lines = Lines(ReadAll(Camera::Log()));
  std::vector<std::string> since;
  // Without a mark the whole log counts.
  bool after = mark_.empty();
  for (const std::string& line : lines) {
    // Collecting comes before the test for the mark, so the mark's own line is left out of the
    // result.
    if (after) since.push_back(line);
    if (!after && line.find(mark_) != std::string::npos) after = true;
  }
  return since;
}

std::vector<std::string> RequestLog::SetCursSinceMark() {
  std::vector<std::string> sets;
  for (const std::string& line : LinesSinceMark()) {
    // "[    0.691] unit 2 sel 2 (pu.brightness) SET_CUR [ec ff] = -20"
    unsigned unit = 0, selector = 0;
    // The search includes the bracket that closes the time stamp, and the offset of 2 then skips
    // "] " so that sscanf starts at "unit".
    const size_t at = line.find("] unit ");
    if (at == std::string::npos || line.find(" SET_CUR [") == std::string::npos) continue;
    if (std::sscanf(line.c_str() + at + 2, "unit %u sel %u", &unit, &selector) != 2) continue;
    // The searched text is 10 characters long, so open is the first payload byte. The closing
    // bracket is looked for from there, since an earlier one ends the time stamp. The sample line
    // above becomes "2/2 [ec ff]".
    const size_t open = line.find(" SET_CUR [") + 10;
    const size_t close = line.find(']', open);
    std::string text = SetCurText(unit, selector, line.substr(open, close - open));
    // A request the camera turned down stays in the list with a suffix, so a comparison with the
    // plain "2/2 [ec ff]" fails on it.
    if (line.find("REFUSED") != std::string::npos ||
        line.find("OUT OF RANGE") != std::string::npos ||
        line.find("WRONG LENGTH") != std::string::npos)
      text += " refused";
    sets.push_back(text);
  }
  return sets;
}

void CameraCommand(const std::string& line) {
  // Opening a FIFO for writing blocks until a reader has it open. The line goes out when the
  // temporary stream closes at the end of the statement.
  std::ofstream(Camera::Commands()) << line << "\n";
}

// The size of data is the length of the request, so the caller sizes it for the control
// beforehand; a GET overwrites the bytes in place. The node is looked up and opened on each call,
// so the query follows the camera across a replug.
int QueryExtensionUnit(unsigned unit, unsigned selector, unsigned request,
                       std::vector<uint8_t>& data) {
  const int fd = ::open(Camera::Node().c_str(), O_RDWR);
  if (fd < 0) return -errno;
  uvc_xu_control_query q{};
  q.unit = static_cast<uint8_t>(unit);
  q.selector = static_cast<uint8_t>(selector);
  q.query = static_cast<uint8_t>(request);
  q.size = static_cast<uint16_t>(data.size());
  q.data = data.data();
  // errno is taken here because the close below may change it.
  const int r = ::ioctl(fd, UVCIOC_CTRL_QUERY, &q) == 0 ? 0 : -errno;
  ::close(fd);
  return r;
}

std::string ProgramPath(const std::string& name) {
  const std::string dir = Env("LUMORA_UVC_BIN");
  return (dir.empty() ? std::string("/usr/local/bin") : dir) + "/" + name;
}

ProgramHome::ProgramHome() {
  fs::create_directories(Documents());
}

std::string ProgramHome::Documents() const {
  return dir_.Path() + "/Documents";
}

std::vector<std::string> ProgramHome::Env() const {
  // No display: the programs' silent and headless paths, as on a server.
  return {"HOME=" + dir_.Path(), "XDG_DOCUMENTS_DIR=" + Documents(),
          "PATH=/usr/local/bin:/usr/bin:/bin"};
}

ProgramRun RunProgram(const ProgramHome& home, const std::string& program,
                      const std::vector<std::string>& args) {
  std::vector<std::string> argv{ProgramPath(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  const testing::ChildRun child = testing::RunChild(argv, home.Env(), 60000);
  // Standard output comes first and standard error after it, so the text does not show how the two
  // interleaved in time.
  return {child.exitCode, child.output + child.errors};
}

// Needs a camera that RunProbe has found: value() throws on a null JSON value. A control that is
// not listed gives JSON null.
nlohmann::json Probe::Vendor(const std::string& key) const {
  for (const nlohmann::json& v : camera.value("vendorControls", nlohmann::json::array()))
    if (v.value("key", "") == key) return v;
  return nullptr;
}

nlohmann::json Probe::Feature(const std::string& name) const {
  for (const nlohmann::json& f : camera.value("features", nlohmann::json::array()))
    if (f.value("name", "") == name) return f;
  return nullptr;
}

Probe RunProbe(const ProgramHome& home) {
  Probe p;
  p.run = RunProgram(home, "lumora-probe", {"--json", "--controls"});
  // Standard error carries notes; the JSON is the output from its first brace on.
  const size_t start = p.run.output.find("{\n");
  // Parsing does not throw: output without an opening brace becomes null and malformed text a
  // discarded value. Neither is an object, so camera then stays null.
  p.all = nlohmann::json::parse(
      start == std::string::npos ? std::string("null") : p.run.output.substr(start), nullptr,
      false);
  if (p.all.is_object())
    for (const nlohmann::json& c : p.all.value("cameras", nlohmann::json::array()))
      if (c.value("path", "") == Camera::ById()) p.camera = c;
  return p;
}

// A body that is not JSON gives a discarded value instead of an exception.
nlohmann::json HttpAnswer::Json() const {
  return nlohmann::json::parse(body, nullptr, false);
}

WebEdition::WebEdition(const ProgramHome& home)
    : port_(FreePort()), outputFile_(home.Path() + "/lumoraweb.out") {
  // Truncating matters when a home is used again: the "Control page: " line of an earlier server
  // would otherwise end the wait below at once.
  const int out = ::open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  testing::ChildOptions options;
  options.stdoutFd = out;
  options.stderrFd = out;
  pid_ = testing::SpawnChild({ProgramPath("lumoraweb"), "--headless", "--port",
                              std::to_string(port_), "--bind", "127.0.0.1"},
                             home.Env(), options);
  ::close(out);
  // A person waits for the log line with the page's address.
  int status = 0;
  bool ended = false;
  // The wait ends on either outcome, so an early exit does not cost the full 30 seconds. When the
  // time runs out, pid_ stays set and the destructor still stops the server.
  listening_ = WaitFor(
      [&] {
        // WNOHANG keeps the poll from blocking. A match also reaps the child, and returning true
        // at once means waitpid is not called for it again.
        ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
        return ended || Output().find("Control page: ") != std::string::npos;
      },
      std::chrono::seconds(30));
  listening_ = listening_ && !ended;
  if (ended) {
    // This is the raw wait status, not the exit code: an exit with code 1 shows as 256.
    std::ofstream(outputFile_, std::ios::app)
        << "(lumoraweb ended at start: status " << status << ", port " << port_ << ")\n";
    // The child is already reaped and its number may be given to another process, so the
    // destructor must not signal it.
    pid_ = -1;
  }
}

WebEdition::~WebEdition() {
  // kill with -1 would signal every process this user may signal, so a server that has already
  // ended must not get that far.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (testing::ReapChild(pid_, 10000) < 0) pid_ = -1;
}

HttpAnswer WebEdition::Get(const std::string& target) const {
  return Exchange(port_, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                             "\r\nConnection: close\r\n\r\n");
}

// The body is sent as given, so the caller has to form-encode it; Content-Length counts its bytes.
HttpAnswer WebEdition::Post(const std::string& target, const std::string& body) const {
  return Exchange(port_, "POST " + target +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                             "\r\nConnection: close\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body);
}

std::string WebEdition::Output() const {
  return ReadAll(outputFile_);
}

// Lines belong to the section header above them, so all settings must precede the vendor section.
// The stream is flushed and closed on return, before the caller can hand the path to a program.
std::string WriteProfile(const ProgramHome& home, const std::string& file, const Probe& probe,
                         const std::vector<std::string>& settings,
                         const std::vector<std::string>& vendor) {
  const std::string path = home.Path() + "/" + file;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[Camera Settings]\r\nCamera Name="
      << profiles::MakeSafeFileName(probe.camera.value("name", ""))
      << "\r\nCamera Path=" << probe.camera.value("path", "") << "\r\n";
  for (const std::string& s : settings) out << s << "\r\n";
  // Without vendor settings the section header is left out too.
  if (!vendor.empty()) {
    out << "[Vendor Controls]\r\n";
    for (const std::string& v : vendor) out << v << "\r\n";
  }
  return path;
}

// The condition is checked before the time, so it runs at least once even with a limit of zero. A
// slow check is not interrupted and can stretch the wait past the limit.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace lumora::uvc
