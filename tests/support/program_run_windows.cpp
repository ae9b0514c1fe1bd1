// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <filesystem>
#include <map>

#include "platform/files/utf8_path.h"
#include "platform/files/wide_text.h"
#include "support/file_bytes.h"
#include "support/program_run.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
  // An empty argument has to be quoted as well, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special just before a quote: a run of n becomes 2n+1 there, so a\"b is
    // written as a\\\"b inside the quotes. Before other characters the run keeps its length.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  // A run at the end stands before the closing quote and is doubled, or its last backslash would
  // escape that quote.
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

// The test's own variables with `variables` set over them, as CreateProcessW wants them.
std::wstring EnvironmentBlock(const ProgramRun::Variables& variables) {
  std::map<std::wstring, std::wstring> env;  // names compared as Windows does would need more
  wchar_t* strings = ::GetEnvironmentStringsW();
  // The block is a row of null-terminated strings closed by an empty one, so each step passes one
  // string and its terminator.
  for (const wchar_t* e = strings; e && *e; e += wcslen(e) + 1) {
    const std::wstring entry = e;
    const size_t eq = entry.find(L'=', 1);  // "=C:=C:\\" names start with '='
    if (eq != std::wstring::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  if (strings) ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : variables)
    env[platform::WideFromUtf8(name)] = platform::WideFromUtf8(value);
  std::wstring block;
  for (const auto& [name, value] : env) {
    block += name + L"=" + value;
    block += L'\0';
  }
  // Together with the null after the last entry this forms the double null that ends the block.
  block += L'\0';
  return block;
}

HANDLE InheritableFile(const fs::path& path) {
  // TRUE makes the handle inheritable; without it the child could not write to the file.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class WindowsRun final : public ProgramRun {
 public:
  WindowsRun(PROCESS_INFORMATION process, fs::path out, fs::path err)
      : process_(process), out_(std::move(out)), err_(std::move(err)) {}
  ~WindowsRun() override {
    if (process_.hProcess) {
      ::TerminateProcess(process_.hProcess, 1);
      ::CloseHandle(process_.hProcess);
    }
    // The error code keeps a file that cannot be removed from throwing out of the destructor.
    std::error_code ec;
    fs::remove(out_, ec);
    fs::remove(err_, ec);
  }
  int Wait(int limitMs) override {
    if (!process_.hProcess) return code_;
    // A failed wait is treated like a timeout. TerminateProcess returns before the process is
    // gone, so the second wait holds until it has really ended.
    if (::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limitMs)) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.hProcess, 1);
      ::WaitForSingleObject(process_.hProcess, INFINITE);
      code_ = -1;
    } else {
      DWORD code = 0;
      ::GetExitCodeProcess(process_.hProcess, &code);
      // Codes above the int range turn negative: 0xC0000005, an access violation, is returned as
      // -1073741819.
      code_ = static_cast<int>(code);
    }
    ::CloseHandle(process_.hProcess);
    // The null handle marks the program as finished for Wait, Interrupt and the destructor, none
    // of which may use a closed handle.
    process_.hProcess = nullptr;
    return code_;
  }
  void Interrupt() override {
    // The program ends with code 1, which a later Wait returns, unlike the -1 of a timeout.
    if (process_.hProcess) ::TerminateProcess(process_.hProcess, 1);
  }
  std::string Output() const override { return ReadFileBytes(out_); }
  std::string Errors() const override { return ReadFileBytes(err_); }

 private:
  PROCESS_INFORMATION process_;
  fs::path out_, err_;
  int code_ = -1;
};

}  // namespace

std::unique_ptr<ProgramRun> ProgramRun::Start(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              const Variables& variables) {
  // The counter keeps the files of several runs in one test process apart: the second run of
  // process 812 writes to lumora-run-812-2.out and .err.
  static int runs = 0;
  const fs::path base =
      fs::temp_directory_path() /
      ("lumora-run-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++runs));
  const fs::path out = base.string() + ".out", err = base.string() + ".err";
  HANDLE outFile = InheritableFile(out), errFile = InheritableFile(err);
  // The program's path comes first because the child takes the first word of its command line as
  // argv[0].
  std::wstring command = Quoted(platform::PathFromUtf8(program).wstring());
  for (const std::string& a : arguments) command += L" " + Quoted(platform::WideFromUtf8(a));
  std::wstring env = EnvironmentBlock(variables);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = outFile;
  startup.hStdError = errFile;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer. The TRUE
  // passes the inheritable file handles on, and the flag says that the environment is wide text.
  const BOOL started =
      ::CreateProcessW(platform::PathFromUtf8(program).c_str(), command.data(), nullptr, nullptr,
                       TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &startup, &process);
  ::CloseHandle(outFile);
  ::CloseHandle(errFile);
  if (!started) return nullptr;
  ::CloseHandle(process.hThread);
  process.hThread = nullptr;
  return std::make_unique<WindowsRun>(process, out, err);
}

std::string ThisTestProgram() {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  return platform::Utf8FromPath(fs::path(std::wstring(path, n)));
}

std::string BuiltProgram(const std::string& relativePath) {
  // The build folder is named as the machine that built it sees it; a Unix one (a cross-build
  // run under Wine) is drive Z:.
  std::string folder = LUMORA_BINARY_DIR;
  if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;
  return platform::Utf8FromPath(
      platform::PathFromUtf8(folder + "/" + relativePath + ".exe").make_preferred());
}

}  // namespace lumora::testing
