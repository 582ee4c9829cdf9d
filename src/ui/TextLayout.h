#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class FontData;
class FontManager;
class KzMeshStream;
class ScriptHost;
class TextureHandle;

// One word of a text: its characters (a trailing space included) and their glyphs.
struct TextWord {
    static constexpr uint8_t kLineBreak = 2;
    static constexpr uint8_t kWide = 4;
    struct Glyph {
        int32_t index = 0;
        float advance = 0;
    };

    uint8_t flags = 0;
    const char* text = nullptr;      // 8-bit words
    const char16_t* wide = nullptr;  // UTF-16 words
    int32_t count = 0;
    float width = 0; // font units
    std::vector<Glyph> glyphs;
};

// One line: its number of words and its width in box units (1 is the box's width).
struct TextLine {
    int32_t words = 0;
    float width = 0;
};

// Lays a text out in a bitmap font: words, lines and alignment, written as two textured
// triangles per character into a position + texture coordinate stream in the box
// -0.5 .. 0.5. Built on the stack for one text.
class TextLayout {
public:
    enum Alignment : int32_t { kLeft = 0, kRight = 1, kCenter = 2, kAlign = 3 };
    static constexpr size_t kFontTextLimit = 255;
    static constexpr float kWidthLimit = 1024.0f;
    static constexpr float kSpreadWidth = 0.75f;

    // Without fonts every font is missing; the script host gives the script position.
    explicit TextLayout(FontManager* fonts, const ScriptHost* scripts = nullptr) : fonts_(fonts), scripts_(scripts) {}

    // A font text "name[.left|.right|.center|.align]", or null for "console" (the
    // texture handle is then left alone). The font's texture is loaded into the handle.
    TextLayout& setFont(const char* fontText, float maxWidth, float size, TextureHandle* texture);
    bool setText(KzMeshStream& stream, const char* text, float& height, float& width);
    bool setTextWide(KzMeshStream& stream, const char16_t* text, float& height, float& width);

    bool ready() const { return ready_; }
    int32_t alignment() const { return alignment_; }
    const FontData* font() const { return font_; }
    const std::string& fontName() const { return name_; }
    const std::vector<TextWord>& words() const { return words_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    float scale() const { return scale_; }
    float lineHeight() const { return lineHeight_; }

private:
    void readFontText(const char* fontText);
    const FontData* findFont();
    void loadTexture(TextureHandle& texture);
    bool splitText(const char* text);
    void splitWide(const char16_t* text);
    // Measures, breaks into lines and writes the vertices; false when nothing is to be drawn.
    bool build(KzMeshStream& stream, float& height, float& width);
    int32_t measure();
    float naturalWidth() const;
    void breakLines(float space);
    void writeVertices(KzMeshStream& stream) const;

    FontManager* fonts_;
    const ScriptHost* scripts_;
    std::string name_;
    int32_t alignment_ = kLeft;
    const FontData* font_ = nullptr;
    float scale_ = 0;
    float lineHeight_ = 0;
    float maxWidth_ = 0;
    std::vector<TextWord> words_;
    std::vector<TextLine> lines_;
    float size_ = 0;
    bool ready_ = false;
};

} // namespace qm
