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
  // Modal; returns when the user has closed the box. Something went wrong or was refused: shown
  // as a warning.
  virtual void ShowMessage(const std::string& text) = 0;
  // The same for a note that tells how things are (a profile saved, a mode switched on).
  virtual void ShowNote(const std::string& text) { ShowMessage(text); }
  // The same for a failure the program cannot go on after.
  virtual void ShowCritical(const std::string& text) { ShowMessage(text); }
  // A confirmation question with the buttons Yes and No.
  virtual Answer AskYesNo(const std::string& text) = 0;
  // Nothing when the user cancels.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& defaultText) = 0;
  // The file chooser for a new picture, starting at `suggestedPath`: the path chosen, or nothing
  // when the user cancels (and where no one can choose).
  virtual std::optional<std::string> AskPictureFileName(const std::string& caption,
                                                        const std::string& suggestedPath) {
    (void)caption, (void)suggestedPath;
    return std::nullopt;
  }
};

}  // namespace lumora::desktop
