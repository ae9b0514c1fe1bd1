#include "platform/qt/portal_global_hotkeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <algorithm>

namespace lumora::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// The availability check waits at most this long for the portal.
constexpr int kProbeTimeoutMs = 500;

struct PortalShortcut {
  QString id;
  QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

// The trigger in the shortcut notation the portal reads ("CTRL+ALT+F5", keysym names).
QString TriggerOf(const HotkeyCombination& combination) {
  QString trigger;
  if (combination.modifiers & kModControl) trigger += QStringLiteral("CTRL+");
  if (combination.modifiers & kModAlt) trigger += QStringLiteral("ALT+");
  const std::string& name = combination.key->name;
  if (name.rfind("Numpad", 0) == 0)
    trigger += QStringLiteral("KP_") + QString::fromStdString(name.substr(6));
  else if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    trigger += QChar(name[0] - 'A' + 'a');
  else
    trigger += QString::fromStdString(name);
  return trigger;
}

}  // namespace

}  // namespace lumora::platform

Q_DECLARE_METATYPE(lumora::platform::PortalShortcut)

namespace lumora::platform {

std::unique_ptr<PortalGlobalHotkeys> PortalGlobalHotkeys::Create() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  QDBusMessage probe = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  probe << kInterface << QStringLiteral("version");
  const QDBusMessage answer = bus.call(probe, QDBus::Block, kProbeTimeoutMs);
  if (answer.type() != QDBusMessage::ReplyMessage) return nullptr;
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
  return std::unique_ptr<PortalGlobalHotkeys>(new PortalGlobalHotkeys());
}

PortalGlobalHotkeys::PortalGlobalHotkeys() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The raw message: its arguments are checked here rather than by the signature match.
  bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
              SLOT(Activated(QDBusMessage)));
  // A portal that ends (a crash, an update) takes our session and its bindings with it.
  watcher_ = std::make_unique<QDBusServiceWatcher>(
      kService, bus,
      QDBusServiceWatcher::WatchForUnregistration | QDBusServiceWatcher::WatchForRegistration);
  connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
          [this] { PortalGone(); });
  connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, [this] { PortalBack(); });
}

void PortalGlobalHotkeys::SetUnavailable(std::string reason) {
  if (reason == unavailable_) return;
  unavailable_ = std::move(reason);
  AvailabilityChanged(unavailable_);
}

void PortalGlobalHotkeys::PortalGone() {
  session_.clear();
  sessionPending_ = false;
  pendingResponse_ = nullptr;
  SetUnavailable("The desktop portal has gone: global hotkeys do not work until it is back");
}

void PortalGlobalHotkeys::PortalBack() {
  // A new portal knows nothing of us: a new session binds the list again.
  bindWanted_ = !shortcuts_.empty();
  if (bindWanted_) CreateSession();
}

PortalGlobalHotkeys::~PortalGlobalHotkeys() {
  CloseSession();
}

bool PortalGlobalHotkeys::Register(int number, const HotkeyCombination& combination,
                                   const std::string& description) {
  if (!combination.key) return false;
  shortcuts_.push_back({QStringLiteral("Hotkey%1").arg(number), QString::fromStdString(description),
                        TriggerOf(combination)});
  return true;
}

void PortalGlobalHotkeys::UnregisterAll() {
  shortcuts_.clear();
}

void PortalGlobalHotkeys::Commit() {
  // A session's bindings cannot be taken back one by one: each new list gets a new session.
  CloseSession();
  bindWanted_ = !shortcuts_.empty();
  if (bindWanted_) CreateSession();
}

void PortalGlobalHotkeys::CloseSession() {
  if (session_.isEmpty()) return;
  QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
      kService, session_, QStringLiteral("org.freedesktop.portal.Session"),
      QStringLiteral("Close")));
  session_.clear();
}

void PortalGlobalHotkeys::CreateSession() {
  if (sessionPending_) return;  // its answer binds the list as it is then
  sessionPending_ = true;
  const QString token = QStringLiteral("lumora%1").arg(++tokenCounter_);
  QVariantMap options{{QStringLiteral("handle_token"), token},
                      {QStringLiteral("session_handle_token"), token}};
  Request(QStringLiteral("CreateSession"), {options}, token, &PortalGlobalHotkeys::SessionCreated);
}

