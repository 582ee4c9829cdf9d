#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/Actor.h"
#include "platform/physics/Reports.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"
#include "platform/physics/Shape.h"

namespace qm::phys::test {

// Keeps what the SDK reported.
class RecordingOutput final : public OutputStream {
public:
    void reportError(std::int32_t code, const char* message, const char*, int) override
    {
        errors.push_back(std::to_string(code) + " " + message);
    }
    AssertResponse reportAssertViolation(const char*, const char*, int) override { return AssertResponse::Continue; }
    void print(const char*) override {}

    std::vector<std::string> errors;
};

// A Bullet SDK with one scene stepped like the game's: gravity -9.81, steps of 0.0125 s.
class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.0125f;

    PhysicsFixture();

    Actor* box(Vec3 pos, Vec3 half, bool dynamic, std::uint16_t group = 0, std::uint32_t userData = 0);
    Actor* sphere(Vec3 pos, float radius, std::uint16_t group = 4);
    Actor* ground(std::uint16_t group = 0);
    // Simulates and fetches `steps` fixed steps.
    void run(int steps);

    RecordingOutput output;
    std::unique_ptr<Sdk> sdk;
    Scene* scene = nullptr;
};

SceneDesc gameSceneDesc();

} // namespace qm::phys::test
