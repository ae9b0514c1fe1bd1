// The URL command table: each case starts with "Cam A" active on the cameras of
// WebTestCameras(), sends one request and says what the cameras' state file holds after it.
// The in-process HTTP tests and the Windows program under Wine run the same table.
#pragma once

#include <string>
#include <vector>

namespace lumora::testing {

struct Expect {
  int cam;
  const char* family;  // "videoProcAmp" or "cameraControl"
  const char* control;
  const char* field;  // "value" or "flags"
  int value;
};

struct UrlCase {
  const char* name;
  std::string path;
  std::vector<Expect> expect;
  int activeAfter = 0;
};

inline constexpr const char* kVpa = "videoProcAmp";
inline constexpr const char* kCc = "cameraControl";

inline std::string Repeat(const std::string& pair, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += pair + ",";
  return out;
}

inline const std::vector<UrlCase> kUrlCases = {
    {"CameraFirstThenValues",
     "/set?camera=1,brightness=200,exposure=5,contrast=128",
     {{1, kVpa, "Brightness", "value", 200},
      {1, kCc, "Exposure", "value", 5},
      {1, kVpa, "Contrast", "value", 128},
      {0, kVpa, "Brightness", "value", 128}},
     1},
    {"ValueBeforeCameraSwitch",
     "/set?brightness=200,camera=1",
     {{0, kVpa, "Brightness", "value", 200}, {1, kVpa, "Brightness", "value", 128}},
     1},
    {"Aliases",
     "/set?cam=1,bn=200,ex=5,ct=128",
     {{1, kVpa, "Brightness", "value", 200},
      {1, kCc, "Exposure", "value", 5},
      {1, kVpa, "Contrast", "value", 128}},
     1},
    {"UpperCaseCommand", "/SET?BN=200", {{0, kVpa, "Brightness", "value", 200}}},
    {"MixedCaseName", "/Set?bRiGhTnEsS=7", {{0, kVpa, "Brightness", "value", 7}}},
    {"AboveRange", "/set?bn=300", {{0, kVpa, "Brightness", "value", 128}}},
    {"BelowRange", "/set?bn=-1", {{0, kVpa, "Brightness", "value", 128}}},
    {"RangeEndsAccepted",
     "/set?bn=255,ct=0",
     {{0, kVpa, "Brightness", "value", 255}, {0, kVpa, "Contrast", "value", 0}}},
    // The command passes it on unchecked; the camera refuses a value off its step of 5.
    {"OffTheStepTheCameraRefuses", "/set?focus=4", {{0, kCc, "Focus", "value", 0}}},
    {"OnTheStepTheCameraTakes", "/set?focus=10", {{0, kCc, "Focus", "value", 10}}},
    {"FrequencyOtherThan50Or60",
     "/set?frequency=55",
     {{0, kVpa, "PowerLineFrequency", "value", 1}}},
    {"Frequency60ByAlias", "/set?fr=60", {{0, kVpa, "PowerLineFrequency", "value", 2}}},
    {"LowLightOnUpperCase", "/set?ll=ON", {{0, kCc, "AutoExposurePriority", "value", 1}}},
    {"LowLightOnLowerCase",
     "/set?LowLightCompensation=on",
     {{0, kCc, "AutoExposurePriority", "value", 1}}},
    {"LowLightYesIsOff", "/set?ll=on,ll=yes", {{0, kCc, "AutoExposurePriority", "value", 0}}},
    {"AutoOn", "/set?focus=autoon", {{0, kCc, "Focus", "flags", 1}}},
    {"AutoOffAnyCase", "/set?wb=AutoOff", {{0, kVpa, "WhiteBalance", "flags", 2}}},
    {"AutoIsNotAWord", "/set?focus=auto", {{0, kCc, "Focus", "flags", 2}}},
    {"CameraOutOfList",
     "/set?cam=7,bn=9",
     {{0, kVpa, "Brightness", "value", 9}, {1, kVpa, "Brightness", "value", 128}}},
    {"ThreePiecePairIgnored",
     "/set?brightness=200&contrast=100",
     {{0, kVpa, "Brightness", "value", 128}, {0, kVpa, "Contrast", "value", 32}}},
    {"NoValueIgnored", "/set?bn,ct=5", {{0, kVpa, "Contrast", "value", 5}}},
    {"EmptyPiecesDropped", "/set?,,bn==12,,", {{0, kVpa, "Brightness", "value", 12}}},
    {"NotAnIntegerIgnored",
     "/set?bn=12a,ct=+5",
     {{0, kVpa, "Brightness", "value", 128}, {0, kVpa, "Contrast", "value", 5}}},
    {"UnsupportedFeatureIgnored", "/set?zoom=3,bn=3", {{0, kVpa, "Brightness", "value", 3}}},
    {"HundredPairsExecuted",
     "/set?" + Repeat("ct=1", 99) + "bn=7",
     {{0, kVpa, "Brightness", "value", 7}, {0, kVpa, "Contrast", "value", 1}}},
    {"PairsAfterTheHundredthIgnored",
     "/set?" + Repeat("ct=1", 100) + "bn=7",
     {{0, kVpa, "Brightness", "value", 128}}},
    {"Increase", "/inc?bn", {{0, kVpa, "Brightness", "value", 129}}},
    {"IncreaseByStep", "/inc?FO", {{0, kCc, "Focus", "value", 5}}},
    {"DecreaseByAlias", "/dec?ct", {{0, kVpa, "Contrast", "value", 31}}},
    {"DecreaseAtMinimum", "/dec?focus", {{0, kCc, "Focus", "value", 0}}},
    {"IncreaseTwoNamesDoesNothing",
     "/inc?bn,ct",
     {{0, kVpa, "Brightness", "value", 128}, {0, kVpa, "Contrast", "value", 32}}},
    {"UnknownPathIgnoresQuery", "/settings?bn=5", {{0, kVpa, "Brightness", "value", 128}}},
};

}  // namespace lumora::testing
