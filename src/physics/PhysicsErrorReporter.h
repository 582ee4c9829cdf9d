#pragma once

#include "platform/physics/OutputStream.h"

#include <functional>

namespace qm {

// Where the physics SDK reports its errors: the engine log. Asserts also ask the user.
class PhysicsErrorReporter final : public phys::OutputStream {
public:
    using AskUser = std::function<AssertResponse(const char* message)>;

    // askUser answers an assert violation; without one the run continues.
    explicit PhysicsErrorReporter(AskUser askUser = {}) : askUser_(std::move(askUser)) {}

    void reportError(std::int32_t code, const char* message, const char* file, int line) override;
    AssertResponse reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char*) override {}

    // The name of an SDK error code in messages.
    static const char* codeName(std::int32_t code);

private:
    AskUser askUser_;
};

} // namespace qm
