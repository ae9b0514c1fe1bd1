/*
 * Builds the control page's HTML as one string from the web state, one reading of the camera and
 * the kept texts in the state's memos. BuildPage puts it together from top to bottom: head, form
 * with the camera chooser and control rows, then the footer with the help. The smaller builders
 * can also be called alone; those that need the camera have one form that reads it and one that
 * takes a finished snapshot. They refill lists, ranges and memos in ctx.State as they go and
 * nothing here locks it, so two calls on one context must not overlap.
 */
#include "web/page/control_page.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "model/exposure_time.h"
#include "model/feature_table.h"
#include "model/text.h"
#include "platform/system_names.h"
#include "profiles/store/profile_name_match.h"
#include "web/http/html_escape.h"
#include "web/page/vendor_fields.h"

using lumora::model::Feature;

namespace lumora::web {
namespace {

constexpr const char* kCrLf = "\r\n";

// Starts with a blank so that calls can be chained straight after a tag name or another attribute.
// Just the value is escaped; `name` goes out as it is and must be a plain attribute name.
std::string Attr(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + EscapeHtml(value) + "\"";
}

// Lines joined with CR LF, written into one string as they come.
class Lines {
 public:
  // The size is only a reservation that saves reallocations; longer text still fits.
  explicit Lines(size_t expectedSize) { text_.reserve(expectedSize); }
  void Add(std::string_view line) {
    // The break goes before a line, never after it, so the text ends without CR LF. Counting the
    // lines instead of testing text_ for emptiness keeps the break after an empty first line.
    if (count_++) text_ += kCrLf;
    text_ += line;
  }
  // Moves the text out and leaves the count as it was, so this is the last call on the object.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  size_t count_ = 0;
};

// Reserves the length of each line plus 2 for its CR LF, which is 2 more than needed because the
// last line gets none: "a" and "b" reserve 6 and give 4 characters.
std::string Join(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += kCrLf;
    out += lines[i];
  }
  return out;
}

// Gives the text the page is first shown with; once the slider is dragged, the script made in
// FeatureRow writes the box, so the two should use the same form.
std::string ValueText(int feature, int32_t value) {
  return feature == Feature::Exposure ? model::ExposureTimeText(value) : std::to_string(value);
}

// One row: label, slider, value box and, for an auto-capable feature, its AUTO button.
std::string FeatureRow(const camera::FeatureState& state, int feature) {
  const std::string name(model::FeatureName(feature));
  const int32_t min = state.Range.Min;
  const int32_t max = state.Range.Max;
  const int32_t step = state.Range.Delta;
  const int32_t value = state.Value;
  const bool autoOn = state.Auto;
  const bool autoCapable = state.AutoCapable;

  // The script in `follow` finds the value box by this id. For exposure it takes the slider's
  // value as a power of two: -3 gives x = 0.125 and the text "(1/8 s)", 1 gives "(2 s)".
  const std::string label = name + "Label";
  // While dragging, the value box follows the slider (exposure shown as a time).
  const std::string follow = feature == Feature::Exposure
                                 ? "var x=Math.pow(2,this.value);document.getElementById('" +
                                       label + "').value=x<1?'(1/'+(1/x)+' s)':'('+x+' s)'"
                                 : "document.getElementById('" + label + "').value=this.value";

  std::string row = "<tr><td class=\"name\">" + name + "</td>";
  // Attr escapes the script too; the browser decodes the attribute before running it. The slider
  // is disabled while AUTO is on, and since browsers do not post disabled fields, a post sent by
  // another control then carries no value for this feature.
  row += "<td class=\"slider\"><input type=\"range\" class=\"slidecontainer\"" + Attr("id", name) +
         Attr("name", name) + Attr("min", std::to_string(min)) + Attr("max", std::to_string(max)) +
         Attr("step", std::to_string(step)) + Attr("value", std::to_string(value)) +
         (autoOn ? " disabled" : "") + Attr("oninput", follow) +
         " onchange=\"this.form.submit()\"></td>";
  // For display only: the box is disabled, so the slider alone brings the feature's value into the
  // post.
  row += "<td class=\"value\"><input type=\"text\" class=\"no-outline value\"" + Attr("id", label) +
         Attr("name", label) + Attr("value", ValueText(feature, value)) + " disabled></td>";
  // The cell is written even without a button, so that each feature row has the four cells the
  // colspan="4" rows count on.
  row += "<td class=\"auto\">";
  if (autoCapable) {
    // A browser posts a submit button's name only when that button was pressed, so the name tells
    // which feature to toggle.
    row += "<input type=\"submit\" class=\"auto\"" + Attr("id", name + "ToggleButton") +
           Attr("name", name + "ToggleButton") +
           (autoOn ? " value=\"AUTO is on\" style=\"background:#FF6F6F\">"
                   : " value=\"AUTO is off\" style=\"background:#2783FF\">");
  }
  row += "</td></tr>";
  return row;
}

// The memo in Controls compares only the Hz, with 0 for an unsupported frequency. This text may
// therefore use nothing else from the snapshot, or a change would not show.
std::string FrequencyRow(const camera::CameraSnapshot& snapshot) {
  if (!snapshot[model::Feature::Frequency].Supported)
    return "<tr><td colspan=\"4\" class=\"name\">Camera is not configurable</td></tr>";
  const int32_t hz = snapshot.PowerLineHz();
  // From 50 to 60 in steps of 10 the slider has just two positions, the two mains frequencies.
  return "<tr><td class=\"name\">Frequency</td>"
         "<td class=\"slider\"><input type=\"range\" class=\"slidecontainer\" id=\"Frequency\" "
         "name=\"Frequency\" min=\"50\" max=\"60\" step=\"10\" value=\"" +
         std::to_string(hz) +
         "\" oninput=\"document.getElementById('FrequencyLabel').value=this.value+'Hz'\" "
         "onchange=\"this.form.submit()\"></td>"
         "<td class=\"value\"><input type=\"text\" class=\"no-outline value\" "
         "id=\"FrequencyLabel\" name=\"FrequencyLabel\" value=\"" +
         std::to_string(hz) + "Hz\" disabled></td><td class=\"auto\"></td></tr>";
}

// An element id for a field name: ids hold no blanks.
std::string IdOf(std::string name) {
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

// Reads the profile names and the active name, the same two inputs that ProfileChoice holds. A
// further input has to be added there too, or the memo would hand out old text.
std::string ProfileControls(const WebState& state) {
  std::vector<std::string> lines;
  lines.push_back("<hr>");
  lines.push_back("<label>Select Profile:  </label>");
  lines.push_back(
      "<select name=\"FileList\" id=\"FileList\" size=\"1\" onchange=\"this.form.submit()\">");
  // One entry only: a browser posts the last of several selected ones.
  const int selectedIndex =
      profiles::FindProfileName(state.ProfileList.Items, state.ActiveProfileName);
  for (size_t i = 0; i < state.ProfileList.Items.size(); ++i) {
    const std::string& profile = state.ProfileList.Items[i];
    // When the index matches no entry, no option is marked and the browser shows the first one as
    // chosen.
    const bool selected = static_cast<int>(i) == selectedIndex;
    lines.push_back("<option" + Attr("value", profile) + (selected ? " selected" : "") + ">" +
                    EscapeHtml(profile) + "</option>");
  }
  lines.push_back("</select>");
  lines.push_back("<label> or type to create a new one: </label>");
  lines.push_back(
      "<input type=\"text\" name=\"fname\" id=\"fname\" size=\"15\" maxlength=\"30\" value=\"\" "
      "style=\"color:white;background:#5B5B5B\">");
  lines.push_back(
      "<input type=\"submit\" name=\"NewProfile\" id=\"NewProfile\" "
      "value=\"New Profile\">");
  lines.push_back("<hr>");
  // In each pair the first text is the field name that the post carries, the second is what the
  // button shows and posts as its value. Changing the first changes what the server receives.
  const char* buttons[][2] = {{"Save", "Save profile"},
                              {"Load", "Load profile"},
                              {"Delete", "Delete profile"},
                              {"Set all AUTO off", "All AUTO off"},
                              {"Factory Defaults", "Factory Defaults"}};
  for (const auto& b : buttons) {
    // The name keeps its blanks and only the id loses them: "Set all AUTO off" gets the id
    // "Set_all_AUTO_off".
    lines.push_back(std::string("<input type=\"submit\" class=\"button\"") + Attr("name", b[0]) +
                    Attr("id", IdOf(b[0])) + Attr("value", b[1]) + ">");
  }
  return Join(lines);
}

// The two parameters are also the memo's key in HelpList, so the text must depend on nothing else
// that can change while the program runs.
std::string HelpText(const FeatureRanges& ranges, bool configurable);
// The help section, kept while the camera's ranges stay the same.
const std::string& HelpList(WebContext& ctx, const camera::CameraSnapshot& snapshot);

// The camera part, from the snapshot taken for this page; when reading the camera failed (an
// unplugged camera above all), what went wrong in place of the rows.
std::string Controls(WebContext& ctx, const camera::CameraSnapshot& snapshot) {
  // Returns before a memo is touched, so the kept rows can serve again when the next good reading
  // shows the same values. The error text is escaped for the page but logged as it is.
  if (!snapshot.Complete()) {
    ctx.Log.Logme("--> MakeValuesListNew: controls left out: " + snapshot.Error);
    return "<table class=\"rows\"><tr><td colspan=\"4\" class=\"name\">The camera could not be "
           "read: " +
           EscapeHtml(snapshot.Error) + "</td></tr></table>";
  }
  AnswerMemos& memos = ctx.State.Memos;
  Lines lines(16384);
  lines.Add("<table class=\"rows\">");
  // A camera without low-light compensation simply gets no button.
  if (snapshot.LowLightReadable) {
    // Only the value 1 counts as on; any other value shows the OFF button.
    const bool on = snapshot[model::Feature::LowLight].Value == 1;
    lines.Add(
        on ? "<tr><td colspan=\"4\"><input type=\"submit\" class=\"lowlight\" "
             "name=\"LowLightCompensation\" id=\"LowLightCompensation\" "
             "value=\"Low Light Compensation is ON\" style=\"background:#FF6F6F\"></td></tr>"
           : "<tr><td colspan=\"4\"><input type=\"submit\" class=\"lowlight\" "
             "name=\"LowLightCompensation\" id=\"LowLightCompensation\" "
             "value=\"Low Light Compensation is OFF\" style=\"background:#E0E0E0\"></td></tr>");
  }
  // Features are numbered from 1, so slot 0 of the memo array stays unused. Each row has its own
  // memo: when only one feature has changed, only its row is built again.
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    if (!snapshot[f].Supported) continue;
    lines.Add(memos.Rows[f].Get(snapshot[f], [&] { return FeatureRow(snapshot[f], f); }));
  }
  // The 0 stands for an unsupported frequency and is the memo's key for the "not configurable"
  // row, which is shown in place of the slider.
  const int32_t shownHz =
      snapshot[model::Feature::Frequency].Supported ? snapshot.PowerLineHz() : 0;
  lines.Add(memos.FrequencyRow.Get(shownHz, [&] { return FrequencyRow(snapshot); }));
  // The camera maker's controls, below the standard rows.
  const std::vector<vendor::VendorControlState> vendorStates =
      ctx.Cameras.ReadVendorControls(ctx.State.ActiveCam);
  // The vendor states are not part of the snapshot and are read for each page; only their text is
  // kept. The reference points into the memo and holds until its next Get.
  const std::string& vendorRows =
      memos.VendorRows.Get(vendorStates, [&] { return VendorRows(vendorStates); });
  // Adding an empty text would still write a CR LF and leave a blank line in the page.
  if (!vendorRows.empty()) lines.Add(vendorRows);
  lines.Add("</table>");
  if (snapshot.Configurable()) {
    // The names were refilled by MakeValuesListNew just before this call, so the comparison sees
    // the current profile list, not that of the last page.
    const ProfileChoice profiles{ctx.State.ProfileList.Items, ctx.State.ActiveProfileName};
    lines.Add(memos.ProfileControls.Get(profiles, [&] { return ProfileControls(ctx.State); }));
  }
  return lines.Take();
}

}  // namespace

