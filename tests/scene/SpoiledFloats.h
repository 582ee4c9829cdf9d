#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "SceneTestBytes.h"

namespace qm::test {

// Record bytes that remember where each float lies and whose it is, so a test can spoil
// the floats one at a time.
struct MarkedBytes {
    struct Field {
        size_t offset;
        std::string owner;
    };
    Bytes bytes;
    std::vector<Field> floats;

    MarkedBytes& f32(const std::string& owner, std::initializer_list<float> values)
    {
        for (float v : values) {
            floats.push_back({bytes.data.size(), owner});
            bytes.f32(v);
        }
        return *this;
    }
    MarkedBytes& pose(const std::string& owner, float tx = 0, float ty = 0, float tz = 0)
    {
        return f32(owner, {1, 0, 0, 0, 1, 0, 0, 0, 1, tx, ty, tz});
    }
    MarkedBytes& append(const MarkedBytes& other)
    {
        for (const Field& f : other.floats)
            floats.push_back({f.offset + bytes.data.size(), f.owner});
        bytes.append(other.bytes);
        return *this;
    }
};

// What every float read from data is tried with: not a number, the infinities, and a finite
// value far past any bound.
inline const float kSpoilers[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1e30f};

// The bytes with the float at offset replaced.
inline std::vector<uint8_t> spoiled(const std::vector<uint8_t>& data, size_t offset, float value)
{
    std::vector<uint8_t> out = data;
    std::memcpy(out.data() + offset, &value, 4);
    return out;
}

} // namespace qm::test

namespace qm::test {

// Scene records with their floats marked by owner, in the layouts of the light and
// waypoint readers.
inline MarkedBytes pointLightRecord(const std::string& name)
{
    MarkedBytes m;
    m.bytes.u32(0xAD90DA77).u32(0);
    m.f32(name, {1, 1, 1});
    m.bytes.u32(0).zeros(60).name8(name).name8("");
    m.pose(name);
    m.bytes.name8("").name8("").name8("").name8("").u32(2).u32(0).u8(0);
    m.pose(name, 1, 2, 3).f32(name, {2});
    return m;
}

inline MarkedBytes directLightRecord(const std::string& name)
{
    MarkedBytes m;
    m.bytes.u32(0xAD90DA77).u32(1);
    m.f32(name, {0.5f, 0.5f, 0.5f});
    m.bytes.u32(0).zeros(60).name8(name).name8("");
    m.pose(name);
    m.bytes.name8("").name8("").name8("").name8("").u32(2).u32(0).u8(0).u8(0);
    m.f32(name, {3, 40}).pose(name);
    return m;
}

inline MarkedBytes waypointHead(uint32_t kind, const std::string& name)
{
    MarkedBytes m;
    m.bytes.u32(0x3261AEFE).u32(kind).name8(name);
    return m.pose(name, 1, 0, 1);
}

// One waypoint of every kind, each with its type part's floats.
inline std::vector<MarkedBytes> waypointRecords()
{
    std::vector<MarkedBytes> out;
    out.push_back(waypointHead(0, "spawn"));
    MarkedBytes trigger = waypointHead(1, "trig_door");
    trigger.f32("trig_door", {1, 2, 1}).bytes.u32(0);
    out.push_back(trigger);
    MarkedBytes model = waypointHead(2, "statue");
    model.bytes.u32(0);
    model.f32("statue", {1, 1, 1}).bytes.i32(0).u16(5).text("stone").u16(0).u16(0);
    out.push_back(model);
    MarkedBytes camera = waypointHead(3, "cam_main.fixed");
    for (int i = 0; i < 36; ++i)
        camera.f32("cam_main.fixed", {0.25f});
    camera.f32("cam_main.fixed", {1, 100}).pose("cam_main.fixed", 0, 5, 0);
    out.push_back(camera);
    for (const auto& [kind, name] : {std::pair<uint32_t, const char*>{4, "fire"}, {5, "lamp_wp"}}) {
        MarkedBytes named = waypointHead(kind, name);
        named.bytes.u32(0);
        named.f32(name, {1, 1, 1}).bytes.name8("res");
        out.push_back(named);
    }
    MarkedBytes volume = waypointHead(6, "sound:hall");
    volume.bytes.u32(4);
    volume.f32("sound:hall", {-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2});
    out.push_back(volume);
    return out;
}

} // namespace qm::test
