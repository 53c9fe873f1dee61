// Where the running program lies.
#pragma once

#include <string>

// Full path of the running executable (UTF-8), or empty when it cannot be found.
std::string SysExecutablePath();
// Its folder, without a trailing '/' ("." when the path is unknown).
std::string SysExecutableDir();
