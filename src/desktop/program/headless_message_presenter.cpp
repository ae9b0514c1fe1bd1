#include "desktop/program/headless_message_presenter.h"

#include <cstdio>

namespace lumora::desktop {

void HeadlessMessagePresenter::ShowMessage(const std::string& text) {
  std::fprintf(stderr, "lumora: %s\n", text.c_str());
}

Answer HeadlessMessagePresenter::AskYesNo(const std::string& text) {
  std::fprintf(stderr, "lumora: %s -> No\n", text.c_str());
  return Answer::No;
}

std::optional<std::string> HeadlessMessagePresenter::InputBox(const std::string&,
                                                              const std::string&,
                                                              const std::string&) {
  return std::nullopt;
}

}  // namespace lumora::desktop
