// Fake DirectShow devices as COM objects, put behind the backend's ComFactory: the system device
// enumerator, monikers, property bags and capture filters with IAMVideoProcAmp,
// IAMCameraControl, IKsPropertySet and ISpecifyPropertyPages. Every call that reaches a device
// is recorded, and every object counts its references, so a test sees what the backend asked
// and whether it gave everything back.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/dshow/com_factory.h"
#include "camera/dshow/fake_capture_graph.h"

namespace lumora::testing::dshow_fakes {

// One property of either control interface.
struct FakeProperty {
  long value = 0;
  long flags = 2;
  long min = 0, max = 255, step = 1, def = 128, caps = 2;
  HRESULT getResult = S_OK;
  HRESULT setResult = S_OK;  // a refusal: the value stays
  HRESULT rangeResult = S_OK;
};

// One control of an extension unit, as the UVC driver shows it on the unit's node.
struct FakeUnitControl {
  std::vector<uint8_t> cur, min, max, def;
  ULONG access = 3;          // KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET
  HRESULT setResult = S_OK;  // a stall: HRESULT_FROM_WIN32(ERROR_GEN_FAILURE)
};

// A node of the filter's topology; an extension unit is a device-specific node whose property
// set is the unit's GUID, one property id per control selector.
struct FakeNode {
  GUID type{};
  GUID unit{};
  std::map<ULONG, FakeUnitControl> controls;
};

struct FakeDeviceSpec {
  std::optional<std::wstring> friendlyName, description, devicePath;
  bool hasVideoProcAmp = true;
  bool hasCameraControl = true;
  bool hasKsPropertySet = true;
  bool hasPropertyPages = true;
  std::map<long, FakeProperty> videoProcAmp;  // absent ids answer 0x80070490
  std::map<long, FakeProperty> cameraControl;
  // 8-byte driver property sets by GUID (id 0); others answer 0x80070492.
  std::vector<std::pair<GUID, std::array<uint8_t, 8>>> propertySets;
  HRESULT propertySetProbeResult = S_OK;  // what a Get with a 1-byte buffer answers
  std::vector<CLSID> pages;
  // The capture pin's formats; the first is the current one.
  std::vector<FakeCapability> capabilities;
  bool hasCapturePin = true;
  // What binding the moniker answers while the device is there (another program may hold it).
  HRESULT bindResult = S_OK;
  // The filter's topology (IKsTopologyInfo); no topology when empty.
  std::vector<FakeNode> nodes;
};

class FakeDevice;

// The factory tests give the backend: a device list that may change between enumerations.
class FakeComSystem final : public dshow::ComFactory {
 public:
  FakeComSystem();
  ~FakeComSystem() override;
  FakeComSystem(const FakeComSystem&) = delete;
  FakeComSystem& operator=(const FakeComSystem&) = delete;

  FakeDevice& Add(FakeDeviceSpec spec);
  // The device is unplugged: it leaves the enumeration, binding a moniker listed before fails as
  // Windows fails it, and every call on a filter bound before answers "not connected".
  void Unplug(FakeDevice& device);
  // Plugged in again (or back from sleep): listed and bound again; a filter bound before the
  // unplug stays dead, as its driver handle does.
  void Replug(FakeDevice& device);

  HRESULT createResult = S_OK;    // CoCreateInstance of the enumerator
  HRESULT categoryResult = S_OK;  // CreateClassEnumerator: S_FALSE for an empty category
  HRESULT frameResult = S_OK;     // OleCreatePropertyFrame

  struct FrameCall {
    std::wstring caption;
    IUnknown* object = nullptr;
    std::vector<CLSID> pages;
  };
  std::vector<FrameCall> frames;

  HRESULT CreateDeviceEnumerator(ICreateDevEnum** out) override;
  HRESULT ShowPropertyFrame(const std::wstring& caption, IUnknown* object, ULONG pageCount,
                            CLSID* pages) override;
  HRESULT CreateFilterGraph(IGraphBuilder** out) override { return graph.CreateGraph(out); }
  HRESULT CreateSampleGrabber(IBaseFilter** out) override { return graph.CreateGrabber(out); }
  HRESULT CreateNullRenderer(IBaseFilter** out) override { return graph.CreateRenderer(out); }

  FakeGraphParts graph;

  // References the backend still holds on any fake object (enumerators, monikers, bags,
  // filters, pins, graph parts), and media types it has not freed.
  long OutstandingReferences() const;

  std::vector<std::unique_ptr<FakeDevice>> devices;
  struct Enumerators;  // every enumerator the backend was handed, kept to count references
  std::unique_ptr<Enumerators> enumerators;
};

class FakeDevice {
 public:
  explicit FakeDevice(FakeDeviceSpec s);
  ~FakeDevice();
  FakeDeviceSpec spec;
  bool present = true;
  int generation = 0;       // counts the unplugs
  int boundGeneration = 0;  // the generation the filter was last bound in
  // "VideoProcAmp.Set(0,10,1)", "CameraControl.Get(4)", "Ks.Get(size 8)", …
  std::vector<std::string> calls;
  // References held on the device's filter and its interfaces (one object, one count).
  long FilterReferences() const;
  long MonikerReferences() const;
  long BagReferences() const;
  int binds = 0;
  IUnknown* Filter() const;
  FakeCameraPins& Pins() const;

  struct Com;  // the device's COM objects: moniker, property bag, filter
  std::unique_ptr<Com> com;
};

}  // namespace lumora::testing::dshow_fakes
