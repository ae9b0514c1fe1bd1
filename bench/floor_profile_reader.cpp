// The floor of bench/file_apply.sh: the least a Qt program does to apply a profile from the
// command line, started as the programs are ("-file:PROFILE -silent"): QCoreApplication, the
// profile's keys read, no camera. Ends with 0 when the profile had keys, else 16.
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qsizetype keys = 0;
  for (const QString& arg : QCoreApplication::arguments()) {
    if (!arg.startsWith(QLatin1String("-file:"))) continue;
    QSettings profile(arg.mid(6), QSettings::IniFormat);
    profile.beginGroup(QStringLiteral("Camera Settings"));
    for (const QString& key : profile.childKeys())
      if (!profile.value(key).toString().isEmpty()) ++keys;
  }
  return keys > 0 ? 0 : 16;
}
