#include "camera/dshow/com_apartment.h"

#include <objbase.h>

namespace lumora::dshow {
namespace {

class Apartment {
 public:
  Apartment() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE: the thread is in the multi-threaded apartment already, which works
    // for everything but the property frame; it is not ours to uninitialise.
    ours_ = SUCCEEDED(hr);
    usable_ = ours_ || hr == RPC_E_CHANGED_MODE;
  }
  ~Apartment() {
    if (ours_) ::CoUninitialize();
  }
  bool Usable() const { return usable_; }

 private:
  bool ours_ = false;
  bool usable_ = false;
};

}  // namespace

bool EnsureComOnThisThread() {
  thread_local Apartment apartment;
  return apartment.Usable();
}

}  // namespace lumora::dshow