// Leaves the body element open for PageEnd to close. The text is built on the first call and
// copied from then on, so nothing in it may depend on the request or the state.
std::string PageHead() {
  // The same on every page: a whole HTML5 document, so that browsers lay it out by the
  // standard, not in quirks mode.
  static const std::string head = Join({
      "<!DOCTYPE html>",
      "<html lang=\"en\">",
      "<head>",
      "<meta charset=\"utf-8\">",
      // A phone lays the page out at its own width instead of a zoomed-out desktop's.
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
      std::string("<title>") + kWebTitle + "</title>",
      "<style>input{border:none;background:#eee} .no-outline:focus{outline:none} "
      ".slidecontainer{width:100%}</style>",
      // The page was first laid out in quirks mode; these keep its look in standards mode.
      "<style>td input,td select{vertical-align:middle}@media (min-width:641px){td "
      "input[type=range],td.value "
      "input{position:relative;top:-1px}}input[type=text]{box-sizing:border-box}"
      "</style>",
      // Buttons grow with their text instead of cutting it; below 640 pixels each row wraps into
      // two lines and every control is at least 40 pixels high for a finger.
      "<style>"
      "body{min-width:600px}"
      "table.rows{width:100%;border:0}"
      "td.name{color:white;font-size:20px;width:200px;white-space:nowrap}td.slider{width:99%}"
      "td.value,td.auto{width:150px}input.value{width:140px}"
      "input[type=submit]{white-space:nowrap;padding:0 8px}"
      "input.auto{min-width:100px;height:20px;border-radius:5%}"
      "input.lowlight{min-width:185px;height:22px;border-radius:4%}"
      "input.button{min-width:100px;height:40px;border-radius:3%;margin:0 4px 6px 0}"
      "select{max-width:100%}"
      "p.warning{background:#7A2E2E;color:#FFFFFF;padding:6px 10px;border-radius:4px}"
      "@media (max-width:640px){"
      "body{min-width:0}"
      "table.rows,table.rows tbody{display:block}"
      "table.rows tr{display:flex;flex-wrap:wrap;align-items:center;margin-bottom:10px}"
      "table.rows td{display:block;width:auto}"
      // Shown as name and value, then slider and AUTO; the form keeps its order.
      "td.name{order:1;flex:1 0 calc(100% - 8em)}td.value{order:2;flex:0 0 7em}"
      "td.slider{order:3;flex:1 1 60%}td.auto{order:4}"
      "input.value{width:7em}"
      "input[type=range]{height:40px}"
      "input[type=submit],input[type=text],select{min-height:44px;font-size:16px}"
      "input.auto,input.lowlight{height:auto}"
      "}"
      "</style>",
      "<style>"
      "input[type=range]{-webkit-appearance:none;appearance:none;background:transparent;"
      "cursor:pointer}"
      "input[type=range]::-webkit-slider-runnable-track{background:white;height:0.2rem;"
      "border-radius:0.5rem}"
      "input[type=range]::-moz-range-track{background:white;height:0.2rem;border-radius:0.5rem}"
      "input[type=range]::-webkit-slider-thumb{-webkit-appearance:none;appearance:none;"
      "border-radius:50%;background:#0060DF;border:2px solid #CCCCCC;height:1.3rem;width:1.3rem;"
      "margin-top:-8px}"
      "input[type=range]::-moz-range-thumb{border-radius:50%;background:#0060DF;"
      "border:2px solid #CCCCCC;height:1rem;width:1rem}"
      "</style>",
      "</head>",
      "<body style=\"background-color:#343434;color:#F8F8F8;"
      "font-family:Tahoma, Geneva, sans-serif\">",
      std::string("<div style=\"font-size:32px\">") + kWebTitle + "</div>",
  });
  return head;
}

