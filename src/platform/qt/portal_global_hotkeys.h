// Global hotkeys under Wayland, where no program may grab keys: the desktop portal's
// GlobalShortcuts interface binds them in a session of ours (the desktop may ask the user to
// confirm) and reports each activation. Every call is asynchronous, so a slow or missing portal
// never holds up the window; what the portal refuses, and the portal going away and coming back,
// are reported when they happen.
#pragma once

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "platform/events/global_hotkeys.h"

namespace lumora::platform {

class PortalGlobalHotkeys final : public QObject, public GlobalHotkeys {
  Q_OBJECT
 public:
  // Null when there is no session bus or its portal offers no GlobalShortcuts.
  static std::unique_ptr<PortalGlobalHotkeys> Create();
  ~PortalGlobalHotkeys() override;

  std::string Unavailable() const override { return unavailable_; }
  bool Register(int number, const HotkeyCombination& combination,
                const std::string& description) override;
  void UnregisterAll() override;
  void Commit() override;

 private:
  struct Shortcut {
    QString id;
    QString description;
    QString trigger;
  };
  PortalGlobalHotkeys();
  void CreateSession();
  void CloseSession();
  void Bind();
  // Calls a portal method whose answer comes as a Response signal on a request object.
  void Request(const QString& method, QList<QVariant> arguments, const QString& token,
               void (PortalGlobalHotkeys::*onResponse)(uint, const QVariantMap&));
  void SessionCreated(uint response, const QVariantMap& results);
  void ShortcutsBound(uint response, const QVariantMap& results);
  void ShortcutsListed(uint response, const QVariantMap& results);
  // The shortcuts the portal holds for our session: each of ours it left out was refused.
  void CheckBound(const QVariantMap& results);
  void SetUnavailable(std::string reason);
  void PortalGone();
  void PortalBack();
  Q_SLOT void RequestAnswered(uint response, const QVariantMap& results);
  Q_SLOT void Activated(const QDBusMessage& message);

  std::vector<Shortcut> shortcuts_;
  std::vector<Shortcut> sent_;  // the list of the last bind
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  QString session_;
  bool sessionPending_ = false;
  bool bindWanted_ = false;
  std::string unavailable_;
  int tokenCounter_ = 0;
  QString pendingRequestPath_;
  void (PortalGlobalHotkeys::*pendingResponse_)(uint, const QVariantMap&) = nullptr;
};

}  // namespace lumora::platform
