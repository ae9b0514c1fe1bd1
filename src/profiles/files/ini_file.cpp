#include "profiles/files/ini_file.h"

#include "platform/files/utf8_path.h"

namespace lumora::profiles {

IniFile::IniFile(std::filesystem::path path, AtomicWriteHooks hooks)
    : path_(std::move(path)), hooks_(std::move(hooks)) {}

IniSnapshot IniFile::Load() const {
  IniSnapshot snap;
  FileContents file = ReadWholeFile(path_);
  switch (file.status) {
    case FileContents::Status::Missing:
      snap.state = IniSnapshot::State::Missing;
      break;
    case FileContents::Status::Failed:
      snap.state = IniSnapshot::State::Unreadable;
      snap.error = file.error;
      break;
    case FileContents::Status::Refused:
      snap.state = IniSnapshot::State::Unreadable;
      snap.error = file.error;
      snap.notText = true;
      break;
    case FileContents::Status::Read:
      // INI text never holds NUL bytes; such a file is something else (or UTF-16) and must
      // not be taken apart and written back.
      if (file.bytes.find('\0') != std::string::npos) {
        snap.state = IniSnapshot::State::Unreadable;
        snap.error = "not a text file";
        snap.notText = true;
      } else {
        snap.state = IniSnapshot::State::Loaded;
        snap.document = IniDocument::Parse(file.bytes);
      }
      break;
  }
  return snap;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  return Load().document.ReadString(section, key, defaultValue);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
  return Load().document.ReadInteger(section, key, defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return Load().document.ReadBool(section, key, defaultValue);
}

std::vector<std::string> IniFile::ReadSections() const {
  return Load().document.SectionNames();
}

std::vector<std::string> IniFile::ReadSectionKeys(std::string_view section) const {
  return Load().document.KeyNames(section);
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) const {
  Update([&](IniDocument& doc) { doc.WriteString(section, key, value); });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) const {
  Update([&](IniDocument& doc) { doc.WriteInteger(section, key, value); });
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
  Update([&](IniDocument& doc) { doc.WriteBool(section, key, value); });
}

void IniFile::Update(const std::function<void(IniDocument&)>& edit) const {
  IniSnapshot snap = Load();
  if (snap.state == IniSnapshot::State::Unreadable)
    throw IniError(
        "Unable to write " + platform::Utf8FromPath(path_) +
            ": the file exists but cannot be read (" + snap.error + "); it was left unchanged",
        "Unable to write " + platform::Utf8FromPath(path_.filename()) +
            ": the file exists but cannot be read (" + snap.error + "); it was left unchanged");
  edit(snap.document);
  WriteFileAtomically(path_, snap.document.Text(), hooks_);
}

}  // namespace lumora::profiles