// The form stays open until BuildPage closes it after the controls. The fields in between share
// this one form, so a change to any of them posts all the enabled ones together.
std::string FormStart() {
  return "<hr>\r\n<form id=\"form1\" action=\"/\" method=\"POST\">";
}

std::string PageEnd() {
  return "</body>\r\n</html>";
}

// The camera count and the labels in the state are refreshed on each call, even when the chooser's
// text then comes from the memo. `selectionChanged` may be null; otherwise it receives what Select
// reports.
std::string MakeCamList(WebContext& ctx, bool* selectionChanged) {
  WebState& state = ctx.State;
  state.CameraCount = ctx.Cameras.GetCameraCount();
  state.CameraList.Items.clear();
  for (int i = 0; i < state.CameraCount; ++i) {
    // Twins carry their position, so that the post names the one that was chosen.
    state.CameraList.Items.push_back(ctx.Cameras.GetCameraLabel(i));
  }
  // Without an active camera the list selects entry 0, but ActiveCam itself stays negative.
  const bool changed = state.CameraList.Select(state.ActiveCam >= 0 ? state.ActiveCam : 0);
  if (selectionChanged) *selectionChanged = changed;

  // Holds ActiveCam as it is, not the list's selection: -1 and 0 both select entry 0 but need
  // different texts, since only -1 gets the blank entry.
  const CameraChoice choice{state.CameraList.Items, state.ActiveCam};
  return state.Memos.CameraList.Get(choice, [&] {
    std::vector<std::string> lines;
    lines.push_back(
        "<select name=\"SetCamera\" id=\"SetCamera\" size=\"1\" style=\"font-size:16px\" "
        "onchange=\"this.form.submit()\">");
    // Without an active camera a browser would show the first camera as chosen, and choosing it
    // would change nothing; a blank entry lets any camera be chosen.
    const int count = static_cast<int>(choice.Labels.size());
    // An index past the end counts as no active camera as well: with two cameras 0 and 1 are
    // valid, and an ActiveCam of 2 gets the blank entry.
    if (choice.ActiveCam < 0 || choice.ActiveCam >= count)
      lines.push_back("<option value=\"\" disabled selected>Choose a camera</option>");
    for (int i = 0; i < count; ++i) {
      const std::string& label = choice.Labels[i];
      // The post carries the label, not the index, so the receiver has to find the camera by its
      // label.
      lines.push_back("<option" + Attr("value", label) +
                      (i == choice.ActiveCam ? " selected" : "") + ">" + EscapeHtml(label) +
                      "</option>");
    }
    lines.push_back("</select>");
    return Join(lines);
  });
}

