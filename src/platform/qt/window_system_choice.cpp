// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/window_system_choice.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace lumora::platform {
namespace {

// Adds a -platform list built from the environment to the command line, and works out afterwards
// which platform Qt settled on. Unless the user chose one, the constructor also installs
// HoldMessage, which collects Qt's messages until Finish puts the earlier handler back. Finish
// then either takes a reason from the held messages or passes them on. The list and the earlier
// handler are file-wide, so only one such object may be holding messages at a time.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Lowers the case of text only, so part must be given in lower case.
bool Contains(std::string text, const char* part) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(part) != std::string::npos;
}

// What Qt says while the application is made. A message handler is a plain function, so the
// messages of that one moment are kept here.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage>* heldMessages = nullptr;
QtMessageHandler previousHandler = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (heldMessages) {
    heldMessages->push_back({type, context.category ? context.category : "", text});
    return;
  }
  if (previousHandler) previousHandler(type, context, text);
}

bool ArgumentChoosesPlatform(const char* argument) {
  return std::strcmp(argument, "-platform") == 0 || std::strcmp(argument, "--platform") == 0;
}

}  // namespace

WindowSystemChoice::WindowSystemChoice(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    arguments_.emplace_back(argv[i]);
    if (ArgumentChoosesPlatform(argv[i])) chosenByUser_ = true;
  }
  // A variable that is set but empty counts as no choice.
  if (!Variable("QT_QPA_PLATFORM").empty()) chosenByUser_ = true;

  if (!chosenByUser_) {
    const std::string x11 = Variable("DISPLAY");
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    const bool waylandSession = Variable("XDG_SESSION_TYPE") == "wayland";
    // Qt's order: X11, unless the session is a Wayland one outside GNOME.
    const bool gnome = Contains(Variable("XDG_CURRENT_DESKTOP"), "gnome") ||
                       Contains(Variable("XDG_SESSION_DESKTOP"), "gnome");
    const bool waylandFirst = waylandSession && !gnome;
    std::vector<std::pair<std::string, std::string>> systems;  // plugin, what named it
    if (!wayland.empty() || waylandSession)
      systems.emplace_back(
          "wayland", wayland.empty() ? "XDG_SESSION_TYPE=wayland" : "WAYLAND_DISPLAY=" + wayland);
    if (!x11.empty()) {
      // With DISPLAY and WAYLAND_DISPLAY both set in a Wayland session, KDE gets
      // "wayland;xcb;offscreen" and GNOME gets "xcb;wayland;offscreen".
      const auto at = waylandFirst ? systems.end() : systems.begin();
      systems.insert(at, {"xcb", "DISPLAY=" + x11});
    }
    std::string list;
    for (const auto& [plugin, name] : systems) {
      list += plugin + ";";
      if (!named_.empty()) named_ += " and ";
      named_ += name;
    }
    namedAny_ = !systems.empty();
    list += "offscreen";
    arguments_.emplace_back("-platform");
    arguments_.emplace_back(list);
    heldMessages = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(HoldMessage);
  }
  // The pointers are taken only once arguments_ has stopped growing: a later emplace_back could
  // move the strings and leave argv_ dangling.
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argc_ = static_cast<int>(argv_.size());
  argv_.push_back(nullptr);
}

WindowSystemChoice::~WindowSystemChoice() {
  // Without this, HoldMessage would stay installed and the held messages would be lost when the
  // caller leaves before calling Finish.
  if (!finished_) Finish();
}

WindowSystemChoice::Outcome WindowSystemChoice::Finish() {
  if (chosenByUser_) return Outcome::Opened;
  const bool offscreen = QGuiApplication::platformName() == "offscreen";
  // The held messages are dealt with once; a further call skips this block and only reports the
  // outcome again.
  if (!finished_) {
    finished_ = true;
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> held = std::move(*heldMessages);
    delete heldMessages;
    heldMessages = nullptr;
    if (offscreen && namedAny_) {
      // The first thing a window system said, such as "could not connect to display :97".
      for (const HeldMessage& m : held)
        if (m.category.rfind("qt.qpa.", 0) == 0 && m.category != "qt.qpa.plugin") {
          reason_ = m.text.toStdString();
          break;
        }
    } else {
      for (const HeldMessage& m : held) {
        const QByteArray category = QByteArray::fromStdString(m.category);
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         category.isEmpty() ? nullptr : category.constData());
        // Goes through the handler restored above, so the messages come out in their first order,
        // only later.
        qt_message_output(m.type, context, m.text);
      }
    }
  }
  if (!offscreen) return Outcome::Opened;
  return namedAny_ ? Outcome::CannotOpen : Outcome::NoneNamed;
}

}  // namespace lumora::platform
