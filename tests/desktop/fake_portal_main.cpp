// A stand-in for the desktop portal's global shortcuts on a private session bus, for tests of
// the real registrar: it owns org.freedesktop.portal.Desktop and speaks CreateSession,
// BindShortcuts and ListShortcuts with their Response signals, and sends Activated. The test
// steers it through org.lumora.test.PortalControl on the same object:
//   Refuse(s trigger)  later binds leave shortcuts with this preferred trigger unbound
//   Activate(s id)     sends Activated for the shortcut `id` of the last session
//   Shortcuts() -> s   what the last bind asked for, one "id|trigger|description|bound" a line
//   Quit()             ends the program: the portal goes away
// With --bind-without-list the BindShortcuts answer carries no list, as some portals send it,
// so the client has to ask ListShortcuts.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kControl = QStringLiteral("org.lumora.test.PortalControl");

struct Shortcut {
  QString id;
  QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

}  // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

QString SenderPart(const QDBusMessage& message) {
  QString sender = message.service().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return sender;
}

class FakePortal final : public QDBusVirtualObject {
 public:
  explicit FakePortal(bool bindWithoutList) : bindWithoutList_(bindWithoutList) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    QDBusConnection bus(connection);
    const QString interface = message.interface();
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get") {
      bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
    } else if (interface == kShortcuts && member == "CreateSession") {
      const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
      session_ = kPortalPath + "/session/" + SenderPart(message) + "/" +
                 options.value("session_handle_token").toString();
      Answer(bus, message, options, {{"session_handle", session_}});
    } else if (interface == kShortcuts && member == "BindShortcuts") {
      QList<Shortcut> asked;
      args.value(1).value<QDBusArgument>() >> asked;
      asked_.clear();
      bound_.clear();
      for (Shortcut& s : asked) {
        const QString trigger = s.properties.value("preferred_trigger").toString();
        const bool refused = refused_.contains(trigger);
        asked_ << s.id + "|" + trigger + "|" + s.properties.value("description").toString() + "|" +
                      (refused ? "refused" : "bound");
        if (refused) continue;
        s.properties = {{"description", s.properties.value("description")},
                        {"trigger_description", trigger}};
        bound_.push_back(s);
      }
      QVariantMap results;
      if (!bindWithoutList_) results["shortcuts"] = QVariant::fromValue(bound_);
      Answer(bus, message, qdbus_cast<QVariantMap>(args.value(3)), results);
    } else if (interface == kShortcuts && member == "ListShortcuts") {
      Answer(bus, message, qdbus_cast<QVariantMap>(args.value(1)),
             {{"shortcuts", QVariant::fromValue(bound_)}});
    } else if (interface == QLatin1String("org.freedesktop.portal.Session") && member == "Close") {
      bus.send(message.createReply());
    } else if (interface == kControl && member == "Refuse") {
      refused_ << args.value(0).toString();
      bus.send(message.createReply());
    } else if (interface == kControl && member == "Activate") {
      QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kShortcuts, "Activated");
      signal << QVariant::fromValue(QDBusObjectPath(session_)) << args.value(0).toString()
             << qulonglong(0) << QVariantMap();
      bus.send(signal);
      bus.send(message.createReply());
    } else if (interface == kControl && member == "Shortcuts") {
      bus.send(message.createReply(asked_.join('\n')));
    } else if (interface == kControl && member == "Quit") {
      bus.send(message.createReply());
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    } else {
      return false;
    }
    return true;
  }

 private:
  // The reply names the request object; its Response follows.
  void Answer(QDBusConnection& bus, const QDBusMessage& message, const QVariantMap& options,
              const QVariantMap& results) {
    const QString request = kPortalPath + "/request/" + SenderPart(message) + "/" +
                            options.value("handle_token").toString();
    bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage response =
        QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
    response << uint(0) << results;
    bus.send(response);
  }

  bool bindWithoutList_;
  QString session_;
  QStringList refused_;
  QStringList asked_;
  QList<Shortcut> bound_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qDBusRegisterMetaType<Shortcut>();
  qDBusRegisterMetaType<QList<Shortcut>>();
  QDBusConnection bus = QDBusConnection::sessionBus();
  FakePortal portal(app.arguments().contains("--bind-without-list"));
  if (!bus.registerVirtualObject(kPortalPath, &portal, QDBusConnection::SubPath) ||
      !bus.registerService("org.freedesktop.portal.Desktop")) {
    std::fprintf(stderr, "fake portal: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  return app.exec();
}