// Takes a camera reading of its own; a caller that builds several parts should read once and pass
// the snapshot, so that the parts agree.
ValuesList MakeValuesListNew(WebContext& ctx, const std::string& Sender) {
  return MakeValuesListNew(ctx, Sender, ctx.Cameras.ReadSnapshot(ctx.State.ActiveCam));
}

// The order matters: the profile names are read first, then the active one is selected among them,
// and only then does Controls write the list into the page. `Sender` is used for the log alone.
ValuesList MakeValuesListNew(WebContext& ctx, const std::string& Sender,
                             const camera::CameraSnapshot& snapshot) {
  ctx.Log.Logme("--> MakeValuesListNew called by " + Sender);
  WebState& state = ctx.State;
  ValuesList result;
  result.SupportedCount = snapshot.SupportedCount();
  // For a camera that is not configurable the names are not read and the old ones stay in the
  // state; Controls leaves the profile part out under the same condition.
  if (snapshot.Configurable()) {
    try {
      state.ProfileList.Items = ctx.Profiles.ProfileNames(state.ActiveCam);
    } catch (const std::exception& e) {
      // A profile folder that cannot be read costs only the list, not the page. The assignment did
      // not happen, so the names of the last good reading are still there and have to be cleared.
      ctx.Log.Logme(std::string("--> MakeValuesListNew: profiles: ") + e.what());
      state.ProfileList.Items.clear();
    }
  }
  state.ProfileList.SelectName(state.ActiveProfileName);
  result.Html = Controls(ctx, snapshot);
  return result;
}

