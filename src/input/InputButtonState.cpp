// The virtual buttons' bindings in the configuration and their part of a save game.
#include "input/InputVirtualButton.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

// Handler names are read through a 2048-byte buffer in the save format.
constexpr uint32_t kLongestHandlerName = 2047;

// Button 3 gives "forward_0" and "forward_1". The index is not checked here, so callers run
// validButton first.
std::string bindingKey(int32_t button, int which)
{
    std::string name = std::string(buttonDefaults()[size_t(button)].configName).substr(0, 127);
    return (name + (which == 0 ? "_0" : "_1")).substr(0, 127);
}

bool validButton(int32_t button)
{
    return button >= 0 && button < kVirtualButtonCount;
}

} // namespace

// Every binding is written, a cleared one as "NONE", so the file says what the buttons are.
void InputVirtualButton::writeBinding(IniFile& config, const char* section, int32_t button) const
{
    if (!validButton(button))
        return;
    const InputVirtualButtonValue& v = values_[size_t(button)];
    IniCategory& category = config.category(section);
    const int32_t codes[2] = {v.action0, v.action1};
    for (int which = 0; which < 2; ++which) {
        const std::string name = bindingKey(button, which);
        // The code indexes the name table below, so a bad one must be skipped. The button's other
        // binding is still written.
        if (codes[which] < 0 || codes[which] > key::None) {
            Log::error("Key binding [%s] out of range: %i", name.c_str(), codes[which]);
            continue;
        }
        category.variable(name).setString(keyNames()[size_t(codes[which])]);
    }
}

void InputVirtualButton::readBinding(IniFile& config, const char* section, int32_t button)
{
    if (!validButton(button))
        return;
    InputVirtualButtonValue& v = values_[size_t(button)];
    IniCategory& category = config.category(section);
    int32_t* codes[2] = {&v.action0, &v.action1};
    for (int which = 0; which < 2; ++which) {
        // Starts as the current code, which is also passed as the second argument, so a call that
        // leaves it alone keeps the binding as it was.
        int code = *codes[which];
        category.variable(bindingKey(button, which)).getEnum(code, *codes[which], keyNames());
        *codes[which] = code;
    }
}

// The layout is three single bytes, a 32-bit code and then 65 length-prefixed names in slot order;
// read() must take them in exactly this order. The key bindings are not part of it, as they live
// in the configuration.
void InputVirtualButton::write(StreamWriter& out) const
{
    out.u8(reserved).u8(catching ? 1 : 0).u8(run ? 1 : 0).i32(catchedButton);
    for (const std::string& name : handlers_) {
        // read() accepts at most 2047 bytes for a name, so a longer one fails the stream now and
        // not at the next load. What was written before it stays in the stream.
        if (name.size() > kLongestHandlerName) {
            Log::error("Handler name too long to save: %.64s...", name.c_str());
            out.fail();
            return;
        }
        out.lengthPrefixedString(name);
    }
}

// Reads everything into locals and takes it over only once the stream is known to be good, so a
// damaged or short save leaves the buttons unchanged.
bool InputVirtualButton::read(StreamReader& in)
{
    const uint8_t savedReserved = in.u8();
    const bool savedCatching = in.u8() != 0;
    const bool savedRun = in.u8() != 0;
    const int32_t savedCatched = in.i32();
    std::array<std::string, kHandlerSlotCount> names;
    for (std::string& name : names)
        name = in.lengthPrefixedString(kLongestHandlerName);
    // One check after all reads is enough, because nothing read so far has been used.
    if (in.failed())
        return false;
    reserved = savedReserved;
    catching = savedCatching;
    run = savedRun;
    catchedButton = savedCatched;
    handlers_ = std::move(names);
    return true;
}

} // namespace qm
