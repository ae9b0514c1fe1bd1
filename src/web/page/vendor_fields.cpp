/*
 * Shows vendor controls as table rows and as JSON, and applies the values sent back for them. A
 * row's field is named with the prefix and the control's key; IsVendorName and VendorKey take that
 * name apart when it returns in a pair. VendorFields writes through the camera routines, and in
 * changes-only mode first compares a field with one reading kept for the whole object.
 */
#include "web/page/vendor_fields.h"

#include "camera/vendor/vendor_value_text.h"
#include "model/case_folding.h"
#include "model/text.h"
#include "web/http/html_escape.h"

namespace lumora::web {
namespace {

using vendor::ValueType;
using vendor::VendorControlState;

// The leading space lets calls be strung together inside a tag. Only the value is escaped, so
// `name` must be a fixed word.
std::string Attr(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + EscapeHtml(value) + "\"";
}

bool IsInteger(const VendorControlState& s) {
  return s.Type == ValueType::Unsigned || s.Type == ValueType::Signed;
}

// The value column: what is shown, and whether it came from the camera.
std::string Note(const VendorControlState& s) {
  // An error outranks the other notes, even when an older value is known.
  if (!s.Error.empty()) return "not readable now";
  if (!s.ReadBack && s.Type != ValueType::Button)
    return s.Known ? "as Lumora set it" : "cannot be read";
  // A list already shows its choice and a button has no value, so only a known integer gets text.
  return IsInteger(s) && s.Known ? std::to_string(s.Value) : "";
}

std::string Control(const VendorControlState& s) {
  const std::string name = std::string(kVendorPrefix) + s.Key;
  // Browsers leave disabled fields out of a form post, so a control that cannot be written is not
  // sent back.
  const std::string disabled = s.Writable ? "" : " disabled";
  if (IsInteger(s)) {
    // Dragging only copies the position into the text field that VendorRows names with ".value" at
    // the end; the form is sent once the slider is let go.
    return "<input type=\"range\" class=\"slidecontainer\"" + Attr("id", name) +
           Attr("name", name) + Attr("min", std::to_string(s.Min)) +
           Attr("max", std::to_string(s.Max)) + Attr("step", std::to_string(s.Step)) +
           Attr("value", std::to_string(s.Value)) + disabled +
           Attr("oninput", "document.getElementById('" + name + ".value').value=this.value") +
           " onchange=\"this.form.submit()\">";
  }
  if (s.Type == ValueType::Button) {
    std::string buttons;
    // The buttons share one name and the browser sends just the pressed one. Its value is the
    // label, not the key, because a submit button shows its value as its caption.
    for (const auto& [key, label] : s.Choices)
      buttons += "<input type=\"submit\" class=\"button\"" + Attr("name", name) +
                 Attr("value", label) + disabled + ">";
    return buttons;
  }
  std::string select = "<select" + Attr("name", name) + Attr("id", name) + disabled +
                       " style=\"font-size:16px\" onchange=\"this.form.submit()\">";
  // Nothing known: no entry is shown as chosen, and choosing any one sends it.
  const bool known = s.Known && s.Value >= 0;
  // Without this entry the browser would show the first choice as selected, and picking that one
  // would raise no change event.
  if (!known) select += "<option value=\"\" disabled selected>choose</option>";
  for (size_t i = 0; i < s.Choices.size(); ++i) {
    const auto& [key, label] = s.Choices[i];
    // Value is a position in Choices: 2 marks the third entry.
    select += "<option" + Attr("value", key) +
              (known && static_cast<int64_t>(i) == s.Value ? " selected" : "") + ">" +
              EscapeHtml(label) + "</option>";
  }
  return select + "</select>";
}

}  // namespace

bool IsVendorName(std::string_view name) {
  // The name must be longer than the prefix, so "vendor." alone is refused and an accepted name
  // has a key of at least one character.
  return name.size() > kVendorPrefix.size() &&
         model::EqualsIgnoreCase(name.substr(0, kVendorPrefix.size()), kVendorPrefix);
}

std::string VendorKey(std::string_view name) {
  // Call this only for names IsVendorName accepts: substr throws when the name is shorter than the
  // prefix.
  return model::FoldCase(name.substr(kVendorPrefix.size()));
}

std::string VendorRows(const std::vector<VendorControlState>& states) {
  if (states.empty()) return {};
  std::string rows =
      "<tr><td colspan=\"4\" style=\"font-size:14px;color:#BBBBBB;padding-top:10px\">"
      "Vendor controls</td></tr>";
  for (const VendorControlState& s : states) {
    const std::string name = std::string(kVendorPrefix) + s.Key;
    // The empty last cell keeps the row at the four columns the heading spans.
    rows += "\r\n<tr><td class=\"name\"" +
            (s.Help.empty() ? std::string() : Attr("title", s.Help)) + ">" + EscapeHtml(s.Name) +
            "</td><td class=\"slider\">" + Control(s) +
            "</td><td class=\"value\"><input type=\"text\" class=\"no-outline value\"" +
            Attr("id", name + ".value") + Attr("value", Note(s)) +
            " disabled></td><td class=\"auto\"></td></tr>";
  }
  return rows;
}

nlohmann::json VendorControlsJson(const std::vector<VendorControlState>& states) {
  nlohmann::json list = nlohmann::json::array();
  for (const VendorControlState& s : states) {
    nlohmann::json item = {{"key", s.Key},
                           {"name", s.Name},
                           {"type", vendor::ValueTypeName(s.Type)},
                           {"writable", s.Writable},
                           {"readBack", s.ReadBack}};
    if (!s.Help.empty()) item["help"] = s.Help;
    if (s.Type != ValueType::Button) {
      const std::string text = s.ValueText();
      // A known integer stays a JSON number; other values go out as text, or as null when there is
      // none.
      if (IsInteger(s) && s.Known)
        item["value"] = s.Value;
      else
        item["value"] = text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
    }
    if (IsInteger(s) && s.HasRange) {
      item["min"] = s.Min;
      item["max"] = s.Max;
      item["step"] = s.Step;
    }
    if (s.HasDefault) {
      // For a control with choices the default is a position, given out as that choice's key. With
      // three choices 0 to 2 pass; another position leaves "default" out.
      if (IsInteger(s))
        item["default"] = s.Default;
      else if (s.Default >= 0 && s.Default < static_cast<int64_t>(s.Choices.size()))
        item["default"] = s.Choices[static_cast<size_t>(s.Default)].first;
    }
    if (!s.Choices.empty()) {
      item["choices"] = nlohmann::json::array();
      for (const auto& [key, label] : s.Choices)
        item["choices"].push_back({{"key", key}, {"label", label}});
    }
    if (!s.Error.empty()) item["error"] = s.Error;
    list.push_back(std::move(item));
  }
  return list;
}

camera::VendorWrite VendorFields::Apply(const std::string& key, const std::string& text) {
  const int cam = ctx_.State.ActiveCam;
  if (onlyChanges_) {
    // The flag, not an empty list, marks the reading as done, so a camera without vendor controls
    // is not asked again for each field.
    if (!read_) {
      states_ = ctx_.Cameras.ReadVendorControls(cam);
      read_ = true;
    }
    for (const VendorControlState& s : states_) {
      // A button press has no old value to match, and an unknown value cannot be compared, so both
      // go on to the write.
      if (s.Key != key || s.Type == ValueType::Button || !s.Known) continue;
      std::string why;
      // The parsed value is compared, not the text. On a match the camera gets no write and the
      // last message stays.
      if (vendor::ParseVendorValue(s, text, why) == s.Value) return {};  // as it is
    }
  }
  camera::VendorWrite write = ctx_.Cameras.SetVendorControl(cam, key, text);
  // A refusal is told in both modes. Success is told only in changes-only mode, as states_, which
  // supplies the control's name, is filled only there.
  if (!write.Ok()) {
    ctx_.Log.SetLastmessage(write.message);
  } else if (onlyChanges_) {
    for (const VendorControlState& s : states_)
      if (s.Key == key)
        ctx_.Log.SetLastmessage(s.Type == ValueType::Button ? s.Name + ": done"
                                                            : s.Name + " set to " + text);
  }
  return write;
}

}  // namespace lumora::web
