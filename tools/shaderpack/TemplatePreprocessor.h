#pragma once

#include <string>
#include <string_view>

namespace qm {

class ShaderDefineList;

// Expands a shader assembly template for one set of definitions. Lines
//   #if <condition>   #elif <condition>   #else   #endif
// keep or drop the lines between them; a condition is terms joined by "||" and "&&"
// ("&&" binds tighter), each term "NAME" (defined and not 0), "!NAME", or "NAME <op> number"
// with ==, !=, <, <=, >, >=; an undefined name counts as 0. "{NAME}" in kept lines becomes
// the definition's value. Lines starting with ";" are template comments.
class TemplatePreprocessor {
public:
    // False with "line N: message" in `error`.
    static bool expand(std::string_view text, const ShaderDefineList& defines, std::string& out, std::string& error);
};

} // namespace qm
