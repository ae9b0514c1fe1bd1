#include "camera/dshow/com_factory.h"

#include <olectl.h>
#include <uuids.h>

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
    IUnknown* objects[] = {object};
    return ::OleCreatePropertyFrame(nullptr, 0, 0, caption.c_str(), 1, objects, pageCount, pages, 0,
                                    0, nullptr);
  }
};

}  // namespace

ComFactory& SystemComFactory() {
  static SystemFactory factory;
  return factory;
}

}  // namespace lumora::dshow
