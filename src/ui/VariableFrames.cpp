/*
 * Turns a script table stored by columns into still frames. FrameBuilder::run() finds the columns
 * once, then wraps each row index in a Row, whose readers give a fallback where a cell is missing
 * or empty. A row with an image is checked, created in the overlay and given its texture, look,
 * particle and text in that order, as later steps read what earlier ones set. A reported problem
 * clears ok_ but the remaining rows are still tried, so a false result can come with a partly
 * filled overlay.
 */
#include "ui/VariableFrames.h"

#include "core/log/Log.h"
#include "script/ScriptVariable.h"
#include "ui/StillFrameData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace qm {

namespace {

// The columns in the order they are looked up.
enum Column {
    // The order must match kColumns, which is indexed by these values. ON_OVER to ON_ACTION must
    // also stay together in the order of the event slots, because applyLook() reaches them as
    // ON_OVER + slot.
    IGNORE, NAME, TAG, U, V, DU, DV, SU, SV, SDU, SDV, WRAP, IMAGE_DX, IMAGE_DY, IMAGE, R, G, B, A, STATE, VISIBLE,
    ATTACHED, AX, AY, ANGLE, ORDER, PARTICLE_ORDER, BLUR, BLUR_POWER, BLUR_SPEED, ON_OVER, ON_OUT, ON_DOWN, ON_UP,
    ON_DOWN1, ON_UP1, ON_ACTION, X, Y, DX, DY, TEXT, PARTICLE, PARTICLE_MASK, PARTICLE_PAUSE, PARTICLE_X,
    PARTICLE_Y, PARTICLE_POWER, FONT_SIZE, FONT, TEXT_X, TEXT_Y, TEXT_DX, COLUMN_COUNT
};

constexpr std::array<const char*, COLUMN_COUNT> kColumns = {"ignore", "name", "tag", "u", "v", "du", "dv", "su",
    "sv", "sdu", "sdv", "wrap", "image_dx", "image_dy", "image", "r", "g", "b", "a", "state", "visible", "attached",
    "ax", "ay", "angle", "order", "particle_order", "blur", "blur_power", "blur_speed", "onOver", "onOut", "onDown",
    "onUp", "onDown1", "onUp1", "onAction", "x", "y", "dx", "dy", "text", "particle", "particle_mask",
    "particle_pause", "particle_x", "particle_y", "particle_power", "font_size", "font", "text_x", "text_y",
    "text_dx"};

// The other columns, font among them, are read without this type check.
constexpr std::array<Column, 12> kStringColumns = {NAME, IMAGE, ON_OVER, ON_OUT, ON_DOWN, ON_UP, ON_DOWN1, ON_UP1,
    ON_ACTION, TEXT, PARTICLE, PARTICLE_MASK};
constexpr std::array<Column, 8> kRequired = {NAME, TAG, U, V, DU, DV, IMAGE_DX, IMAGE_DY};
// The texture columns and the size each is divided by; the first four are required.
constexpr std::array<std::pair<Column, Column>, 8> kTextureColumns = {{{U, IMAGE_DX}, {DU, IMAGE_DX}, {V, IMAGE_DY},
    {DV, IMAGE_DY}, {SU, IMAGE_DX}, {SDU, IMAGE_DX}, {SV, IMAGE_DY}, {SDV, IMAGE_DY}}};
// The largest float below 2^31: integer cells stop there.
constexpr float kIntegerLimit = 2147483520.0f;

// One row's cells: none where the column is missing or shorter than the table.
class Row {
public:
    Row(const std::array<ScriptVariable*, COLUMN_COUNT>& columns, int32_t index)
    {
        // The index starts at 1, as run() counts.
        for (size_t c = 0; c < COLUMN_COUNT; ++c)
            cells_[c] = columns[c] ? ScriptVariable::getByIndex(columns[c], index) : nullptr;
    }

