// The item's text: glyph quads of a text in one of the game's fonts.
#include "model/KzMeshStream.h"
#include "script/ScriptHost.h"
#include "script/ScriptVariable.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameDataItem.h"
#include "ui/TextLayout.h"

#include <cstdio>

namespace qm {

namespace {

constexpr int32_t kGlyphStreamKind = 0; // position and one texture coordinate pair

} // namespace

void StillFrameDataItem::destroyGlyphs()
{
    if (glyphs_)
        glyphs_->releaseBuffer();
    glyphs_.reset();
}

// What a text showed goes: its glyphs, its font texture and the mask.
void StillFrameDataItem::releaseText()
{
    destroyGlyphs();
    image_.release(true);
    mask_.release(true);
}

bool StillFrameDataItem::setText(const std::string& text, float size, const char* font)
{
    fontSize = size;
    if (font)
        fontName = std::string(font).substr(0, kNameLimit);
    text_ = text;
    if (text.empty()) {
        if (glyphs_)
            releaseText();
        return true;
    }
    destroyGlyphs();
    mask_.release(true);
    if (!font && !image_.handler())
        font = "console";
    return layoutText(font, nullptr, &text);
}

bool StillFrameDataItem::setTextFromVariable(const ScriptVariable* variable, float size, const char* font)
{
    fontSize = size;
    if (font)
        fontName = std::string(font).substr(0, kNameLimit);
    if (!variable) {
        releaseText();
        if (ScriptHost* scripts = owner_.scriptHost())
            scripts->traceCall();
        return Log::error("Stillframe [%s] can't be set by NIL text ptr", name_.c_str());
    }
    // An item already showing text keeps its font texture: the layout reloads it only for
    // another font, so an edited text does not make the texture again at every change.
    if (glyphs_ && !imageMovie_)
        releaseAllButImage();
    else
        releaseAll();
    if (!font)
        font = "console";
    return layoutText(font, variable, nullptr);
}

// Lays out either the string or the variable's value; an empty value shows nothing.
bool StillFrameDataItem::layoutText(const char* font, const ScriptVariable* variable, const std::string* text)
{
    if (autoWidth)
        width = 0;
    TextLayout layout(owner_.fonts(), owner_.scriptHost());
    if (!layout.setFont(font, width, fontSize, &image_).ready())
        return false;
    frame.reset();
    glyphs_ = KzMeshStream::create(kGlyphStreamKind);
    float textHeight = height, textWidth = 0;
    bool ok = false;
    if (text) {
        ok = layout.setText(*glyphs_, text->c_str(), textHeight, textWidth);
    } else {
        std::string shown;
        switch (variable->type()) {
        case SVT_BOOLEAN: shown = variable->boolean() ? "true" : "false"; break;
        case SVT_STRING: shown = variable->text(); break;
        case SVT_NUMBER: {
            char number[64];
            std::snprintf(number, sizeof number, "%5.2f", double(variable->number()));
            shown = number;
            break;
        }
        case SVT_INVALID: shown = "invalid"; break;
        case SVT_ARRAY: shown = "array"; break;
        case SVT_2D_ARRAY: shown = "2darray"; break;
        default: break;
        }
        const bool wide = variable->type() == SVT_WSTRING;
        if (wide ? variable->wideText().empty() : shown.empty()) {
            releaseAll();
            return true;
        }
        ok = wide ? layout.setTextWide(*glyphs_, variable->wideText().c_str(), textHeight, textWidth)
                  : layout.setText(*glyphs_, shown.c_str(), textHeight, textWidth);
    }
    if (!ok) {
        releaseText();
        return false;
    }
    height = textHeight;
    if (textWidth > 0)
        width = textWidth;
    return true;
}

bool StillFrameDataItem::setTextKeepFont(const char* font, StillFrameDataItem* item, const std::string& text, float size)
{
    if (!item)
        return false;
    item->autoWidth = true;
    const std::string name = font ? std::string(font) : item->fontName;
    return item->setText(text, size < 0 ? item->fontSize : size, name.c_str());
}

bool StillFrameDataItem::setTextFromVariableKeepFont(const char* font, StillFrameDataItem* item,
                                                     const ScriptVariable* variable, float size)
{
    if (!item)
        return false;
    item->autoWidth = true;
    const std::string name = font ? std::string(font) : item->fontName;
    return item->setTextFromVariable(variable, size < 0 ? item->fontSize : size, name.c_str());
}

} // namespace qm
