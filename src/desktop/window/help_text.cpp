#include "desktop/window/help_text.h"

#include "platform/system_names.h"

namespace lumora::desktop {

std::vector<std::string> HelpMemoLines(const std::filesystem::path& documentsFolder) {
  return {
      "",
      "Supported command line parameters:",
      "======================",
      "",
      "-file:\"" + (documentsFolder / "myprofile.ccs").string() + "\"",
      "-silent",
      "-help",
      "-trace",
      "",
      "Return codes (aka errorlevels):",
      "===================",
      "",
      "0 - File processed successfully",
      "1 - The camera reported an error while the values were written; some may be applied",
      "4 - No camera found that matches file data (name or id)",
      "8 - This profile has no cam name or ID stored. It is not compatible with Lumora V5 "
      "automation - save new settings first",
      "16 - File specified as command line parameter could not be found",
      "",
      "",
      std::string(
          "Hint: Some driver implementations are a disgrace to our guild. Written rather "
          "carelessly some of them would still set camera values automatically although you "
          "have set all AUTO off. Also, sometimes when such a  driver is queried as to whether "
          "a certain function is auto-capable it shall confirm, only to produce an error when "
          "then commanding the driver to actually turn AUTO on or off. Lumora handles such "
          "errors but other  than that there is not much it can do about it. My general "
          "experience is that it helps to get rid of any extra camera software and only work "
          "with ") +
          platform::kSystemDriversPhrase + ".",
  };
}

}  // namespace lumora::desktop
