/*
 * Carries vendor controls between a camera and their own section of a profile. For saving,
 * VendorProfileValues collects the values and WriteVendorSection stores them in the document. For
 * loading, ApplyVendorSection sorts the section's entries into those the camera offers and those
 * it lacks, lets WriteOrder arrange the former by their dependencies, and writes the ones that
 * differ. Refusals do not stop it; they are gathered in the returned VendorApplication.
 */
#include "profiles/store/vendor_profile.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "model/case_folding.h"

namespace lumora::profiles {
namespace {

using vendor::VendorControlState;

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// The order in which the wanted controls are written (see ApplyVendorSection).
std::vector<std::string> WriteOrder(
    const std::vector<std::pair<std::string, std::string>>& wanted,
    const std::map<std::string, const VendorControlState*>& offered) {
  std::map<std::string, std::string> value;
  for (const auto& [key, text] : wanted) value[key] = model::FoldCase(text);
  // first[b] holds the keys written before b.
  std::map<std::string, std::vector<std::string>> first;
  for (const auto& [key, text] : wanted) {
    const VendorControlState& s = *offered.at(key);
    for (const std::string& earlier : s.After)
      if (value.count(earlier)) first[key].push_back(earlier);
    // Say b requires a to be "on". If the profile sets a to "on", a goes into first[b] and the
    // order is a, b. If it sets a to "off", b goes into first[a] and is written before a changes.
    if (s.Requires && value.count(s.Requires->Key)) {
      if (value[s.Requires->Key] == s.Requires->Value)
        first[key].push_back(s.Requires->Key);  // the other gets the needed choice first
      else
        first[s.Requires->Key].push_back(key);  // written while the other still can be switched
    }
  }
  std::vector<std::string> order;
  std::set<std::string> done, visiting;
  std::function<void(const std::string&)> visit = [&](const std::string& key) {
    if (done.count(key) || visiting.count(key)) return;  // a cycle keeps the file's order
    visiting.insert(key);
    // The nested visit may insert into first through operator[]; std::map keeps references to its
    // elements valid, so this loop can go on.
    for (const std::string& earlier : first[key]) visit(earlier);
    visiting.erase(key);
    done.insert(key);
    order.push_back(key);
  };
  for (const auto& [key, text] : wanted) visit(key);
  return order;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> VendorProfileValues(camera::CameraControl& cameras,
                                                                     int cam) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const VendorControlState& s : cameras.ReadVendorControls(cam)) {
    if (s.Type == vendor::ValueType::Button) continue;
    const std::string text = s.ValueText();
    if (!text.empty()) values.emplace_back(s.Key, text);
  }
  return values;
}

void WriteVendorSection(IniDocument& doc,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  // Sets only the given keys and removes none, so an entry for a control that has no value now
  // stays in the section.
  for (const auto& [key, text] : values) doc.WriteString(kVendorSection, key, text);
}

VendorApplication ApplyVendorSection(camera::CameraControl& cameras, int cam,
                                     const IniDocument& profile) {
  VendorApplication result;
  std::vector<std::pair<std::string, std::string>> given;
  for (const std::string& key : profile.KeyNames(kVendorSection)) {
    const std::optional<std::string> text = profile.Find(kVendorSection, key);
    if (text && !text->empty()) given.emplace_back(model::FoldCase(key), *text);
  }
  // Returns before the camera is asked for its controls, so a profile without usable entries
  // causes no camera access.
  if (given.empty()) return result;

  const std::vector<VendorControlState> states = cameras.ReadVendorControls(cam);
  std::map<std::string, const VendorControlState*> offered;
  // The map points into states, which must stay alive and unchanged for as long as offered is
  // used.
  for (const VendorControlState& s : states) offered[s.Key] = &s;
  std::vector<std::pair<std::string, std::string>> wanted;
  std::vector<std::string> missing;
  for (const auto& [key, text] : given) {
    auto it = offered.find(key);
    if (it == offered.end() || it->second->Type == vendor::ValueType::Button)
      missing.push_back(key);
    else
      wanted.emplace_back(key, text);
  }
  if (!missing.empty())
    result.lines.push_back((states.empty()
                                ? "This camera has no vendor controls; left out: "
                                : "Vendor controls this camera does not have, left out: ") +
                           Joined(missing));

  std::map<std::string, std::string> text(wanted.begin(), wanted.end());
  for (const std::string& key : WriteOrder(wanted, offered)) {
    const VendorControlState& s = *offered.at(key);
    // Compares with the state read before the first write. A control whose value is not known is
    // written in any case.
    if (s.Known && model::FoldCase(s.ValueText()) == model::FoldCase(text[key])) continue;
    const camera::VendorWrite write = cameras.SetVendorControl(cam, key, text[key]);
    if (write.Ok()) {
      ++result.written;
      continue;
    }
    result.lines.push_back(write.message);
    // The first failed write becomes the error, and the loop still tries the remaining controls.
    // Other refusals appear only in the lines.
    if (write.outcome == camera::VendorWrite::Outcome::Failed && result.error.empty())
      result.error = write.message;
  }
  return result;
}

}  // namespace lumora::profiles
