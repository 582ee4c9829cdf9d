/*
 * Lays out a text as textured glyph quads in a mesh stream. setFont() comes first and resolves
 * font, alignment and size; setText() or setTextWide() then splits the text into words, and
 * build() measures them, picks a scale, breaks lines and writes the vertices. Words point into the
 * caller's text, which must stay alive during the call. Positions lie in a unit square centred on
 * the origin, and the real size is returned through height and width.
 */
#include "ui/TextLayout.h"

#include "core/log/Log.h"
#include "model/KzMeshStream.h"
#include "render/font/KzFontHandler.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"
#include "script/ScriptHost.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qm {

namespace {

// The index of a match is stored as alignment_, so this order has to agree with the alignment
// constants.
constexpr const char* kAlignmentNames[] = {"left", "right", "center", "align"};
constexpr const char kTabText[] = "        ";
// Must equal the length of kTabText, since tab words are read by this count.
constexpr int32_t kTabCount = 8;

bool isNewline(const char* p)
{
    // The written form needs its trailing space, so a backslash followed by "name" stays ordinary
    // text. The tests stop at the first mismatch and never read past the terminator.
    return p[0] == '\n' || (p[0] == '\\' && p[1] == 'n' && p[2] == ' ');
}

bool isTab(const char* p)
{
    return p[0] == '\t' || (p[0] == '\\' && p[1] == 't' && p[2] == ' ');
}

// Where the scan goes on after a newline or tab word: past the character, or past the
// letter of the three-character form (its space is skipped as any other).
const char* afterEscape(const char* p)
{
    return p[0] == '\\' ? p + 2 : p + 1;
}

// Drops a word's trailing space; a word without one keeps its characters.
bool dropTrailingSpace(TextWord& word)
{
    // Only the count shrinks; word.width and the glyph list keep the space, so the caller corrects
    // the line width itself.
    if (word.count <= 0)
        return false;
    const bool space = word.wide ? word.wide[word.count - 1] == u' ' : word.text[word.count - 1] == ' ';
    if (space)
        --word.count;
    return space;
}

} // namespace

TextLayout& TextLayout::setFont(const char* fontText, float maxWidth, float size, TextureHandle* texture)
{
    words_.clear();
    lines_.clear();
    font_ = nullptr;
    scale_ = lineHeight_ = 0;
    ready_ = false;
    alignment_ = kLeft;
    readFontText(fontText);
    font_ = findFont();
    // Without a font text the default font is used and the item's texture is left alone.
    if (fontText) {
        if (font_ && texture)
            loadTexture(*texture);
        else if (!font_)
            Log::error("Can`t find font [%s]", name_.c_str());
    }
    maxWidth_ = maxWidth;
    size_ = size;
    ready_ = true;
    return *this;
}

void TextLayout::readFontText(const char* fontText)
{
    if (!fontText) {
        name_ = "console";
        return;
    }
    // Longer names are cut at kFontTextLimit, and the scan for the terminator stops there too.
    name_.assign(fontText, strnlen(fontText, kFontTextLimit));
    // tolower is undefined for negative values, hence the cast to unsigned char.
    for (char& c : name_)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // "Arial.Center" becomes font "arial" with alignment 2. An unknown suffix is dropped as well
    // and leaves the text left-aligned.
    const size_t dot = name_.find('.');
    if (dot == std::string::npos)
        return;
    const std::string suffix = name_.substr(dot + 1);
    for (int32_t i = 0; i < 4; ++i)
        if (suffix == kAlignmentNames[i])
            alignment_ = i;
    name_.resize(dot);
}

const FontData* TextLayout::findFont()
{
    if (!fonts_)
        return nullptr;
    // The entry may be newly created, so its header is loaded on first use.
    ResourceEntry<KzFontHandler>& entry = fonts_->findOrCreate(name_).entry();
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.loadHeader(nullptr))
        return nullptr;
    return entry.data() ? &entry.data()->font : nullptr;
}