std::string MakeHelpList(WebContext& ctx) {
  return MakeHelpList(ctx, ctx.Cameras.ReadSnapshot(ctx.State.ActiveCam));
}

std::string MakeHelpList(WebContext& ctx, const camera::CameraSnapshot& snapshot) {
  return HelpList(ctx, snapshot);
}

namespace {

// Does two things: it writes the ranges as text into ctx.State.Features on each call, and it
// returns the help text, rebuilt only when a range or `configurable` changed. The reference points
// into the memo, so use or copy it before the next call.
const std::string& HelpList(WebContext& ctx, const camera::CameraSnapshot& snapshot) {
  const bool configurable = snapshot.Configurable();
  FeatureRanges ranges;
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    const camera::FeatureState& feature = snapshot[f];
    // A feature the driver could not describe gets no help line.
    if (!feature.Supported || feature.Range.Min > feature.Range.Max) continue;
    // The slots of skipped features keep their default of false and an empty range, so they
    // compare equal from one page to the next and cause no rebuild.
    ranges.Ranges[f] = {true, feature.Range};
    model::TCamfunction& row = ctx.State.Features[f];
    row.CamfunctionMin = std::to_string(feature.Range.Min);
    row.CamfunctionMax = std::to_string(feature.Range.Max);
    row.CamfunctionInterval = std::to_string(feature.Range.Delta);
  }
  return ctx.State.Memos.HelpList.Get({ranges, configurable},
                                      [&] { return HelpText(ranges, configurable); });
}

