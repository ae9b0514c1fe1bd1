#include "profiles/exchange_files.h"

#include <system_error>

#include "profiles/files/atomic_file.h"
#include "profiles/files/ini_document.h"

namespace lumora::profiles {

ExchangeCommand ReadExchangeCommand(const std::filesystem::path& file) {
  ExchangeCommand request;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    request.unreadable = ec.message();
    return request;
  }
  if (size > kCommandFileLimit) {
    request.unreadable = "it holds " + std::to_string(size) + " bytes, more than a request can";
    return request;
  }
  const FileContents contents = ReadWholeFile(file);
  if (contents.status != FileContents::Status::Read) {
    request.unreadable =
        contents.status == FileContents::Status::Missing ? "it has gone" : contents.error;
    return request;
  }
  if (contents.bytes.find('\0') != std::string::npos) {
    request.unreadable = "it is not text";
    return request;
  }
  const IniDocument document = IniDocument::Parse(contents.bytes);
  request.command = document.ReadString("IPC", "command", "nothing");
  request.camdata = document.ReadString("IPC", "camdata", "42");
  return request;
}

std::string ComposeExchangeCommand(std::string_view command, std::string_view camdata) {
  IniDocument document;
  document.WriteString("IPC", "command", command);
  if (!camdata.empty()) document.WriteString("IPC", "camdata", camdata);
  return document.Text();
}

bool NamesAPair(std::string_view camdata) {
  return camdata != "42" && !camdata.empty() && camdata != " ";
}

void WriteQueryResult(const std::filesystem::path& file, const std::vector<std::string>& pairs) {
  std::string text;
  for (const std::string& pair : pairs) text += pair + "\r\n";
  WriteFileAtomically(file, text);
}

std::vector<std::string> ParseQueryResult(std::string_view text) {
  std::vector<std::string> pairs;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) pairs.emplace_back(line);
    start = end + 1;
  }
  return pairs;
}

}  // namespace lumora::profiles