void TextLayout::loadTexture(TextureHandle& texture)
{
    // The old handler is released before the handle is given another name; an unchanged name keeps
    // its texture.
    if (name_ != texture.name()) {
        if (texture.handler())
            texture.release(true);
        texture.init(name_.c_str(), TextureHandle::kFlat, 0, 0, 0);
    }
    if (!texture.handler())
        texture.allocateDefault(0, false);
    if (DXTextureHandler* h = texture.handler(); h && !h->texture())
        h->allocate();
}

bool TextLayout::setText(KzMeshStream& stream, const char* text, float& height, float& width)
{
    if (!font_)
        return Log::error("Font not initialized. Cannot setup text");
    // Null counts as empty. A text without words returns false before the stream, height or width
    // is touched.
    if (!splitText(text ? text : ""))
        return false;
    return build(stream, height, width);
}

bool TextLayout::setTextWide(KzMeshStream& stream, const char16_t* text, float& height, float& width)
{
    if (!font_)
        return Log::error("Font not initialized. Cannot setup text");
    splitWide(text ? text : u"");
    return build(stream, height, width);
}

// A word keeps one trailing space and further spaces are skipped: "a", two spaces, "b" gives words
// of 2 and 1 characters.
bool TextLayout::splitText(const char* text)
{
    words_.clear();
    const char* p = text;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        TextWord word;
        word.text = p;
        for (;;) {
            if (!*p)
                break;
            if (*p == ' ') {
                ++word.count;
                ++p;
                break;
            }
            if (isNewline(p) || isTab(p)) {
                // A newline or tab ends the word before it without being consumed; the next pass
                // turns it into a word of its own.
                if (word.count > 0)
                    break;
                if (isNewline(p)) {
                    word.flags = TextWord::kLineBreak;
                    // The count of 1 includes the break in measuring and vertex reservation,
                    // although writeVertices() draws nothing for it.
                    word.count = 1;
                } else {
                    word.text = kTabText;
                    word.count = kTabCount;
                }
                p = afterEscape(p);
                break;
            }
            ++word.count;
            ++p;
        }
        words_.push_back(std::move(word));
    }
    return !words_.empty();
}

// Only spaces separate words here; newline and tab characters stay inside a word as ordinary
// codes.
void TextLayout::splitWide(const char16_t* text)
{
    words_.clear();
    const char16_t* p = text;
    for (;;) {
        while (*p == u' ')
            ++p;
        if (!*p)
            break;
        TextWord word;
        word.flags = TextWord::kWide;
        word.wide = p;
        while (*p && *p != u' ')
            ++p, ++word.count;
        if (*p == u' ')
            ++p, ++word.count;
        words_.push_back(std::move(word));
    }
}

// Fills in glyphs and unscaled widths, and returns the character count that sizes the stream.
int32_t TextLayout::measure()
{
    int32_t n = 0;
    for (TextWord& word : words_) {
        word.glyphs.resize(size_t(word.count));
        word.width = 0;
        for (int32_t i = 0; i < word.count; ++i) {
            // 8-bit characters are signed: bytes from 0x80 give codes from 0xFFFFFF80.
            const uint32_t code = word.wide ? uint32_t(word.wide[i]) : uint32_t(int32_t(int8_t(word.text[i])));
            const uint32_t glyph = font_->glyphOf(code);
            word.glyphs[size_t(i)] = {int32_t(glyph), font_->glyphs[glyph].advance};
            word.width += font_->glyphs[glyph].advance;
        }
        n += word.count;
    }
    return n;
}

float TextLayout::naturalWidth() const
{
    float widest = 0, line = 0;
    for (const TextWord& word : words_) {
        if (word.flags & TextWord::kLineBreak)
            line = 0;
        line += word.width;
        widest = std::max(widest, line);
    }
    return widest;
}

