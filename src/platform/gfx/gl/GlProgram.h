#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qm::gfx {

// One linked GLSL program of a vertex and a pixel stage. Vertex input register N is attribute
// location N; samplers sN read texture unit N.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles one stage; 0 with the compiler's log in `error` on failure.
    static std::uint32_t compile(bool pixel, const std::string& source, std::string& error);
    static void destroyShader(std::uint32_t shader);

    bool link(std::uint32_t vertexShader, std::uint32_t pixelShader, std::string& error);
    void use() const;
    // The uniform's location, -1 when the program does not use it.
    int location(std::string_view name);
    // The location of element `index` of a uniform array (GL 3.3 does not promise neighbouring
    // elements neighbouring locations); -1 past the elements the program reads.
    int element(std::string_view array, std::uint32_t index);

    // The constant bank serials this program last received, and from which state.
    struct Sent {
        const void* state = nullptr;
        std::uint64_t vertex[3] = {};
        std::uint64_t pixel[3] = {};
    };
    Sent sent;

private:
    std::uint32_t program_ = 0;
    std::map<std::string, int, std::less<>> locations_; // looked up without building a string
    // Per uniform array, one location per element the program reads, filled on first use.
    std::map<std::string, std::vector<int>, std::less<>> arrays_;
};

} // namespace qm::gfx
