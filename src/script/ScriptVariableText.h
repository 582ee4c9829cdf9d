#pragma once

#include <string>
#include <string_view>

namespace qm {

class ScriptVariable;

// The readable text form of variable trees, compiled by qm-varc. One item a line:
//   # comment
//   @attach parent.path        (".txt4" files: where the one top-level node goes)
//   name = "text"              string (UTF-8 source, stored in the engine's code page)
//   name = L"text"             wide string
//   name = 1.5                 number
//   name = true                boolean (true or false)
//   name = empty               empty
//   name {                     array, its items up to the matching }
//   name table {               2d-array, its rows (arrays) up to the matching }
//   }
// Names are words without blanks, '=', '{' or '}', or quoted ("" for none).
// Strings take the escapes \" \\ \n \t.
class ScriptVariableText {
public:
    // Adds the text's top-level items to the node's children.
    bool parse(std::string_view text, ScriptVariable& into);
    // "line N: what" after a failed parse.
    const std::string& error() const { return error_; }
    const std::string& attachPath() const { return attachPath_; }
    bool hasAttach() const { return hasAttach_; }

private:
    bool fail(const std::string& what);

    std::string error_;
    std::string attachPath_;
    bool hasAttach_ = false;
    int lineNumber_ = 0;
};

} // namespace qm
