#pragma once

#include <string>
#include <string_view>

namespace qm::os {

// The engine keeps Windows-style paths: "\" separators, Windows-1251 text, a drive
// letter ("c:") standing for the file system's root. These convert at the OS boundary.

// The native (UTF-8, "/") path for an engine path. Each component that exists is
// matched case-insensitively; components that do not exist are kept as given.
std::string toNativePath(std::string_view enginePath);
// The engine form of an absolute or relative native path.
std::string fromNativePath(std::string_view nativePath);

// The drive that stands for "/" in engine paths.
inline constexpr std::string_view kRootDrive = "c:";

} // namespace qm::os
