// Start at login through the desktop's XDG autostart folder: one entry, "lumora.desktop", whose
// Exec is the running program. Only an entry this program wrote (it carries our marker key) is
// ever replaced or removed; anyone else's file of that name is left as it is. On Windows the
// value "Lumora - Camera Settings Tool" under the current user's Run key, and the value of that
// name under StartupApproved\Run with which Windows switches it off (autostart_entry_windows.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace lumora::desktop {

// The name shown for the entry by session settings tools.
inline constexpr std::string_view kAutostartName = "Lumora - Camera Settings Tool";

// $XDG_CONFIG_HOME/autostart/lumora.desktop, else $HOME/.config/autostart/lumora.desktop (an
// XDG_CONFIG_HOME that is not absolute is ignored, as the base directory rules say). Empty when
// neither variable helps.
std::filesystem::path AutostartEntryPath(const platform::Environment& env);

struct AutostartOutcome {
  enum class Kind {
    Written,    // created or updated
    Unchanged,  // already said what it should
    Removed,
    Absent,   // nothing to remove
    NotOurs,  // a file of someone else (or one that is not an entry) is in the way; left alone
    Failed,   // it could not be read, written or removed
  };
  Kind kind = Kind::Unchanged;
  // For NotOurs and Failed: what the user should be told.
  std::string message;
};

// The Exec value that starts `program` with no arguments: quoted and escaped as the desktop
// entry rules require when the path holds spaces or other reserved characters. Empty for a path
// that cannot be written there (relative, or with control characters).
std::string ExecValueFor(const std::filesystem::path& program);

// True when `text` is an entry this program wrote (XDG entries only).
bool IsOurAutostartEntry(std::string_view text);

class AutostartEntry {
 public:
  explicit AutostartEntry(std::filesystem::path file) : file_(std::move(file)) {}

  // Makes the entry start `data` (the program file) at login. An entry of ours keeps the lines
  // it does not concern (a user's own additions); its disabled markers stay until
  // DeleteStartupApproval. Written in one step.
  AutostartOutcome WriteRunEntry(std::string_view name, const std::filesystem::path& data);
  // Removes our entry; nothing happens when there is none.
  AutostartOutcome DeleteRunEntry();
  // Drops "Hidden=true" and "X-GNOME-Autostart-enabled=false", with which a session settings
  // tool switches an entry off, from our entry.
  AutostartOutcome DeleteStartupApproval();

 private:
  std::filesystem::path file_;
};

}  // namespace lumora::desktop
