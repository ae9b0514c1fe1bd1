// The control page as a browser gets it: rows from the live camera, special rows, the parts
// left out for cameras that cannot be configured, and markup from names and headers escaped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "profiles/files/safe_file_name.h"
#include "web/page/control_page.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Fetches pages over HTTP from a server started by the harness on simulated cameras, and searches
// the returned HTML for exact pieces of markup. Camera data, settings and extra keys are filled in
// before the server starts; later changes go through requests, edits of the simulation or files in
// the data folder, and the next page must show them. Because the checks compare literal text, a
// change to attribute order or spacing in the page breaks them even if a browser would show the
// same. The last group sends raw requests instead and has the external program tidy judge each
// complete document.
bool Has(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

TEST(ControlPage, RowsComeFromTheLiveCamera) {
  WebHarness web;
  web.Start();
  // Puts the camera into a known state first: focus on auto, exposure -5 and low light
  // compensation on. The page fetched afterwards has to reflect all three.
  web.Get("/set?fo=autoon,ex=-5,ll=on");
  const std::string page = web.Get("/");
  // rfind with position 0 can match only at the very start, so this is a "begins with" test.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>", 0), 0u);
  EXPECT_TRUE(Has(page, "\r\n"));
  EXPECT_TRUE(Has(page, "<form id=\"form1\" action=\"/\" method=\"POST\">"));
  EXPECT_TRUE(Has(page, "<option value=\"Cam A\" selected>Cam A</option>"));
  EXPECT_TRUE(Has(page,
                  "id=\"Brightness\" name=\"Brightness\" min=\"0\" max=\"255\" step=\"1\" "
                  "value=\"128\" oninput"));
  // Auto mode: slider disabled (not posted), button "AUTO is on" in red.
  EXPECT_TRUE(Has(page,
                  "id=\"Focus\" name=\"Focus\" min=\"0\" max=\"255\" step=\"5\" value=\"0\" "
                  "disabled"));
  EXPECT_TRUE(
      Has(page, "name=\"FocusToggleButton\" value=\"AUTO is on\" style=\"background:#FF6F6F"));
  // Contrast has no auto mode on this camera, so its row must come without the button.
  EXPECT_TRUE(Has(page, "name=\"ContrastToggleButton\"") == false);
  // Exposure is a power of two in seconds: -5 gives 2^-5, which is 1/32 s.
  EXPECT_TRUE(Has(page, "id=\"ExposureLabel\" name=\"ExposureLabel\" value=\"(1/32 s)\" disabled"));
  EXPECT_TRUE(Has(page,
                  "name=\"ExposureToggleButton\" value=\"AUTO is off\" "
                  "style=\"background:#2783FF"));
  EXPECT_TRUE(Has(page, "value=\"Low Light Compensation is ON\" style=\"background:#FF6F6F"));
  // Range 50 to 60 in steps of 10 leaves the slider just two positions, 50 and 60 Hz.
  EXPECT_TRUE(Has(page,
                  "id=\"Frequency\" name=\"Frequency\" min=\"50\" max=\"60\" step=\"10\" "
                  "value=\"50\""));
  EXPECT_TRUE(Has(page, "value=\"50Hz\" disabled"));
  EXPECT_FALSE(Has(page, "Camera is not configurable"));
  for (const char* name : {"FileList", "fname", "NewProfile", "Save", "Load", "Delete",
                           "Set all AUTO off", "Factory Defaults"})
    EXPECT_TRUE(Has(page, std::string("name=\"") + name + "\"")) << name;
  // Ids hold no blanks; the names the form posts keep theirs.
  EXPECT_TRUE(Has(page, "name=\"Set all AUTO off\" id=\"Set_all_AUTO_off\""));
  EXPECT_TRUE(Has(page, "name=\"Factory Defaults\" id=\"Factory_Defaults\""));
  EXPECT_TRUE(Has(page,
                  "/set?Focus=255 alias /set?fo=255 (allowed values between 0 and 255, "
                  "interval is 5)"));
  EXPECT_TRUE(Has(page, "Host: 127.0.0.1:" + std::to_string(web.Port())));
  // Looks at the program's own state through the harness: entry 6 carries the same step 5 and
  // maximum 255 as the Focus slider above, kept as text.
  web.OnUi([](web::WebApp& app, RecordingView&) {
    EXPECT_EQ(app.State().Features[6].CamfunctionInterval, "5");
    EXPECT_EQ(app.State().Features[6].CamfunctionMax, "255");
  });
}

TEST(ControlPage, CameraWithoutPowerLineFrequencyShowsNotConfigurableInItsPlace) {
  json cams = WebTestCameras();
  // A reference into `cams`, so the edits below change the document itself. They have to come
  // before the harness is built from it.
  json& a = cams["cameras"][0];
  // Replaces the whole group, so every other control in it is gone, the power line frequency
  // included. Removing cameraControl below takes away the exposure row.
  a["videoProcAmp"] = {{"Brightness", SimControl(0, 255, 128)},
                       {"Contrast", SimControl(0, 255, 32)}};
  a.erase("cameraControl");
  WebHarness web(cams);
  web.Start();
  const std::string page = web.Get("/");
  EXPECT_TRUE(Has(page, "id=\"Brightness\""));
  EXPECT_TRUE(Has(page, "id=\"Contrast\""));
  EXPECT_FALSE(Has(page, "id=\"Exposure\""));
  EXPECT_FALSE(Has(page, "id=\"Frequency\""));
  EXPECT_FALSE(Has(page, "name=\"LowLightCompensation\""));
  EXPECT_TRUE(Has(page, "Camera is not configurable"));
  // The message stands only in place of the frequency row; profiles and footer are still offered.
  EXPECT_TRUE(Has(page, "name=\"FileList\""));
  EXPECT_TRUE(Has(page, "UserAgent: "));
}

TEST(ControlPage, NoActiveCameraLeavesOutRowsProfilesMessageAndFooter) {
  WebHarness web;
  // -1 means that no camera was in use, so the page starts with the placeholder selected.
  web.settings.LastCamUsed = -1;
  web.Start();
  const std::string page = web.Get("/");
  EXPECT_TRUE(Has(page, "<option value=\"Cam A\">"));
  EXPECT_TRUE(Has(page, "<option value=\"\" disabled selected>Choose a camera</option>"));
  // Cameras are still listed, but none of them may be marked as selected.
  EXPECT_FALSE(Has(page, "\" selected>Cam"));
  EXPECT_TRUE(Has(page, "Camera is not configurable"));
  EXPECT_FALSE(Has(page, "type=\"range\""));
  EXPECT_FALSE(Has(page, "FileList"));
  EXPECT_FALSE(Has(page, "Host: "));
  EXPECT_FALSE(Has(page, "Web server started"));
}

TEST(ControlPage, CameraWithOnlyPowerLineFrequencyShowsItsRowAndFooterButNoProfiles) {
  WebHarness web;
  // Index 2 is the Capture Stick, which offers the power line frequency and nothing else.
  web.settings.LastCamUsed = 2;
  web.Start();
  const std::string page = web.Get("/");
  EXPECT_TRUE(Has(page, "<option value=\"Capture Stick\" selected>"));
  EXPECT_TRUE(Has(page, "id=\"Frequency\""));
  EXPECT_FALSE(Has(page, "FileList"));
  EXPECT_TRUE(Has(page, "Host: "));
  EXPECT_FALSE(Has(page, "/set?profile="));
}

TEST(ControlPage, CameraErrorLeavesOutTheControlsOnly) {
  json cams = WebTestCameras();
  // Reading a single control fails, yet all sliders disappear: the page shows no partly read
  // camera.
  cams["cameras"][0]["videoProcAmp"]["Contrast"]["failGet"] = true;
  WebHarness web(cams);
  web.Start();
  const std::string page = web.Get("/");
  EXPECT_TRUE(Has(page, "<option value=\"Cam A\" selected>"));
  EXPECT_FALSE(Has(page, "type=\"range\""));
  EXPECT_TRUE(Has(page, "Host: "));
  // The list of URL commands does not depend on the failed reading and stays.
  EXPECT_TRUE(Has(page, "/set?Brightness=255 alias /set?bn=255"));
}

// Unplugged while it is the page's camera: the page says so in place of the rows (not an empty
// form), and shows the rows again once the camera is back, without a restart.
TEST(ControlPage, ACameraUnpluggedWhileShownIsToldAndItsRowsComeBackWithIt) {
  WebHarness web;
  web.Start();
  // Makes sure there are rows to begin with; otherwise their absence later would prove nothing.
  ASSERT_TRUE(Has(web.Get("/"), "type=\"range\""));
  // Changes the simulation under the running server, as pulling the plug would.
  web.Sim().Edit([](json& doc) { doc["cameras"][0]["present"] = false; });
  const std::string gone = web.Get("/");
  EXPECT_TRUE(Has(gone, "<option value=\"Cam A\" selected>"));
  EXPECT_TRUE(Has(gone, "The camera could not be read: ")) << gone;
  EXPECT_FALSE(Has(gone, "type=\"range\""));
  web.Sim().Edit([](json& doc) { doc["cameras"][0]["present"] = true; });
  EXPECT_TRUE(Has(web.Get("/"), "type=\"range\""));
}

// The page keeps the profile list between requests; a file another program saves or removes in
// the camera's folder shows on the next page all the same.
TEST(ControlPage, AProfileAnotherProgramSavesShowsOnTheNextPage) {
  WebHarness web;
  web.Start();
  // The folder name has to go through the same function that makes camera names usable as file
  // names, or the file would land where the page does not look.
  const fs::path folder = web.DataFolder() / profiles::MakeSafeFileName("Cam A");
  EXPECT_FALSE(Has(web.Get("/set?cam=0"), "Copied</option>"));
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next request. The folder is not created here and must already exist.
  std::ofstream(folder / "Copied.ccs") << "[Camera Settings]\r\n";
  EXPECT_TRUE(Has(web.Get("/"), "Copied</option>"));
  fs::remove(folder / "Copied.ccs");
  EXPECT_FALSE(Has(web.Get("/"), "Copied</option>"));
}

TEST(ControlPage, MarkupInNamesAndHeadersIsShownAsText) {
  const std::string evil = "Cam <b>\"X\"</b> & Co";
  json cams = WebTestCameras();
  // The name is set before the start, so it passes through the camera list, the folder name and
  // the message line.
  cams["cameras"][0]["name"] = evil;
  WebHarness web(cams);
  web.Start();
  // A profile file whose name carries markup, put there by hand.
  const fs::path folder = web.DataFolder() / profiles::MakeSafeFileName(evil);
  // Succeeds as well when the program has already made the folder.
  fs::create_directories(folder);
  std::ofstream(folder / "x<img src=y onerror=alert(1)>.ccs") << "[Camera Settings]\r\n";
  // Selecting the camera puts its name into the message "Camera changed to", which is checked
  // below.
  web.Get("/set?cam=0");

  const std::string page =
      web.Get("/", {{"User-Agent", "<script>alert(1)</script>"}, {"Host", "localhost"}});
  EXPECT_FALSE(Has(page, evil));
  EXPECT_FALSE(Has(page, "<img"));
  // This and the next check bind the page's own markup too: a script or i element without
  // attributes anywhere in it would fail them.
  EXPECT_FALSE(Has(page, "<script>"));
  EXPECT_FALSE(Has(page, "<i>"));
  EXPECT_TRUE(Has(page,
                  "<option value=\"Cam &lt;b&gt;&quot;X&quot;&lt;/b&gt; &amp; Co\" selected>"
                  "Cam &lt;b&gt;&quot;X&quot;&lt;/b&gt; &amp; Co</option>"));
  EXPECT_TRUE(Has(page, "x&lt;img src=y onerror=alert(1)&gt;</option>"));
  EXPECT_TRUE(Has(page, "Camera changed to Cam &lt;b&gt;"));
  EXPECT_TRUE(Has(page, "UserAgent: &lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_TRUE(Has(page, "Host: localhost"));
  // A Host that is no name of this machine is refused, and not shown back either.
  const std::string refused = web.Get("/", {{"Host", "evil\"><i>"}});
  EXPECT_TRUE(Has(refused, "403 Forbidden"));
  EXPECT_FALSE(Has(refused, "<i>"));
  EXPECT_FALSE(Has(refused, "evil"));
}

// Every answer a browser renders is a well-formed HTML5 document: "tidy -q -e" finds no error
// and no warning in it, whatever the page shows.
struct DocumentCase {
  // Becomes the test's name, so it must be unique and consist of letters, digits or underscores.
  const char* name;
  std::vector<std::pair<std::string, std::string>> keys;  // [Lumora-Settings] besides the port
  int lastCam;
  std::string request;  // the request line and headers, without the Host header's line
  std::string body;
  // The expected status; it ensures that the intended kind of document is the one examined.
  int status;
};

// Covers page, redirect and refusals. With an access key set, the same "/" gives 303 when the key
// is in the address and 403 when it is missing.
const std::vector<DocumentCase> kDocumentCases = {
    {"ThePage", {}, 0, "GET / HTTP/1.1", "", 200},
    {"ThePageAfterAPost",
     {},
     0,
     "POST / HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded",
     "FocusToggleButton=AUTO+is+off",
     200},
    {"APageWithoutACamera", {}, -1, "GET / HTTP/1.1", "", 200},
    {"ACameraWithOnlyPowerLineFrequency", {}, 2, "GET / HTTP/1.1", "", 200},
    {"ThePageWithTheWarningOfNoKey", {{"bindaddress", "0.0.0.0"}}, 0, "GET / HTTP/1.1", "", 200},
    {"ThePageOfABrowserSession",
     {{"accesskey", "Document-Key-1"}},
     0,
     "GET /set?bn=3,key=Document-Key-1 HTTP/1.1",
     "",
     200},
    {"TheRedirectAfterTheKey",
     {{"accesskey", "Document-Key-1"}},
     0,
     "GET /?key=Document-Key-1 HTTP/1.1",
     "",
     303},
    {"TheRefusalWithoutTheKey", {{"accesskey", "Document-Key-1"}}, 0, "GET / HTTP/1.1", "", 403},
    {"TheRefusalOfAForeignHost", {}, 0, "GET / HTTP/1.1\r\nHost: evil.example", "", 403},
};

class WellFormedDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(WellFormedDocument, HasNoErrorOrWarningForTidy) {
  // A nonzero result means that tidy could not be run; the test is then skipped rather than
  // failed.
  if (std::system("tidy -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "tidy is not installed";
  const DocumentCase& c = GetParam();
  WebHarness web;
  web.settings.LastCamUsed = c.lastCam;
  web.extraKeys = c.keys;
  web.Start();
  // The case with a foreign host brings its own Host line; adding a second one would make the
  // request invalid.
  const bool hostGiven = c.request.find("Host:") != std::string::npos;
  // Builds the request by hand. Content-Length is the exact body size, 29 for the POST case and 0
  // for the others, and "Connection: close" asks the server to end the connection after its
  // answer.
  const std::string answer =
      RawExchange(web.Port(), c.request + (hostGiven ? "" : "\r\nHost: 127.0.0.1") +
                                  "\r\nContent-Length: " + std::to_string(c.body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + c.body);
  // Stops here on a wrong status, since the document would not be the one the case is about; only
  // the first 300 characters are shown.
  ASSERT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
  // The headers end with an empty line; adding 4 skips its two line breaks, leaving only the body.
  const std::string document = answer.substr(answer.find("\r\n\r\n") + 4);
  TempDir dir;
  const std::string file = dir.File("answer.html");
  // Binary mode keeps the line ends as sent, and the stream is closed before tidy opens the file.
  std::ofstream(file, std::ios::binary) << document;
  const std::string report = dir.File("tidy.txt");
  // tidy ends with 1 for warnings and 2 for errors, and either makes `code` nonzero. Both of its
  // output streams go to the report, which is shown on failure.
  const int code = std::system(("tidy -q -e " + file + " >" + report + " 2>&1").c_str());
  std::ifstream in(report);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(code, 0) << said;
  // Checked besides the code, so that any remark of tidy fails the test even when it ends with 0.
  EXPECT_EQ(said, "");
}

INSTANTIATE_TEST_SUITE_P(Web, WellFormedDocument, ::testing::ValuesIn(kDocumentCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
