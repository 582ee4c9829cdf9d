#pragma once

#include "animation/AnimationSequence.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// One run of the sequence compiler over one text:
//   element := ["&"] [period] "[" [start] ["-"]name [count] ["," speed] "]"
// where each number is ["x"] digits and dots and a name ends at a space, "]" or ",".
class SequenceCompiler {
public:
    SequenceCompiler(std::string_view text, const AnimationLookup& lookup, AnimationSequence& sequence)
        : text_(text), lookup_(lookup), sequence_(sequence)
    {
    }
    bool run();

private:
    struct Number {
        double value = 0.0;
        bool x = false;
    };

    bool element();
    std::optional<Number> number();
    bool name(std::string& out);
    bool expect(char symbol);
    bool describe(AnimationSequenceItem& item);
    // Logs the message, the text and a caret under pos_; false.
    bool fail(const char* format, ...);

    std::string_view text_;
    const AnimationLookup& lookup_;
    AnimationSequence& sequence_;
    int32_t pos_ = 0; // -1 at the end of the text
};

} // namespace qm
