// Message boxes, questions and input boxes as Qt dialogs over the main window.
#pragma once

#include "desktop/program/message_presenter.h"

class QWidget;

namespace lumora::desktop {

// Overrides the optional members too: without them notes and critical failures would fall back to
// the warning box of ShowMessage, and AskPictureFileName would return nothing without asking.
class QtMessagePresenter final : public MessagePresenter {
 public:
  explicit QtMessagePresenter(QWidget* parent) : parent_(parent) {}
  void ShowMessage(const std::string& text) override;
  void ShowNote(const std::string& text) override;
  void ShowCritical(const std::string& text) override;
  Answer AskYesNo(const std::string& text) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& defaultText) override;
  std::optional<std::string> AskPictureFileName(const std::string& caption,
                                                const std::string& suggestedPath) override;

 private:
  // Borrowed, not owned: each dialog gets it as parent, so it has to outlive this presenter.
  QWidget* parent_;
};

}  // namespace lumora::desktop
