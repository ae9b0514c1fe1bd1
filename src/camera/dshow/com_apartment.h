// COM is initialised once per thread that uses it (a single-threaded apartment, which the
// property frame needs) and uninitialised when that thread ends.
#pragma once

namespace lumora::dshow {

// Cheap after the first call on a thread. False when COM cannot be used on this thread.
bool EnsureComOnThisThread();

}  // namespace lumora::dshow
