#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// Reads the parameter texts of one instruction: "r0.xyz", "-c4[a0.x]_bx2.w", "p0.x".
class ParameterParser {
public:
    explicit ParameterParser(const ShaderVersion& version) : version_(version) {}

    std::optional<ShaderParameter> destination(std::string_view text, std::string& error) const;
    std::optional<ShaderParameter> source(std::string_view text, std::string& error) const;

private:
    // A register with an optional "[a0.x]" or "[aL]" relative address.
    std::optional<ShaderParameter> addressed(std::string_view text, std::string& error) const;

    ShaderVersion version_;
};

std::string_view trimmed(std::string_view text);

} // namespace qm::gfx
