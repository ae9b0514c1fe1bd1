// Finds the window's controls by name without regard to letter case, as the rows are addressed:
// feature name + suffix ("BrightnessTrackBar_Classic" and "BrightnessTrackbar_classic" name
// the same control).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <string_view>

namespace lumora::desktop {

class ControlIndex {
 public:
  // Indexes every named descendant of `root`; the first of two equal names wins.
  void Build(QObject* root);

  QObject* Find(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const {
    return qobject_cast<T*>(Find(name));
  }

 private:
  QHash<QString, QObject*> byLowerName_;
};

}  // namespace lumora::desktop
