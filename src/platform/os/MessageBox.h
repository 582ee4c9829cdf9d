#pragma once

namespace qm::os {

// Shows an error with an OK button when a display is up, and always writes it to
// standard error. Texts are UTF-8.
void showErrorMessage(const char* caption, const char* text);

// Whether a display server is named in the environment (X11 or Wayland).
bool displayNamed();

} // namespace qm::os