    ScriptVariable* cell(Column c) const { return cells_[size_t(c)]; }
    // A cell that exists but is empty counts as absent here, while cell() still returns it.
    bool has(Column c) const { return cell(c) && cell(c)->type() != SVT_EMPTY; }
    float number(Column c, float fallback = 0) const { return has(c) ? cell(c)->toNumber() : fallback; }
    // Beyond the int range a cell stops at the limit; NaN leaves the fallback.
    int32_t integer(Column c, int32_t fallback = 0) const
    {
        if (!has(c))
            return fallback;
        const float value = cell(c)->toNumber();
        // clamp() would pass NaN through, and casting NaN or a float of 2^31 to int32_t is
        // undefined, so both are dealt with before the cast.
        return std::isnan(value) ? fallback : int32_t(std::clamp(value, -kIntegerLimit, kIntegerLimit));
    }
    std::string text(Column c, const char* fallback = "") const { return has(c) ? cell(c)->toText() : fallback; }

private:
    std::array<ScriptVariable*, COLUMN_COUNT> cells_{};
};

class FrameBuilder {
public:
    FrameBuilder(ScriptVariable& node, StillFrameData& overlay, ScriptVariable* locales)
        : node_(node), overlay_(overlay), locales_(locales)
    {
    }

    bool run();

private:
    void fail() { ok_ = false; }
    void checkStrings(const Row& row);
    std::string itemName(const Row& row) const;
    bool hasRequired(const Row& row, int32_t index);
    bool hasFiniteTexture(const Row& row, int32_t index);
    void buildRow(const Row& row, const std::string& name);
    void applyTexture(const Row& row, StillFrameDataItem& item);
    void applyLook(const Row& row, StillFrameDataItem& item);
    void applyParticle(const Row& row, StillFrameDataItem& item);
    void addText(const Row& row, StillFrameDataItem& item);

