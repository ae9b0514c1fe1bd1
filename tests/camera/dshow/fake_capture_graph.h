// Fake parts of a DirectShow capture graph: the camera's pins (a preview pin and a capture pin
// with IAMStreamConfig over a table of capabilities), the filter graph with its media control,
// the sample grabber and the null renderer. Calls are recorded, references counted, and every
// media type the capture pin hands out carries a counted token in pUnk, so a test sees whether
// each one was freed.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumora::testing::dshow_fakes {

// One row of IAMStreamConfig::GetStreamCaps.
struct FakeCapability {
  GUID subtype{};
  long width = 0, height = 0;
  LONGLONG frameTime = 0, minFrameTime = 0, maxFrameTime = 0;
  WORD bitCount = 16;
  GUID formatType{};  // FORMAT_VideoInfo unless set
};

class FakePin;
class FakeGraph;
class FakeGrabber;
class FakeRenderer;

// The camera's pins and what its stream configuration holds.
struct FakeCameraPins {
  explicit FakeCameraPins(std::vector<std::string>& calls);
  ~FakeCameraPins();
  std::vector<FakeCapability> capabilities;
  size_t current = 0;  // the capability GetFormat answers
  LONGLONG currentFrameTime = 0;
  bool hasCapturePin = true;
  std::vector<std::string>& calls;

  // References held on the pins, on enumerators of them, and media types not yet freed.
  long References() const;
  long MediaTypesOutstanding() const;
  // The filter's pin list: a preview pin first, then the capture pin when there is one.
  HRESULT EnumPins(IEnumPins** out);

  std::unique_ptr<FakePin> preview, capture;
  struct Token;
  std::unique_ptr<Token> token;
  long liveEnumerators = 0;
};

// The graph's parts the backend creates through the factory.
struct FakeGraphParts {
  FakeGraphParts();
  ~FakeGraphParts();
  HRESULT graphResult = S_OK;
  HRESULT grabberResult = S_OK;  // REGDB_E_CLASSNOTREG: no qedit.dll
  HRESULT rendererResult = S_OK;
  HRESULT connectResult = S_OK;
  // "AddFilter(Video capture)", "Connect", "Run", "Stop", "RemoveFilter(Sample grabber)", …
  std::vector<std::string> calls;
  GUID grabberSubtype{};  // the media type the grabber was told to take
  GUID grabberFormatType{};

  // Hands a buffer to the grabber's callback as DirectShow's streaming thread would; false
  // when no callback is installed.
  bool Deliver(const std::vector<uint8_t>& bytes, double sampleTime);
  long References() const;

  HRESULT CreateGraph(IGraphBuilder** out);
  HRESULT CreateGrabber(IBaseFilter** out);
  HRESULT CreateRenderer(IBaseFilter** out);

  std::unique_ptr<FakeGraph> graph;
  std::unique_ptr<FakeGrabber> grabber;
  std::unique_ptr<FakeRenderer> renderer;
  long liveEnumerators = 0;
};

}  // namespace lumora::testing::dshow_fakes
