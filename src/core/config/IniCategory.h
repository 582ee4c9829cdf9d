#pragma once

#include "core/config/IniVariable.h"
#include "core/log/Log.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;

// A named section of the configuration; its variables are kept sorted by name.
class IniCategory {
public:
    explicit IniCategory(std::string_view name) : name_(name) {}

    const std::string& name() const { return name_; }
    const std::string& comment() const { return comment_; }

    // The variable of that name, created without value when missing. The reference stays
    // valid for the life of the category.
    IniVariable& variable(std::string_view name);
    size_t variableCount() const { return variables_.size(); }
    const IniVariable& variableAt(size_t i) const { return *variables_[i]; }

    // The comment becomes a blank line, then ";" + the formatted text.
    void setComment(const char* format, ...) QM_PRINTF(2, 3);
    // For the file parser: the comment lines read above the category line.
    void setFileComment(std::string_view comment) { comment_ = comment; }

    // The comment, "[name]" and the variables. Bytes written, or a negative stream result.
    int32_t write(DataStream& stream) const;

private:
    std::string name_;
    std::string comment_;
    std::vector<std::unique_ptr<IniVariable>> variables_;
};

} // namespace qm
