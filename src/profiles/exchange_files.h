// The two files through which a button panel drives the desktop tool: it writes a request into
// "command.cmf" in the data folder and, for a list request, reads the answer from
// "queryresult.qrs". Both sides live here so the tool and its command-line client agree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::profiles {

inline constexpr std::string_view kCommandFileName = "command.cmf";
inline constexpr std::string_view kQueryResultFileName = "queryresult.qrs";
inline constexpr std::string_view kQueryCamsCommand = "IPC_querycams";
inline constexpr std::string_view kSetProfileCommand = "IPC_setprofile";
// Larger command files are not read: a request is a few dozen bytes.
inline constexpr uintmax_t kCommandFileLimit = 64 * 1024;

struct ExchangeCommand {
  // "nothing" when the key is missing or the file cannot be parsed.
  std::string command = "nothing";
  // "42" when the key is missing.
  std::string camdata = "42";
  // Why the file was not understood (for the log); empty when it was read.
  std::string unreadable;
};

// Reads the command file's "IPC" section. Never throws: an unreadable, binary or oversized file
// reads as "nothing" with the reason in `unreadable`.
ExchangeCommand ReadExchangeCommand(const std::filesystem::path& file);

// The text of a command file asking for `command` (and, when given, applying `camdata`).
std::string ComposeExchangeCommand(std::string_view command, std::string_view camdata = {});

// Whether "camdata" names a pair: neither "42", nor empty, nor a single blank.
bool NamesAPair(std::string_view camdata);

// Replaces the query result file in one step: one line per pair, each ending in CR LF, UTF-8
// without a byte-order mark. Throws IniError when it cannot be written.
void WriteQueryResult(const std::filesystem::path& file, const std::vector<std::string>& pairs);

// The pairs of a query result file, in order.
std::vector<std::string> ParseQueryResult(std::string_view text);

}  // namespace lumora::profiles
