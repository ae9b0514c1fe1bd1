// Messages of a run without a display: nobody could click a box, so each message goes to
// standard error and every question is answered No (the answer that changes nothing).
#pragma once

#include "desktop/program/message_presenter.h"

namespace lumora::desktop {

class HeadlessMessagePresenter final : public MessagePresenter {
 public:
  void ShowMessage(const std::string& text) override;
  Answer AskYesNo(const std::string& text) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& defaultText) override;
};

}  // namespace lumora::desktop
