// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/background/start_at_login_switch.h"

#include <cstdio>

#include "desktop/background/autostart_entry.h"
#include "desktop/program/desktop_settings.h"
#include "profiles/data_folder.h"
#include "profiles/files/ini_error.h"
#include "profiles/files/ini_file.h"

namespace lumora::desktop {

std::optional<int> RunStartAtLoginSwitch(const std::vector<std::string>& args,
                                         const platform::Environment& env,
                                         const platform::ProcessPaths& paths) {
  const std::string prefix = std::string(kStartAtLoginSwitch) + "=";
  if (args.size() != 1 || args[0].rfind(kStartAtLoginSwitch, 0) != 0) return std::nullopt;
  const std::string value = args[0].rfind(prefix, 0) == 0 ? args[0].substr(prefix.size()) : "";
  if (value != "on" && value != "off") {
    std::fprintf(stderr, "lumora: use %s=on or %s=off\n", kStartAtLoginSwitch, kStartAtLoginSwitch);
    return 2;
  }
  const bool on = value == "on";
  AutostartEntry entry(AutostartEntryPath(env));
  AutostartOutcome outcome =
      on ? entry.WriteRunEntry(kAutostartName, paths.ProgramFile()) : entry.DeleteRunEntry();
  if (outcome.kind != AutostartOutcome::Kind::Failed &&
      outcome.kind != AutostartOutcome::Kind::NotOurs)
    outcome = entry.DeleteStartupApproval();
  if (outcome.kind == AutostartOutcome::Kind::Failed ||
      outcome.kind == AutostartOutcome::Kind::NotOurs) {
    std::fprintf(stderr, "lumora: %s\n", outcome.message.c_str());
    return 1;
  }
  // The box shows the same at the next start, which writes the entry again from there.
  try {
    profiles::IniFile(SettingsFilePath(profiles::DataFolderPath(profiles::Edition::Desktop, env)))
        .WriteBool("Lumora-Settings", "StartWithWindows", on);
  } catch (const profiles::IniError& e) {
    std::fprintf(stderr, "lumora: the settings file could not be written: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace lumora::desktop
