/*
 * Creates the DirectShow objects in-process through COM and opens the property frame, handing each
 * call's result code back unchanged. It does not initialise COM itself, so the calling thread must
 * have done so before using it.
 */
#include "camera/dshow/com_factory.h"

#include <olectl.h>
#include <qedit.h>
#include <uuids.h>

// In strmiids, but mingw-w64's headers do not declare them.
extern "C" const CLSID CLSID_SampleGrabber;
extern "C" const CLSID CLSID_NullRenderer;

namespace lumora::dshow {
namespace {

class SystemFactory final : public ComFactory {
 public:
  HRESULT CreateDeviceEnumerator(ICreateDevEnum** out) override {
    return ::CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ICreateDevEnum, reinterpret_cast<void**>(out));
  }
  HRESULT ShowPropertyFrame(const std::wstring& caption, IUnknown* object, ULONG pageCount,
                            CLSID* pages) override {
    // The frame takes an array of objects with a count; this one-element array matches the count
    // of 1 passed below.
    IUnknown* objects[] = {object};
    return ::OleCreatePropertyFrame(nullptr, 0, 0, caption.c_str(), 1, objects, pageCount, pages, 0,
                                    0, nullptr);
  }
  HRESULT CreateFilterGraph(IGraphBuilder** out) override {
    return ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(out));
  }
  HRESULT CreateSampleGrabber(IBaseFilter** out) override {
    return ::CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(out));
  }
  HRESULT CreateNullRenderer(IBaseFilter** out) override {
    return ::CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(out));
  }
};

}  // namespace

ComFactory& SystemComFactory() {
  // Built on the first call and shared by later ones. Backend objects keep plain references to
  // their factory, so it has to outlive them.
  static SystemFactory factory;
  return factory;
}

}  // namespace lumora::dshow
