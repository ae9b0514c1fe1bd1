#include "desktop/window/control_index.h"

namespace lumora::desktop {

void ControlIndex::Build(QObject* root) {
  byLowerName_.clear();
  const auto children = root->findChildren<QObject*>();
  for (QObject* o : children) {
    const QString name = o->objectName();
    if (name.isEmpty()) continue;
    const QString key = name.toLower();
    if (!byLowerName_.contains(key)) byLowerName_.insert(key, o);
  }
}

QObject* ControlIndex::Find(std::string_view name) const {
  const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower();
  return byLowerName_.value(key, nullptr);
}

}  // namespace lumora::desktop
