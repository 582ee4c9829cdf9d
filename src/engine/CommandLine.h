#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qm {

// The launch record. The command line is not read: the list stays empty and the
// flags 0; start-up sets the launch mode to 10, playing the game.
struct CommandLine {
    static constexpr int32_t kPlayGame = 10;
    static constexpr uint32_t kLanguageGiven = 0x0002;

    std::vector<std::array<char, 128>> arguments;
    uint32_t flags = 0;
    int32_t reserved = 0;
    int32_t launchMode = 0;
};

// The entry point's four arguments, in order.
struct StartArguments {
    void* instance = nullptr;
    void* previousInstance = nullptr;
    const char* commandLine = nullptr;
    int32_t showCommand = 0;
};

} // namespace qm
