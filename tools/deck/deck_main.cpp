// lumora-deck: asks a running lumora for its camera/profile pairs or has one applied, through
// the exchange files in the data folder. Meant for button-panel software and scripts.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/environment.h"
#include "profiles/data_folder.h"
#include "profiles/exchange_files.h"
#include "profiles/files/atomic_file.h"
#include "profiles/files/ini_error.h"
#include "profiles/store/profile_name_match.h"

namespace {

namespace fs = std::filesystem;
using namespace lumora;

constexpr int kUsage = 1;
constexpr int kNoAnswer = 2;
constexpr int kFileError = 3;
constexpr int kNoSuchPair = 4;

void PrintUsage(std::ostream& out) {
  out << "usage: lumora-deck list [--timeout SECONDS]\n"
         "       lumora-deck apply \"CAMERA - PROFILE\" [--timeout SECONDS]\n"
         "       lumora-deck --help\n"
         "Talks to the lumora program of this user through command.cmf and queryresult.qrs in "
         "its data folder.\n"
         "Exit codes: 0 done, 1 wrong use, 2 lumora did not answer, 3 the files could not be "
         "used, 4 lumora has no such pair.\n";
}

int Usage() {
  PrintUsage(std::cerr);
  return kUsage;
}

bool WaitUntilGone(const fs::path& file, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::error_code ec;
  while (fs::exists(file, ec)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string Seconds(std::chrono::milliseconds timeout) {
  const double s = double(timeout.count()) / 1000;
  std::string text = std::to_string(s);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text + " s";
}

// One request to the running lumora: the command file written, then taken (deleted) by it.
struct Exchange {
  fs::path command;
  fs::path result;
  std::chrono::milliseconds timeout;

  // 0 once lumora took the request, else the exit code with its message written.
  int Send(const std::string& text) const {
    // One request at a time: an earlier one still waiting is not overwritten.
    if (!WaitUntilGone(command, timeout)) {
      std::cerr << "lumora-deck: an earlier request is still waiting in " << command
                << ": is lumora running?\n";
      return kNoAnswer;
    }
    try {
      profiles::WriteFileAtomically(command, text);
    } catch (const profiles::IniError& e) {
      std::cerr << "lumora-deck: " << e.what() << "\n";
      return kFileError;
    }
    if (!WaitUntilGone(command, timeout)) {
      // Taken back, so a lumora started later does not act on a stale request.
      std::error_code ec;
      fs::remove(command, ec);
      std::cerr << "lumora-deck: lumora did not take the request within " << Seconds(timeout)
                << ": is it running?\n";
      return kNoAnswer;
    }
    return 0;
  }

  // The pairs lumora lists now.
  int List(std::vector<std::string>& pairs) const {
    // An answer left from before must not pass for this one.
    std::error_code ec;
    if (!fs::remove(result, ec) && ec) {
      std::cerr << "lumora-deck: " << result << " cannot be replaced: " << ec.message() << "\n";
      return kFileError;
    }
    if (const int code = Send(profiles::ComposeExchangeCommand(profiles::kQueryCamsCommand));
        code != 0)
      return code;
    const profiles::FileContents answer = profiles::ReadWholeFile(result);
    if (answer.status != profiles::FileContents::Status::Read) {
      std::cerr << "lumora-deck: lumora took the request but wrote no list"
                << (answer.error.empty() ? "" : ": " + answer.error) << "\n";
      return kFileError;
    }
    pairs = profiles::ParseQueryResult(answer.bytes);
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const platform::Utf8Console console;
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "/?")) {
    PrintUsage(std::cout);
    return 0;
  }
  std::chrono::milliseconds timeout(3000);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--timeout") continue;
    if (i + 1 >= args.size()) return Usage();
    char* end = nullptr;
    const double seconds = std::strtod(args[i + 1].c_str(), &end);
    if (*end || seconds <= 0 || seconds > 3600) return Usage();
    timeout = std::chrono::milliseconds(long(seconds * 1000));
    args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    break;
  }
  const bool list = args.size() == 1 && args[0] == "list";
  const bool apply = args.size() == 2 && args[0] == "apply";
  if (!list && !apply) return Usage();
  if (apply && !profiles::NamesAPair(args[1])) {
    std::cerr << "lumora-deck: name a camera and a profile, as \"Cam A - Studio\"\n";
    return kUsage;
  }

  const fs::path folder =
      profiles::DataFolderPath(profiles::Edition::Desktop, platform::ProcessEnvironment());
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::cerr << "lumora-deck: there is no data folder " << folder
              << ": lumora has not run for this user\n";
    return kNoAnswer;
  }
  const Exchange exchange{folder / profiles::kCommandFileName,
                          folder / profiles::kQueryResultFileName, timeout};

  // An apply is checked against the running program's list first: a typo on a button panel
  // gets an answer instead of doing nothing in silence.
  std::vector<std::string> pairs;
  if (const int code = exchange.List(pairs); code != 0) return code;
  if (list) {
    for (const std::string& pair : pairs) std::cout << pair << "\n";
    return 0;
  }
  // The list's own spelling is sent: exact first, else the one equal without regard to case.
  const int index = profiles::FindProfileName(pairs, args[1]);
  if (index < 0) {
    std::cerr << "lumora-deck: lumora has no pair \"" << args[1]
              << "\"; \"lumora-deck list\" shows the pairs it has\n";
    return kNoSuchPair;
  }
  return exchange.Send(
      profiles::ComposeExchangeCommand(profiles::kSetProfileCommand, pairs[size_t(index)]));
}