// Joins its lines with <br> and takes them as finished HTML, so text with special characters must
// be escaped before it is added.
std::string HelpText(const FeatureRanges& ranges, bool configurable) {
  std::vector<std::string> lines;
  static const std::string hint =
      "<hr>" + EscapeHtml(
                   " Hint: Some driver implementations are a disgrace to our guild. Written rather "
                   "carelessly some of them would still set camera values automatically "
                   "although you have set all AUTO off. Also, sometimes when such a driver is "
                   "queried as to whether a certain function is auto-capable it shall confirm, "
                   "only to produce an error when "
                   "then commanding the driver to actually turn AUTO on or off.  Lumora handles "
                   "such errors but other than "
                   "that there is not much it can do about it. My general experience is that it "
                   "helps to get rid of any extra camera software and only work with " +
                   std::string(platform::kSystemDriversPhrase) + ".");
  lines.push_back(hint);
  lines.push_back("");
  lines.push_back("Available Commands (use upper or lowercase letter or any mixture of them):");
  lines.push_back("/set?camera=0 alias /set?cam=0");
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    const auto& [shown, range] = ranges.Ranges[f];
    if (!shown) continue;
    const std::string min = std::to_string(range.Min);
    const std::string max = std::to_string(range.Max);
    const std::string step = std::to_string(range.Delta);
    // The example value is the maximum, which is within the range: 0 to 255 in steps of 5 gives
    // "=255" and "(allowed values between 0 and 255, interval is 5)".
    lines.push_back("/set?" + std::string(model::FeatureName(f)) + "=" + max + " alias /set?" +
                    std::string(model::FeatureAlias(f)) + "=" + max + " (allowed values between " +
                    min + " and " + max + ", interval is " + step + ")");
  }
  // A camera that is not configurable gets only the hint, the camera command and the features that
  // have a range.
  if (configurable) {
    const char* groups[] = {
        "",
        "/set?LowLightCompensation= alias /set?ll=",
        "/set?profile= alias /set?pr=",
        "",
        "To toggle Low Light Compensation on and off: /set?LowLightCompensation=on /set?ll=on "
        "(only ON and OFF are supported) ",
        "",
        "To toggle auto on and off: /set?focus=autoon /set?focus=autooff (any AUTO capable value "
        "can be toggled) ",
        "/set?frequency=60 alias /set?fr=60",
        "(allowed values are only 50 or 60) ",
        "",
        "Vendor controls (the camera maker's own, where this camera has them): "
        "/set?vendor.<name>=<value>",
        "",
        "Make sure you use a valid interval - e.g. /set?focus=4 has no effect if the interval is "
        "5 (that means valid settings are 0,5,10,15, etc.)",
        "",
        "To increase or decrease use /inc or /dec commands:",
        "/inc?brightness alias /inc?bn",
        "/dec?contrast alias /dec?ct",
        "inc and dec will use a valid interval automatically ",
        "",
        " You can concatenate /set parameters as follows: "
        "/set?camera=1,brightness=200,exposure=5,contrast=128",
        "or concatenate with aliases of course, like this: /set?cam=1,bn=200,ex=5,ct=128",
        "",
        " \"0\" or \"255\" are just examples - set the value you want!",
        " If the value you specify is not within camera ranges no change will take place",
        " e.g. frequency will only accept 50 or 60, brightness will be allowed between 0 and 255. "
        "There can be NO spaces anywhere in the string",
        "",
        " To learn about command line automation press F1 in the app or start the program as "
        "follows: lumora -help",
    };
    // The same text on every page: escaped once.
    static const std::vector<std::string> escaped = [&] {
      std::vector<std::string> out;
      // Without escaping, the browser would take <name> and <value> in the vendor line for tags
      // and not show them. Empty entries stay empty and become blank lines through the <br> below.
      for (const char* line : groups) out.push_back(EscapeHtml(line));
      return out;
    }();
    lines.insert(lines.end(), escaped.begin(), escaped.end());
  }

  // Blocks, not spans: the section holds rules.
  std::string html = configurable ? "<div style=\"font-size:10px;color:#fdfdfd\">"
                                  : "<div style=\"font-size:10px\">";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) html += "<br>";
    html += lines[i];
  }
  html += "</div>";
  return html;
}

}  // namespace

