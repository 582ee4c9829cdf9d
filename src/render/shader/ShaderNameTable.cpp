/*
 * Holds the fixed link between shader numbers, shader names and effect source ids, with lookups in
 * both directions. ShaderEntry asks by number for its name and source id. An unused or
 * out-of-range number gives an empty name and a negative id, which the entry takes as having
 * nothing to load.
 */
#include "render/shader/ShaderNameTable.h"

#include <cstring>

namespace qm {

namespace {

using Named = ShaderNameTable::Named;

// Stands for unused slots and is also the answer for numbers outside the tables.
constexpr Named kNone{"", -1};

// The position is the shader number, so VS_RAINMAP is 2, and inserting or removing a row renumbers
// all that follow. Unused slots must be written out as kNone: one left out at the end would hold a
// null name, which numberIn cannot compare.
const Named kVertex[ShaderNameTable::kVertexCount] = {
    kNone, kNone, {"VS_RAINMAP", 201}, kNone, {"VS_RAINMAP_DROP", 201}, {"VS_RAINMAP_RIPPLE", 201},
    {"VS_HDR_plain", 255}, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    {"VS_SHADOWD", 201}, {"VS_SHADOWCAST", 201}, {"VS_OPSC", 201}, {"VS_OPSC1", 201}, {"VS_OPS1", 201},
    {"VS_OPS2", 201}, {"VS_OPS3", 201}, kNone, {"VS_PARTICLE20", 225}, {"VS_DYNAMIC20", 240},
    {"VS_WATER20", 244}, {"VS_WATER20NORM", 245}, {"VS_VDEBUG", 210}, {"VS_DEPH", 211}, kNone, kNone,
};

// Numbered separately from the vertex table: PS_DEPH is 28 here while VS_DEPH is 29 there.
const Named kPixel[ShaderNameTable::kPixelCount] = {
    kNone, kNone, {"PS_RAINMAP", 201}, {"PS_RAINMAP_RENDER", 201}, {"PS_HDR_downsample", 255},
    {"PS_HDR_blur", 255}, {"PS_HDR_tonemap", 255}, {"PS_HDR_bright", 255}, {"PS_HDR_bright2", 255},
    {"PS_HDR_bloom", 255}, {"PS_HDR_hdr", 255}, {"PS_HDR_downluminance", 255}, {"PS_HDR_luminance", 255},
    {"PS_SHADOWCAST", 201}, {"PS_OPS_C", 201}, {"PS_OPS_CRGB", 201}, {"PS_OPS_RGB1", 201}, {"PS_OPS_A1", 201},
    {"PS_OPS_RGB1_ADD_A2", 201}, {"PS_OPS_RGB1_LERP_RGB2", 201}, {"PS_OPS_A1_LERP_RGB2", 201},
    {"PS_OPS_RGB1_ADD_A2_LERP_RGB3", 201}, kNone, {"PS_PARTICLE20", 225}, {"PS_WATER20", 244},
    {"PS_WATER20NORM", 245}, {"PS_DYNAMIC20", 240}, {"PS_VDEBUG", 210}, {"PS_DEPH", 211}, kNone, kNone,
};

struct SourceFile {
    int32_t id;
    const char* file;
};

// Searched from the start, so the order is free. The ids from 801 on belong to include files and
// appear in neither shader table.
const SourceFile kSources[] = {
    {201, "f_misc_11_ops.fx"},     {210, "f_vertex_debug.fx"}, {211, "f_deph.fx"},
    {244, "f_20_water.fx"},        {245, "f_20_water_normal.fx"}, {240, "f_20_dynamic.fx"},
    {225, "f_11_particle.fx"},     {255, "f_20_hdr.fx"},        {801, "hbasedefs.fxh"},
    {802, "hcore.fxh"},            {803, "hengine.fxh"},        {804, "hlightdefs.fxh"},
    {805, "hlights.fxh"},          {806, "hskeleton.fxh"},      {807, "htime.fxh"},
    {808, "htransforms.fxh"},      {809, "hvertexformat.fxh"},  {810, "hparticledefs.fxh"},
    {811, "hdynamic.fxh"},
};

int32_t numberIn(const Named* table, int32_t count, const char* name)
{
    // An empty name is refused first, because it would otherwise match the unused slot 0.
    if (!name || !*name)
        return -1;
    // The comparison is case-sensitive, and the first match wins.
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0)
            return i;
    return -1;
}

} // namespace

ShaderNameTable::Named ShaderNameTable::vertex(int32_t number)
{
    // Returned by value; the name inside points to a string literal and stays valid.
    return number >= 0 && number < kVertexCount ? kVertex[number] : kNone;
}

ShaderNameTable::Named ShaderNameTable::pixel(int32_t number)
{
    return number >= 0 && number < kPixelCount ? kPixel[number] : kNone;
}

int32_t ShaderNameTable::vertexNumber(const char* name)
{
    return numberIn(kVertex, kVertexCount, name);
}

int32_t ShaderNameTable::pixelNumber(const char* name)
{
    return numberIn(kPixel, kPixelCount, name);
}

const char* ShaderNameTable::sourceFile(int32_t sourceId)
{
    for (const SourceFile& s : kSources)
        if (s.id == sourceId)
            return s.file;
    return "";
}

} // namespace qm
