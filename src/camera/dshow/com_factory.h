// The one seam through which the DirectShow backend creates system objects: the device
// enumerator, the property frame it opens over a filter, and the parts of the capture graph. Tests
// put fake devices behind it, as V4l2Io does for V4L2.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <string>

namespace lumora::dshow {

class ComFactory {
 public:
  virtual ~ComFactory() = default;
  // The system device enumerator (CLSID_SystemDeviceEnum, in-process).
  virtual HRESULT CreateDeviceEnumerator(ICreateDevEnum** out) = 0;
  // The system's property frame (OleCreatePropertyFrame): no owner window, position (0, 0),
  // one object, locale 0. Modal: returns when the user closes it.
  virtual HRESULT ShowPropertyFrame(const std::wstring& caption, IUnknown* object, ULONG pageCount,
                                    CLSID* pages) = 0;
  // The capture graph's parts: a filter graph (CLSID_FilterGraph), the sample grabber
  // (CLSID_SampleGrabber; REGDB_E_CLASSNOTREG where Windows no longer ships qedit) and the
  // null renderer (CLSID_NullRenderer).
  virtual HRESULT CreateFilterGraph(IGraphBuilder** out) = 0;
  virtual HRESULT CreateSampleGrabber(IBaseFilter** out) = 0;
  virtual HRESULT CreateNullRenderer(IBaseFilter** out) = 0;
};

// The system's own COM classes.
ComFactory& SystemComFactory();

}  // namespace lumora::dshow
