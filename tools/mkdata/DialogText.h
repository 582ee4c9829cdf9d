#pragma once

#include <string>

namespace qm {
class KzDialogData;
}

namespace qm::mkdata {

// A dialog from lines (# starts a comment line):
//   animations FOLDER          where anim and face payloads find NAME.ani4 (default: the
//                              source's folder; relative to it)
//   label NAME
//   phrase NAME [DELAY]        NAME "folder\voice" or "#end"; DELAY the pause after it
//   skip                       the phrase's further commands form its skip program
//   TYPE DELAY OBJECT [TEXT]   a command: TYPE its name (camera, voice, anim, face, teleport,
//                              hide, show, script, look, sound, play, stop, reset) or number,
//                              OBJECT "-" for none, TEXT the rest of the line: camera and
//                              animation texts are compiled, the others kept as text (a voice
//                              without text has no payload)
// Names over 127 characters, repeated labels and texts that do not compile are refused.
bool buildDialog(const std::string& text, const std::string& folder, KzDialogData& out, std::string& error);

// qm-mkdata dlg IN.txt OUT.dlg: 0, or 1 with a message on standard error.
int dialogs(const std::string& text, const std::string& input, const std::string& output);

} // namespace qm::mkdata
