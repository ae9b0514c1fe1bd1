// The vendor controls of one bound camera: the mapping's definitions that apply to it, probed
// once (the unit must be in the camera's descriptors, GET_INFO must answer and GET_LEN must give
// the declared length), then read and written through the camera's extension units.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "camera/capture/extension_units.h"
#include "camera/vendor/vendor_mapping.h"

namespace lumora::vendor {

// One vendor control as the camera offers it now.
struct VendorControlState {
  std::string Key;   // stable: "fov"
  std::string Name;  // "Field of view"
  std::string Help;
  ValueType Type = ValueType::Unsigned;
  std::vector<std::pair<std::string, std::string>> Choices;  // key and label, in order
  bool Writable = true;
  // False when the camera cannot be read back: the value is the one Lumora wrote last.
  bool ReadBack = true;
  bool Known = false;  // the value was read, or written by Lumora
  // Integers: the value. Menus and booleans: the index of the choice, -1 when the camera holds a
  // value no choice names (then Raw holds it).
  int64_t Value = 0;
  int64_t Raw = 0;
  bool HasRange = false;  // integers
  int64_t Min = 0, Max = 0, Step = 1;
  bool HasDefault = false;  // integers: the value; menus and booleans: the choice index
  int64_t Default = 0;
  std::vector<std::string> After;
  std::optional<Requirement> Requires;
  std::string Error;  // why the value could not be read just now
  // Where it lives, for diagnostics.
  std::string Unit;
  uint8_t UnitId = 0;  // 0 when the backend does not tell
  uint8_t Selector = 0;
  uint16_t Length = 0;
  std::string Source;

  // "wide", "on", "42"; empty while nothing is known.
  std::string ValueText() const;
  bool operator==(const VendorControlState&) const = default;
};

// What Lumora wrote to controls that cannot be read back, per camera, for as long as the program
// runs; so a write-only control shows its last value after the camera was switched or the list
// refreshed.
class WrittenValues {
 public:
  std::optional<int64_t> Value(const std::string& camera, const std::string& key) const;
  void SetValue(const std::string& camera, const std::string& key, int64_t value);
  // The last payload written to a control that cannot be read, for changing one field of it.
  std::optional<std::vector<uint8_t>> Payload(const std::string& camera, const std::string& unit,
                                              uint8_t selector) const;
  void SetPayload(const std::string& camera, const std::string& unit, uint8_t selector,
                  std::vector<uint8_t> payload);

 private:
  std::map<std::pair<std::string, std::string>, int64_t> values_;
  std::map<std::tuple<std::string, std::string, uint8_t>, std::vector<uint8_t>> payloads_;
};

class VendorControlSet {
 public:
  // `camera` names the device for WrittenValues (its path, else its name).
  VendorControlSet(std::shared_ptr<capture::ExtensionUnits> units,
                   std::shared_ptr<const MappingLibrary> library,
                   std::shared_ptr<WrittenValues> written, std::string camera);

  // Probes the camera on the first call. kDeviceNotConnected once unplugged; other answers of
  // the camera only leave a control out.
  capture::HRESULT Probe();
  // Every offered control with its value now; a control that cannot be read now carries the
  // reason in Error. Without `values`, only what the controls are (names, choices, ranges), at no
  // cost beyond the first probe. kDeviceNotConnected once unplugged.
  capture::HRESULT Read(std::vector<VendorControlState>& out, bool values = true);
  // Writes control `key`: an integer, or the index of a choice (a button's action). A control
  // that requires another to hold a choice gets it for the write, and the other its value back
  // afterwards. kPropIdUnsupported for a key the camera does not offer, kInvalidArg for a value
  // outside the control's range or choices, kAccessDenied for a control the camera will not let
  // be written; the camera's own answer when it refused (kGenFailure: it stalled the request).
  capture::HRESULT Write(const std::string& key, int64_t value);
  // What probing and writing noticed, for the trace: controls left out and why, requirements
  // met on the way. Taken, so each line is given once.
  std::vector<std::string> TakeNotes();

 private:
  struct Offer {
    const ControlDefinition* def = nullptr;
    bool readable = false;
    bool writable = false;
    bool rangeAsked = false;
    bool hasRange = false;
    int64_t min = 0, max = 0, step = 1;
    bool hasDefault = false;
    int64_t def_ = 0;
    // Made once at the probe: every read describes the control again.
    std::string unit;  // the unit's GUID as text
    uint8_t unitId = 0;
    std::string source;  // file:line
  };

  Offer* Find(const std::string& key);
  capture::HRESULT Query(const ControlDefinition& d, uint8_t request, std::vector<uint8_t>& data);
  void AskRange(Offer& offer);
  // The value of a control as a choice index or integer, read or remembered; nothing when unknown.
  std::optional<int64_t> Current(Offer& offer);
  capture::HRESULT WriteOne(Offer& offer, int64_t value);
  VendorControlState Describe(const Offer& offer) const;
  // The field's value in a payload, sign-extended for signed values.
  static int64_t Extract(const ControlDefinition& d, const std::vector<uint8_t>& payload);
  static void Insert(const ControlDefinition& d, std::vector<uint8_t>& payload, int64_t value);
  // The choice a payload or value stands for; -1 when none.
  static int ChoiceOf(const ControlDefinition& d, const std::vector<uint8_t>& payload);

  std::shared_ptr<capture::ExtensionUnits> units_;
  std::shared_ptr<const MappingLibrary> library_;
  std::shared_ptr<WrittenValues> written_;
  std::string camera_;
  bool probed_ = false;
  std::vector<Offer> offers_;
  std::vector<std::string> notes_;
};

}  // namespace lumora::vendor