void PortalGlobalHotkeys::SessionCreated(uint response, const QVariantMap& results) {
  sessionPending_ = false;
  if (response != 0) {
    SetUnavailable("The desktop did not allow global hotkeys");
    return;
  }
  // A string in the portal's documentation, an object path in some portals.
  const QVariant handle = results.value(QStringLiteral("session_handle"));
  session_ = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                 ? handle.value<QDBusObjectPath>().path()
                 : handle.toString();
  if (bindWanted_) Bind();
}

void PortalGlobalHotkeys::Bind() {
  bindWanted_ = false;
  sent_ = shortcuts_;
  QList<PortalShortcut> list;
  for (const Shortcut& s : sent_)
    list.push_back({s.id,
                    {{QStringLiteral("description"), s.description},
                     {QStringLiteral("preferred_trigger"), s.trigger}}});
  const QString token = QStringLiteral("lumora%1").arg(++tokenCounter_);
  Request(QStringLiteral("BindShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(list), QString(),
           QVariantMap{{QStringLiteral("handle_token"), token}}},
          token, &PortalGlobalHotkeys::ShortcutsBound);
}

void PortalGlobalHotkeys::ShortcutsBound(uint response, const QVariantMap& results) {
  if (response != 0) {
    SetUnavailable("The desktop did not bind the global hotkeys");
    return;
  }
  SetUnavailable({});
  if (results.contains(QStringLiteral("shortcuts"))) {
    CheckBound(results);
    return;
  }
  // Some portals answer the bind without the list: ask for what the session holds.
  const QString token = QStringLiteral("lumora%1").arg(++tokenCounter_);
  Request(QStringLiteral("ListShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(session_)),
           QVariantMap{{QStringLiteral("handle_token"), token}}},
          token, &PortalGlobalHotkeys::ShortcutsListed);
}

void PortalGlobalHotkeys::ShortcutsListed(uint response, const QVariantMap& results) {
  if (response == 0) CheckBound(results);
}

void PortalGlobalHotkeys::CheckBound(const QVariantMap& results) {
  QList<PortalShortcut> bound;
  const QVariant list = results.value(QStringLiteral("shortcuts"));
  if (list.canConvert<QDBusArgument>()) list.value<QDBusArgument>() >> bound;
  for (const Shortcut& s : sent_) {
    const bool held = std::any_of(bound.begin(), bound.end(),
                                  [&](const PortalShortcut& b) { return b.id == s.id; });
    bool ok = false;
    const int number = s.id.mid(6).toInt(&ok);
    if (!held && ok) Refused(number);
  }
}

void PortalGlobalHotkeys::Request(const QString& method, QList<QVariant> arguments,
                                  const QString& token,
                                  void (PortalGlobalHotkeys::*onResponse)(uint,
                                                                          const QVariantMap&)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The request object's path is known in advance; listening before calling cannot miss it.
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  if (!pendingRequestPath_.isEmpty())
    bus.disconnect(kService, pendingRequestPath_, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), this, SLOT(RequestAnswered(uint, QVariantMap)));
  pendingRequestPath_ = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  pendingResponse_ = onResponse;
  bus.connect(kService, pendingRequestPath_, QStringLiteral("org.freedesktop.portal.Request"),
              QStringLiteral("Response"), this, SLOT(RequestAnswered(uint, QVariantMap)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (!w->isError()) return;
    // The call itself failed: no Response will come.
    sessionPending_ = false;
    SetUnavailable("Global hotkeys are not available on this desktop");
  });
}

void PortalGlobalHotkeys::RequestAnswered(uint response, const QVariantMap& results) {
  auto handler = pendingResponse_;
  pendingResponse_ = nullptr;
  if (handler) (this->*handler)(response, results);
}

void PortalGlobalHotkeys::Activated(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2) return;
  const QString session = args[0].value<QDBusObjectPath>().path();
  const QString id = args[1].toString();
  if (session.isEmpty() || session != session_ || !id.startsWith(QLatin1String("Hotkey"))) return;
  bool ok = false;
  const int number = id.mid(6).toInt(&ok);
  if (ok) Pressed(number);
}

}  // namespace lumora::platform
