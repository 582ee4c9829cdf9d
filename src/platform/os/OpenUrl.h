#pragma once

#include <functional>
#include <string>

namespace qm::os {

// Hands a web address to the desktop's browser (xdg-open) as one argument, without a
// shell, and does not wait for it. Only "http://" and "https://" addresses without
// control characters or blanks are handed on; false headless (no display) or when nothing started.
bool openUrl(const std::string& address);

// Whether openUrl would hand the address on.
bool isWebAddress(const std::string& address);

// Tests replace the starter: it gets the checked address and answers whether it started.
using UrlOpener = std::function<bool(const std::string&)>;
void setUrlOpener(UrlOpener opener);

} // namespace qm::os