void TextLayout::breakLines(float space)
{
    lines_.assign(1, TextLine{});
    size_t lineStart = 0; // index of the current line's first word
    for (size_t i = 0; i < words_.size(); ++i) {
        TextWord& word = words_[i];
        // This reference points into lines_, so the line has to be adjusted before a push_back,
        // which may move the elements.
        TextLine& line = lines_.back();
        const float width = word.width * scale_;
        if (word.flags & TextWord::kLineBreak) {
            // The break becomes the first word of the new line, with no width, because
            // writeVertices() consumes words strictly by each line's count.
            lines_.push_back({1, 0});
            lineStart = i;
        } else if (line.width + width <= 1.0f) {
            ++line.words;
            line.width += width;
        } else if (line.words == 0) {
            // A word too wide for a whole line gets one to itself, and the next word starts on a
            // fresh line.
            line.words = 1;
            line.width = width;
            if (i != 0 && dropTrailingSpace(word))
                line.width -= space;
            lines_.push_back({});
            lineStart = i + 1;
        } else {
            // The line's last word loses its space so that right, centred and spread lines end at
            // visible text.
            if (dropTrailingSpace(words_[lineStart + size_t(line.words) - 1]))
                line.width -= space;
            lines_.push_back({1, width});
            lineStart = i;
        }
    }
}

bool TextLayout::build(KzMeshStream& stream, float& height, float& width)
{
    const float maxWidth = std::min(maxWidth_, kWidthLimit);
    const int32_t n = measure();
    if (n == 0) {
        if (scripts_)
            scripts_->traceCall();
        return Log::error("Try to show EMPTY string (spaces or tabs only)");
    }
    const float natural = naturalWidth();
    if (maxWidth != 0.0f) {
        // Converts font units to fractions of the line: size 16 and width 400 give 0.04, so an
        // advance of 0.5 takes 0.02.
        scale_ = size_ / maxWidth;
        width = maxWidth;
    } else {
        scale_ = natural > 0 ? size_ / natural : 0.0f;
        width = natural;
    }
    breakLines(font_->glyphs[0].advance * scale_);
    stream.freeVertices();
    // Six vertices per character, counted before breakLines() dropped any spaces, so fewer may be
    // written than reserved.
    for (int32_t i = 0; i < 6 * n; ++i)
        if (stream.appendVertex() < 0)
            return Log::error("Out of memory for text vertices");
    // Three lines with a font line height of 1.2 at size 10 give 36, while each takes a third of
    // the unit square.
    height = float(lines_.size()) * font_->lineHeight * size_;
    lineHeight_ = 1.0f / float(lines_.size());
    writeVertices(stream);
    return true;
}

void TextLayout::writeVertices(KzMeshStream& stream) const
{
    uint32_t vertex = 0;
    size_t next = 0;
    auto put = [&](float x, float y, float u, float v) {
        const float position[3] = {x, y, 0.0f};
        const float uv[2] = {u, v};
        stream.set(vertex, VertexComponent::Position, position);
        stream.set(vertex, VertexComponent::TexCoord0, uv);
        ++vertex;
    };
    for (size_t l = 0; l < lines_.size(); ++l) {
        const TextLine& line = lines_[l];
        const float top = float(l) * lineHeight_ - 0.5f;
        const float bottom = float(l + 1) * lineHeight_ - 0.5f;
        float x = -0.5f, gap = 0.0f;
        if (alignment_ == kRight)
            x = (1.0f - line.width) - 0.5f;
        else if (alignment_ == kCenter)
            x = (1.0f - line.width) / 2.0f - 0.5f;
        else if (alignment_ == kAlign && l + 1 < lines_.size() && line.words > 1 && line.width > kSpreadWidth)
            gap = std::max(0.0f, (1.0f - line.width) / float(line.words - 1));
        for (int32_t w = 0; w < line.words && next < words_.size(); ++w) {
            const TextWord& word = words_[next++];
            for (int32_t c = 0; c < word.count && !(word.flags & TextWord::kLineBreak); ++c) {
                // A negative glyph index falls back to glyph 0.
                const FontGlyph& g = font_->glyphs[size_t(std::max(0, word.glyphs[size_t(c)].index))];
                const float x1 = x + g.advance * scale_;
                // Two triangles share the diagonal from bottom left to top right.
                put(x, top, g.uLeft, g.vTop);
                put(x, bottom, g.uLeft, g.vBottom);
                put(x1, top, g.uRight, g.vTop);
                put(x, bottom, g.uLeft, g.vBottom);
                put(x1, top, g.uRight, g.vTop);
                put(x1, bottom, g.uRight, g.vBottom);
                x = x1;
            }
            x += gap;
        }
    }
}

} // namespace qm
