#pragma once

#include <cstdint>

namespace qm {

class Material;
class MultyShader;
class ShaderEntry;
class ShaderSet;
struct ShaderDrawState;

// The small steps every element pass repeats: draw-state writes that clear the applied flag
// only on a change, constant writes that do nothing for a shader without the constant.
class PassState {
public:
    static ShaderSet* shaders();
    static int32_t details();
    static void depth(int32_t function);
    static void alphaTest(int32_t mode);
    static void blend(int32_t mode);
    static void cull(int32_t mode);
    static void fogOff();
    static void solidFill();
    static void set4(ShaderEntry* entry, int32_t variable, float x, float y, float z, float w);
    // Clears the binder's changed flag, so that a following write uploads only a new value.
    static void drop(ShaderEntry* entry, int32_t variable);
    static void markChanged(ShaderEntry* entry, int32_t variable);
    static void engineMatrix(ShaderEntry* entry, int32_t variable, int32_t kind);
    static void engineTime(ShaderEntry* vertex, ShaderEntry* pixel);
    // Makes the current key's variants current; a missing one fails the material.
    static bool select(MultyShader& shader, Material& material);
    static ShaderEntry* vertex();
    static ShaderEntry* pixel();
};

} // namespace qm