// Reads the camera for itself, like the short forms of MakeValuesListNew and MakeHelpList.
std::string MakeFooterstring(WebContext& ctx, const std::string& host,
                             const std::string& userAgent) {
  return MakeFooterstring(ctx, host, userAgent, ctx.Cameras.ReadSnapshot(ctx.State.ActiveCam));
}

namespace {

// Writes into the caller's Lines, so that BuildPage needs no separate footer string and
// MakeFooterstring gives the same text.
void AddFooter(Lines& lines, WebContext& ctx, const std::string& host, const std::string& userAgent,
               const camera::CameraSnapshot& snapshot) {
  const std::string& help = HelpList(ctx, snapshot);
  std::string helpLine;
  // The 64 leaves room for the two tags around the help, 53 characters together, so the string is
  // allocated once.
  helpLine.reserve(help.size() + 64);
  helpLine += "<div style=\"font-size:10px;font-family:Tahoma\">";
  helpLine += help;
  helpLine += "</div>";
  lines.Add(helpLine);
  lines.Add("<hr>");
  // In a block of the same small size, so that the lines are as high as the text.
  lines.Add("<div style=\"font-size:10px;font-family:Tahoma\">");
  // The host and the user agent are handed in as plain text and may hold characters that HTML
  // reads as markup, so both are escaped.
  lines.Add("<span style=\"font-size:10px;font-family:Tahoma;color:#FDFDFD\">Host: " +
            EscapeHtml(host) + "</span>");
  lines.Add("<br>");
  lines.Add("<span style=\"font-size:10px;font-family:Tahoma\">UserAgent: " +
            EscapeHtml(userAgent) + "</span>");
  lines.Add("</div>");
}

}  // namespace

std::string MakeFooterstring(WebContext& ctx, const std::string& host, const std::string& userAgent,
                             const camera::CameraSnapshot& snapshot) {
  Lines lines(8192);
  AddFooter(lines, ctx, host, userAgent, snapshot);
  return lines.Take();
}

// The order of the calls is the order on the page. An empty Warning or `pageToken` leaves its
// element out altogether.
std::string BuildPage(WebContext& ctx, const std::string& host, const std::string& userAgent,
                      const std::string& pageToken) {
  Lines lines(32768);
  lines.Add(PageHead());
  if (!ctx.State.Warning.empty())
    lines.Add("<p class=\"warning\">" + EscapeHtml(ctx.State.Warning) + "</p>");
  lines.Add(FormStart());
  // The form's first field, so that the post carries it before anything runs.
  if (!pageToken.empty())
    lines.Add("<input type=\"hidden\" name=\"token\"" + Attr("value", pageToken) + ">");
  // Runs before the camera is read and leaves ActiveCam alone, so the chooser and the rows below
  // it speak of the same camera.
  lines.Add(MakeCamList(ctx));
  // One reading of the camera, after the request's commands, serves the whole page.
  const camera::CameraSnapshot snapshot = ctx.Cameras.ReadSnapshot(ctx.State.ActiveCam);
  const ValuesList values = MakeValuesListNew(ctx, "BuildPage", snapshot);
  lines.Add(values.Html);
  lines.Add("</form>");
  // With no supported feature the page ends after the form, without the last message, the help and
  // the client lines.
  if (values.SupportedCount > 0) {
    if (!ctx.Log.LastMessage().empty()) lines.Add("<hr>" + EscapeHtml(ctx.Log.LastMessage()));
    AddFooter(lines, ctx, host, userAgent, snapshot);
  }
  lines.Add(PageEnd());
  std::string page = lines.Take();
  // Lines puts no break after its last line, so the closing CR LF is added here.
  page += kCrLf;
  return page;
}

}  // namespace lumora::web
