// Every message box, question and input box of the desktop window goes through this interface,
// so tests can read the messages and answer the questions.
#pragma once

#include <optional>
#include <string>

namespace lumora::desktop {

enum class Answer { Yes, No, Other };

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Modal; returns when the user has closed the box.
  virtual void ShowMessage(const std::string& text) = 0;
  // A confirmation question with the buttons Yes and No.
  virtual Answer AskYesNo(const std::string& text) = 0;
  // Nothing when the user cancels.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& defaultText) = 0;
};

}  // namespace lumora::desktop
