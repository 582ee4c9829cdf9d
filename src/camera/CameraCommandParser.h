#pragma once

#include "camera/CameraCommand.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// Reads one shot at a time from a camera command text. A syntax error is logged as the
// message, the text and a caret line under the position, and fails the shot.
class CameraCommandParser {
public:
    explicit CameraCommandParser(std::string_view text) : text_(text) {}

    // Only blanks remain.
    bool atEnd();
    // The next shot into command; false after logging a syntax error.
    bool parseShot(CameraCommand& command);

private:
    struct Failure {};

    bool eol() const { return pos_ >= text_.size(); }
    char peek() const { return eol() ? '\0' : text_[pos_]; }
    bool numberAhead() const;
    void skipBlanks();
    // Blanks after a token inside a shot; the text may not end there.
    void afterToken();
    float number();
    std::string word();
    void copyName(char* destination, const std::string& text);

    void timing(CameraCommand& command);
    void name(CameraCommand& command);
    bool modifier(CameraCommand& command);
    void effect(CameraCommand& command);
    void link(CameraLink& link, bool numberAlone);
    void pair(float& first, float& second, float scale);
    void once(CameraCommand& command, uint8_t flag, const char* repeated);

    [[noreturn]] void fail(const char* format, ...);
    void report(const std::string& message, size_t position) const;

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace qm
