// The two programs that share the profile store and the command line.
#pragma once

namespace lumora::profiles {

enum class Edition { Desktop, Web };

}  // namespace lumora::profiles