    ScriptVariable& node_;
    StillFrameData& overlay_;
    ScriptVariable* locales_;
    std::array<ScriptVariable*, COLUMN_COUNT> columns_{};
    // Once false it stays false; run() returns it after the last row.
    bool ok_ = true;
};

bool FrameBuilder::run()
{
    ScriptVariable* table = node_.findChild("sf");
    if (!table)
        return Log::error("Can't find variable child [sf]");
    for (size_t c = 0; c < COLUMN_COUNT; ++c)
        columns_[c] = table->findChild(kColumns[c]);
    // The table's first column sets the number of rows: if it has 5 cells and another column has
    // 7, the last two of that one are not read.
    const size_t rows = table->children().empty() ? 0 : table->children().front().children().size();
    for (size_t e = 1; e <= rows; ++e) {
        const Row row(columns_, int32_t(e));
        // Runs before the skip below, so a wrong type in an ignored row also makes the result
        // false.
        checkStrings(row);
        const std::string name = itemName(row);
        // Any non-empty ignore cell skips the row, whatever its value, 0 included.
        if (!row.has(IMAGE) || row.has(IGNORE))
            continue;
        if (hasRequired(row, int32_t(e)) && hasFiniteTexture(row, int32_t(e)))
            buildRow(row, name);
    }
    return ok_;
}

void FrameBuilder::checkStrings(const Row& row)
{
    // A wrong type is reported but does not stop the row, whose cells are still read through
    // toText().
    for (const Column c : kStringColumns) {
        const ScriptVariable* cell = row.cell(c);
        if (row.has(c) && cell->type() != SVT_STRING && cell->type() != SVT_WSTRING) {
            ScriptVariable::error(cell, "Expected type [string]");
            fail();
        }
    }
}

std::string FrameBuilder::itemName(const Row& row) const
{
    // A name "door" with tag 3 gives "door3", so rows can share a name and differ by tag. Without
    // both values the name of the cell's own variable is used.
    if (row.has(NAME) && row.has(TAG))
        return row.text(NAME) + std::to_string(row.integer(TAG));
    return row.cell(NAME) ? row.cell(NAME)->name() : std::string();
}

// A row with an image needs the columns that name it and cut its texture.
bool FrameBuilder::hasRequired(const Row& row, int32_t index)
{
    // Looks for the cell, not for a value in it: an empty u cell passes and reads as 0.
    for (const Column c : kRequired)
        if (!row.cell(c)) {
            Log::error("image_Create(): row %i has no [%s] column: skipped", index, kColumns[size_t(c)]);
            fail();
            return false;
        }
    return true;
}

// A zero image size (or a cell beyond the float range) leaves no texture rectangle to draw.
bool FrameBuilder::hasFiniteTexture(const Row& row, int32_t index)
{
    for (size_t i = 0; i < kTextureColumns.size(); ++i) {
        const auto [c, size] = kTextureColumns[i];
        // 64 / 0 is infinite and 0 / 0 is NaN, and both are refused. The four required columns are
        // tested even when empty, reading 0; an optional one is tested only when it has a value.
        if ((i < 4 || row.has(c)) && !std::isfinite(row.number(c) / row.number(size))) {
            Log::error("image_Create(): row %i has no finite texture rectangle (image_dx %g, image_dy %g): skipped",
                       index, double(row.number(IMAGE_DX)), double(row.number(IMAGE_DY)));
            fail();
            return false;
        }
    }
    return true;
}

void FrameBuilder::buildRow(const Row& row, const std::string& name)
{
    StillFrameDataItem* item = overlay_.create(name.c_str());
    if (!item) {
        Log::error("Fail to create stillframe with name [%s]", name.c_str());
        fail();
        return;
    }
    ScriptRef<StillFrameDataItem> held(item);
    // applyLook() must run before applyParticle(), which subtracts the item's x and y. The blur
    // fields must be set before addText(), which copies them.
    applyTexture(row, *item);
    applyLook(row, *item);
    if (row.has(PARTICLE))
        applyParticle(row, *item);
    item->blur = row.integer(BLUR, item->blur);
    item->blurPower = row.number(BLUR_POWER, item->blurPower);
    item->blurSpeed = row.number(BLUR_SPEED, item->blurSpeed);
    if (row.has(TEXT) && held.get())
        addText(row, *item);
}

void FrameBuilder::applyTexture(const Row& row, StillFrameDataItem& item)
{
    const float w = row.number(IMAGE_DX), h = row.number(IMAGE_DY);
    // A u of 128 with an image_dx of 512 gives 0.25. hasFiniteTexture() has already refused sizes
    // that would make these quotients infinite or NaN.
    item.frame.x = row.number(U) / w, item.frame.dx = row.number(DU) / w;
    item.frame.y = row.number(V) / h, item.frame.dy = row.number(DV) / h;
    if (row.has(SU))
        item.frame.sx = row.number(SU) / w;
    if (row.has(SDU))
        item.frame.sdx = row.number(SDU) / w;
    if (row.has(SV))
        item.frame.sy = row.number(SV) / h;
    if (row.has(SDV))
        item.frame.sdy = row.number(SDV) / h;
    if (row.has(WRAP))
        item.wrapImage = row.cell(WRAP)->toBoolean();
    const std::string image = row.text(IMAGE);
    // An image that cannot be set is reported, yet the item stays and the rest of its row is
    // applied.
    if (!item.setTexture(image, 0, false, false)) {
        ScriptVariable::error(&node_, "Can't set image [%s]", image.c_str());
        fail();
    }
}

void FrameBuilder::applyLook(const Row& row, StillFrameDataItem& item)
{
    item.setColor(row.number(R, 0.5f), row.number(G, 0.5f), row.number(B, 0.5f), row.number(A, 1.0f));
    item.tag = row.integer(TAG);
    item.state = row.integer(STATE);
    if (row.has(VISIBLE))
        item.visible = row.cell(VISIBLE)->isTrue();
    // Any value in the attached cell switches attachment on; ax and ay are read only then, as 0
    // when absent.
    if (row.has(ATTACHED)) {
        item.attached = true;
        item.ax = row.number(AX);
        item.ay = row.number(AY);
    }
    item.order = row.integer(ORDER);
    // integer() stops at 2147483520, so adding 1 cannot overflow.
    item.particleOrder = row.integer(PARTICLE_ORDER, item.order + 1);
    for (int32_t slot = 0; slot <= S_EVENT_ACTION; ++slot) {
        const Column c = Column(ON_OVER + slot);
        if (row.has(c))
            item.setEvent(slot, row.text(c).c_str());
    }
    // Without a cell the item keeps the value it already has.
    item.x = row.number(X, item.x);
    item.y = row.number(Y, item.y);
    item.width = row.number(DX, item.width);
    item.height = row.number(DY, item.height);
    item.angle = row.number(ANGLE, item.angle);
}

void FrameBuilder::applyParticle(const Row& row, StillFrameDataItem& item)
{
    item.setParticle(row.text(PARTICLE));
    if (row.has(PARTICLE_PAUSE))
        item.pauseParticle(row.cell(PARTICLE_PAUSE)->toBoolean());
    // The cell uses the same coordinates as x, while the field is an offset from the item:
    // particle_x 300 with x 100 gives 200.
    if (row.has(PARTICLE_X))
        item.particleX = row.number(PARTICLE_X) - item.x;
    if (row.has(PARTICLE_Y))
        item.particleY = row.number(PARTICLE_Y) - item.y;
    if (row.has(PARTICLE_POWER))
        item.particleMaskPower = row.number(PARTICLE_POWER);
    if (row.has(PARTICLE_MASK))
        item.setParticleMask(row.text(PARTICLE_MASK));
}

void FrameBuilder::addText(const Row& row, StillFrameDataItem& item)
{
    const std::string name = item.name() + "_text";
    StillFrameDataItem* text = overlay_.create(name.c_str());
    if (!text) {
        Log::error("Fail to create text stillframe with name [%s]", name.c_str());
        fail();
        return;
    }
    const float size = row.number(FONT_SIZE, 1.0f);
    const std::string font = row.text(FONT, "default");
    ScriptVariable* cell = row.cell(TEXT);
    // checkStrings() lets SVT_WSTRING through, but the path into the locales must be SVT_STRING.
    // The lookup goes on after the report.
    if (cell->type() != SVT_STRING) {
        ScriptVariable::error(cell, "Expected localization text entry with type [string]");
        fail();
    }
    const std::string path = cell->toText();
    ScriptVariable* found = nullptr;
    if (!locales_) {
        Log::error("\n\nCan't find script variable [%s.%s]", "locales", path.c_str());
        // test() comes before get() so that an unknown path is reported at this cell and found
        // stays null. The text item is then still placed and attached, only without text.
        fail();
    } else if (!ScriptVariable::test(locales_, path.c_str())) {
        ScriptVariable::error(cell, "Can't find localization with way [%s]", path.c_str());
        fail();
    } else {
        found = ScriptVariable::get(locales_, path.c_str());
    }
    text->x = row.number(TEXT_X, text->x);
    text->y = row.number(TEXT_Y, text->y);
    text->width = row.number(TEXT_DX, text->width);
    if (found && !text->setTextFromVariable(found, size, font.c_str())) {
        ScriptVariable::error(cell, "Can't set text");
        fail();
    }
    text->order = item.order + 1;
    text->attachImage(&item);
    text->visible = item.visible;
    text->angle = item.angle;
    text->blur = item.blur;
    text->blurPower = item.blurPower;
    text->blurSpeed = item.blurSpeed;
    // The text is black whatever r, g, b and a say; those columns colour the frame alone.
    text->setColor(0, 0, 0, 1);
}

} // namespace

bool buildFramesFromVariable(ScriptVariable& node, StillFrameData& overlay, ScriptVariable* locales)
{
    return FrameBuilder(node, overlay, locales).run();
}

} // namespace qm
