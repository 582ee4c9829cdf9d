#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// The registers each instruction may name, by operand and shader model, as the original
// platform's validator allows them: no constants or inputs written, samplers only where a
// texture is read, relative addressing only of the registers and models that have it.
class ShaderRegisterRules {
public:
    explicit ShaderRegisterRules(const ShaderVersion& version) : v_(version) {}

    // Registers of that type the model has; 0 for types it lacks.
    std::uint32_t limit(RegisterType type) const;
    // Empty when the instruction's registers are allowed, else what is wrong.
    std::string check(const ShaderInstruction& ins) const;

private:
    bool pixel() const { return v_.type == ShaderType::Pixel; }
    bool inRange(const ShaderParameter& p, std::uint32_t span) const;
    bool relativeAllowed(const ShaderParameter& p, bool destination) const;
    bool destinationAllowed(const ShaderInstruction& ins, RegisterType type) const;
    bool sourceAllowed(const ShaderInstruction& ins, std::size_t index, RegisterType type) const;
    bool arithmeticSource(RegisterType type) const;
    bool declarationAllowed(RegisterType type) const;

    ShaderVersion v_;
};

} // namespace qm::gfx
