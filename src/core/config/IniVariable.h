#pragma once

#include "core/log/Log.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class DataStream;

// One named text value of a configuration category. A variable without a value makes
// every reader return its default and is never written. A locked variable (set by
// game.ini) ignores every value setter.
class IniVariable {
public:
    explicit IniVariable(std::string_view name) : name_(name) {}

    const std::string& name() const { return name_; }
    bool locked() const { return locked_; }
    bool hasValue() const { return !value_.empty(); }
    const std::string& value() const { return value_; } // empty when there is none
    const std::string& comment() const { return comment_; }

    // True for "yes", "true" or "on" in any case. Stores the result in out and returns it.
    bool getBool(bool& out, bool defaultValue) const;
    // The index of the name the value equals, ignoring case; an unknown value is logged and
    // gives the default index. Stores the result in out and returns it.
    int getEnum(int& out, int defaultIndex, std::span<const char* const> names) const;
    // atoi's and parseFloat's readings of the value, independent of the C locale.
    int32_t getInt(int32_t defaultValue) const;
    float getFloat(float defaultValue) const;

    // An empty text removes the value.
    void setString(std::string_view text);
    void setBool(bool flag);
    void setInt(int32_t value);
    // Two decimals, with a point whatever the C locale.
    void setFloat(double value);

    // Comments are printf formats; see formatIniComment for the stored form.
    void setComment(const char* format, ...) QM_PRINTF(2, 3);
    void prependComment(const char* format, ...) QM_PRINTF(2, 3);
    void appendComment(const char* format, ...) QM_PRINTF(2, 3);

    // The variable's comment and line, its name padded to width; nothing without a value.
    // Bytes written, or a negative stream result.
    int32_t write(DataStream& stream, size_t width) const;

    // For the file parser: stores a value read from a file, locking it when lock is set,
    // and takes the file's comment lines.
    void assignFromFile(std::string_view value, bool lock);
    void takeFileComment(std::string_view fileComment);

private:
    bool locked_ = false;
    std::string name_;
    std::string comment_;
    std::string value_;
};

} // namespace qm
