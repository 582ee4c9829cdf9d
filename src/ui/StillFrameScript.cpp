/*
 * Exposes the overlay, its items, their rectangles and colours, and the text input box to Lua
 * through luabind. Small functions and templates adapt C++ members to signatures that can be
 * bound, and turn optional script arguments into null pointers on the way. The class tables then
 * list these adapters, mostly through scriptMethod and scriptSetter. Both register functions
 * declare their classes first and publish their global afterwards, so scripts start from
 * stillframe or unicode_edit.
 */
#include "ui/StillFrameScript.h"

#include "script/ScriptBinding.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableRef.h"
#include "ui/StillFrameData.h"
#include "ui/UnicodeInputBox.h"

#include <luabind/luabind.hpp>

#include <string>
#include <type_traits>

namespace qm {

namespace {

using Item = StillFrameDataItem;
using ItemRef = ScriptRef<Item>;

// A name argument as the overlay checks it: nil stays null.
std::string nameText(const luabind::object& value, bool& present)
{
    // Lua converts numbers to strings, so a number is as good a name as a string. A boolean, a
    // table or a function counts as absent, just like nil.
    present = luabind::type(value) == LUA_TSTRING || luabind::type(value) == LUA_TNUMBER;
    if (!present)
        return {};
    // lua_tostring converts a number in its stack slot. Pushing the value first means only that
    // temporary slot changes: 12 yields "12" while the script's variable stays a number.
    lua_State* L = value.interpreter();
    value.push(L);
    // The characters are copied before the pop, because Lua may collect the string once it has
    // left the stack. The copy ends at the first zero byte.
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

// The member function is a template argument, so create and get share one body and each instance
// is still a plain function that can be bound.
template <StillFrameDataItem* (StillFrameData::*Op)(const char*)>
Item* byName(StillFrameData& data, const luabind::object& name)
{
    bool present = false;
    const std::string text = nameText(name, present);
    // The pointer refers to the local string and is valid only during this call. An absent name
    // becomes null, which stays distinct from an empty one.
    return (data.*Op)(present ? text.c_str() : nullptr);
}

// Follows the same null rule as byName(), but has nothing to return.
void deleteByName(StillFrameData& data, const luabind::object& name)
{
    bool present = false;
    const std::string text = nameText(name, present);
    data.deleteByName(present ? text.c_str() : nullptr);
}

// A released image reaches the overlay as null, which refuses it with its own message.
void deleteImage(const ScriptRef<StillFrameData>& self, const ItemRef& image)
{
    // This function is bound directly, without scriptMethod, so it receives the handle and has to
    // check for itself that the overlay still exists. If it is gone, the call does nothing.
    if (StillFrameData* data = liveObject(self))
        data->remove(image.get());
}

int32_t countOf(StillFrameData& data)
{
    return data.count();
}
bool eventDebugOf(StillFrameData& data)
{
    return data.eventDebug;
}
void setEventDebug(StillFrameData& data, bool on)
{
    data.eventDebug = on;
}

// The plain auto return type drops references, so a script receives a copy of the value. Changing
// the item takes the matching setter.
template <auto Member>
auto fieldOf(Item& item)
{
    return item.*Member;
}
// The parameter type is derived from the member itself, so one template serves floats, integers,
// flags and strings, and follows the member if its type changes.
template <auto Member>
void setField(Item& item, std::remove_cvref_t<decltype(std::declval<Item&>().*Member)> value)
{
    item.*Member = value;
}
template <auto Member>
auto* partOf(Item& item)
{
    return &(item.*Member);
}
int32_t animFramesOf(Item& item)
{
    return item.animFrames;
}
// Goes through the item's own method, where QM_FIELD would assign the member directly and bypass
// it.
void setAnimFrames(Item& item, int32_t frames)
{
    item.setAnimFrames(frames);
}

// The texture setters differ only in the last three arguments of setTexture: the variant, then the
// mask flag, then the animation flag. Plain images use variant 0 with both flags off.
bool set(Item& item, const std::string& name)
{
    return item.setTexture(name, 0, false, false);
}
bool setIndex(Item& item, const std::string& name, int32_t variant)
{
    return item.setTexture(name, variant, false, false);
}
bool setAnim(Item& item, const std::string& name)
{
    return item.setTexture(name, 0, false, true);
}
bool setMask(Item& item, const std::string& name)
{
    return item.setTexture(name, 0, true, false);
}
bool setVideo(Item& item, const std::string& name)
{
    return item.setVideo(name);
}
// A font argument: nil keeps the item's font texture.
std::string fontText(const luabind::object& font, bool& present)
{
    return nameText(font, present);
}
// The nothrow cast gives an empty result for nil or for a value of another type, so both end up as
// null instead of raising an error.
ScriptVariable* variableOf(const luabind::object& value)
{
    const auto ref = luabind::object_cast_nothrow<ScriptVariableRef>(value);
    return ref ? ref->get() : nullptr;
}
// The font is taken as a raw Lua object so that nil can be passed. The local name has to outlive
// the setText call that reads its characters.
bool setTextString(Item& item, const std::string& text, float size, const luabind::object& font)
{
    bool present = false;
    const std::string name = fontText(font, present);
    return item.setText(text, size, present ? name.c_str() : nullptr);
}
bool setTextVariable(Item& item, const ScriptVariableRef& variable, float size, const luabind::object& font)
{
    bool present = false;
    const std::string name = fontText(font, present);
    return item.setTextFromVariable(variable.get(), size, present ? name.c_str() : nullptr);
}
// The form without a font argument passes null, the same as an explicit nil in the longer form.
bool setTextStringSized(Item& item, const std::string& text, float size)
{
    return item.setText(text, size, nullptr);
}
bool setTextVariableSized(Item& item, const ScriptVariableRef& variable, float size)
{
    return item.setTextFromVariable(variable.get(), size, nullptr);
}
bool setParticle(Item& item, const std::string& name)
{
    return item.setParticle(name);
}
bool setParticleMask(Item& item, const std::string& name)
{
    return item.setParticleMask(name);
}
// A nil handler reaches the item as null, while an empty string arrives as an empty string.
bool setEvent(Item& item, int32_t slot, const luabind::object& handler)
{
    bool present = false;
    const std::string text = nameText(handler, present);
    return item.setEvent(slot, present ? text.c_str() : nullptr);
}
std::string getEvent(Item& item, int32_t slot)
{
    return item.events().get(slot);
}
std::string getName(Item& item)
{
    return item.name();
}
bool attachModel(Item& item, const std::string& name)
{
    return item.attachModel(name);
}
bool attachModelAction(Item& item, const std::string& name, const std::string& action)
{
    return item.attachModel(name, action);
}
bool attachImage(Item& item, const ItemRef& image)
{
    return item.attachImage(image.get());
}
Item* attachedImage(Item& item)
{
    return item.attachedImage();
}
// The index is passed on unchanged; it is not shifted to Lua's habit of counting from 1.
Item* childsObject(Item& item, int32_t index)
{
    return item.childsObject(index);
}

// Rectangle and colour values get their own accessor pairs because fieldOf() and setField() are
// tied to Item.
template <auto Member>
float frameValue(ScriptFrame& f)
{
    return f.*Member;
}
template <auto Member>
void setFrameValue(ScriptFrame& f, float v)
{
    f.*Member = v;
}
template <auto Member>
float colorValue(ScriptColor& c)
{
    return c.*Member;
}
template <auto Member>
void setColorValue(ScriptColor& c, float v)
{
    c.*Member = v;
}

// The script name and the member are separate arguments because they can differ: the script's
// "auto" is a C++ keyword, so the member is autoWidth. Both accessors name the same member, which
// keeps reading and writing in step.
#define QM_FIELD(name, member) .property(name, scriptMethod<&fieldOf<&Item::member>>, scriptSetter<&setField<&Item::member>>)
// Here the script name is made from the member name, so renaming a member also renames the script
// property.
#define QM_FRAME(name) .property(#name, scriptMethod<&frameValue<&ScriptFrame::name>>, scriptSetter<&setFrameValue<&ScriptFrame::name>>)
#define QM_COLOR(name) .property(#name, scriptMethod<&colorValue<&ScriptColor::name>>, scriptSetter<&setColorValue<&ScriptColor::name>>)

// Returns a scope instead of registering anything, so that registerStillFrameClasses() can join it
// with the other classes in one module call.
luabind::scope imageClass()
{
    using namespace luabind;
    // Scripts hold items as ItemRef handles. Names bound more than once, such as setText and
    // attachModel, are overloads that luabind tells apart by argument count and type. Properties
    // given only a getter cannot be assigned: attached is read-only, while color, shadow_color,
    // frame and mask_frame can still be changed through their own fields.
    return class_<ItemRef>("Image")
        .def("classof", &scriptClassOf<Item>)
        .def("set", scriptMethod<&set>)
        .def("setIndex", scriptMethod<&setIndex>)
        .def("setAnim", scriptMethod<&setAnim>)
        .def("setMask", scriptMethod<&setMask>)
        .def("setVideo", scriptMethod<&setVideo>)
        .def("setText", scriptMethod<&setTextVariable>)
        .def("setText", scriptMethod<&setTextString>)
        .def("setText", scriptMethod<&setTextVariableSized>)
        .def("setText", scriptMethod<&setTextStringSized>)
        .def("setParticle", scriptMethod<&setParticle>)
        .def("resetParticle", scriptMethod<&Item::resetParticle>)
        .def("pauseParticle", scriptMethod<&Item::pauseParticle>)
        .def("setParticleMask", scriptMethod<&setParticleMask>)
        .def("setEvent", scriptMethod<&setEvent>)
        .def("getEvent", scriptMethod<&getEvent>)
        .def("getName", scriptMethod<&getName>)
        .def("attachModel", scriptMethod<&attachModel>)
        .def("attachModel", scriptMethod<&attachModelAction>)
        .def("attachImage", scriptMethod<&attachImage>)
        .def("deattach", scriptMethod<&Item::deattach>)
        .def("getAttachedImage", scriptMethod<&attachedImage>)
        .def("attach", scriptMethod<&Item::attach>)
        .def("childsCount", scriptMethod<&Item::childsCount>)
        .def("childsObject", scriptMethod<&childsObject>)
        .def("setEffect", scriptMethod<&Item::setEffect>)
        .def("testEffect", scriptMethod<&Item::testEffect>)
        QM_FIELD("tag", tag) QM_FIELD("state", state) QM_FIELD("order", order)
        QM_FIELD("particle_order", particleOrder) QM_FIELD("shadow_dx", shadowDx) QM_FIELD("shadow_dy", shadowDy)
        QM_FIELD("shadow_dw", shadowDw) QM_FIELD("shadow_dh", shadowDh) QM_FIELD("anim_speed", animSpeed)
        QM_FIELD("blur", blur) QM_FIELD("x", x) QM_FIELD("y", y) QM_FIELD("rx", rx) QM_FIELD("ry", ry)
        QM_FIELD("width", width) QM_FIELD("height", height) QM_FIELD("angle", angle) QM_FIELD("ax", ax)
        QM_FIELD("ay", ay) QM_FIELD("mx", mx) QM_FIELD("my", my) QM_FIELD("sx", sx) QM_FIELD("sy", sy)
        QM_FIELD("av", av) QM_FIELD("particle_x", particleX) QM_FIELD("particle_y", particleY)
        QM_FIELD("particle_mask_power", particleMaskPower) QM_FIELD("texture_frame_fps", textureFrameFps)
        QM_FIELD("texture_frame_pos", textureFramePos) QM_FIELD("blur_power", blurPower)
        QM_FIELD("blur_speed", blurSpeed) QM_FIELD("sharp", sharp) QM_FIELD("wrap_image", wrapImage)
        QM_FIELD("wrap_mask", wrapMask) QM_FIELD("autosize", autosize) QM_FIELD("autopose", autopose)
        QM_FIELD("visible", visible) QM_FIELD("auto", autoWidth) QM_FIELD("texture_frame_loop", textureFrameLoop)
        .property("anim_frames", scriptMethod<&animFramesOf>, scriptSetter<&setAnimFrames>)
        .property("attached", scriptMethod<&fieldOf<&Item::attached>>)
        .property("color", scriptMethod<&partOf<&Item::color>>)
        .property("shadow_color", scriptMethod<&partOf<&Item::shadowColor>>)
        .property("frame", scriptMethod<&partOf<&Item::frame>>)
        .property("mask_frame", scriptMethod<&partOf<&Item::maskFrame>>)
        .enum_("STILLFRAME_EFFECT")[(value("None", SFE_NONE), value("Show", SFE_SHOW), value("Hide", SFE_HIDE),
                                    value("Move", SFE_MOVE), value("Trace", SFE_TRACE), value("Size", SFE_SIZE),
                                    value("Rotate", SFE_ROTATE), value("Animate", SFE_ANIMATE),
                                    value("TextureAnimate", SFE_TEXTURE_ANIMATE))];
}

// Image and variable come in as raw Lua objects, so nil or a value of another type reaches the box
// as null instead of failing overload matching.
bool edit(UnicodeInputBox& box, const luabind::object& image, const luabind::object& variable, bool startEmpty)
{
    const auto item = luabind::object_cast_nothrow<ItemRef>(image);
    // Two cases lead to null here: the argument was no image at all, or its handle returned null.
    return box.edit(item ? item->get() : nullptr, variableOf(variable), startEmpty);
}
bool editEnabled(UnicodeInputBox& box)
{
    return box.enabled();
}
// The input box counterparts of fieldOf() and setField(), again copying the value in both
// directions.
template <auto Member>
auto boxField(UnicodeInputBox& box)
{
    return box.*Member;
}
template <auto Member>
void setBoxField(UnicodeInputBox& box, std::remove_cvref_t<decltype(std::declval<UnicodeInputBox&>().*Member)> value)
{
    box.*Member = value;
}

} // namespace

// The box is bound by address, so scripts work on the caller's object and not on a copy.
void registerUnicodeEditClass(lua_State* state, UnicodeInputBox& box)
{
    using namespace luabind;
    using Box = UnicodeInputBox;
    // A module call without a name places the class in Lua's global table. The enabled property
    // has no setter, so scripts change that state only through methods.
    module(state)[class_<ScriptRef<Box>>("UnicodeEdit")
                      .def("classof", &scriptClassOf<Box>)
                      .def("edit", scriptMethod<&edit>)
                      .def("apply", scriptMethod<&Box::apply>)
                      .def("cancel", scriptMethod<&Box::cancel>)
                      .property("enabled", scriptMethod<&editEnabled>)
                      .property("max_length", scriptMethod<&boxField<&Box::maxLength>>,
                                scriptSetter<&setBoxField<&Box::maxLength>>)
                      .property("font", scriptMethod<&boxField<&Box::font>>, scriptSetter<&setBoxField<&Box::font>>)
                      .property("onValidateText", scriptMethod<&boxField<&Box::onValidateText>>,
                                scriptSetter<&setBoxField<&Box::onValidateText>>)
                      .property("onFinish", scriptMethod<&boxField<&Box::onFinish>>,
                                scriptSetter<&setBoxField<&Box::onFinish>>)];
    // Has to follow the registration above: luabind can convert a handle to a Lua value only once
    // its class is known.
    globals(state)["unicode_edit"] = ScriptRef<Box>(&box);
}

void registerStillFrameClasses(lua_State* state, StillFrameData& overlay)
{
    using namespace luabind;
    // The extra parentheses make the commas luabind's operator that joins several scopes into one.
    // The two delete entries are overloads, one taking an image handle and one a name. On Color,
    // set changes r, g and b and leaves a as it was.
    module(state)[(class_<ScriptRef<StillFrameData>>("StillFrame")
                      .def("classof", &scriptClassOf<StillFrameData>)
                      .def("create", scriptMethod<&byName<&StillFrameData::create>>)
                      .def("get", scriptMethod<&byName<&StillFrameData::get>>)
                      .def("delete", &deleteImage)
                      .def("delete", scriptMethod<&deleteByName>)
                      .property("count", scriptMethod<&countOf>)
                      .property("event_debug", scriptMethod<&eventDebugOf>, scriptSetter<&setEventDebug>),
                  imageClass(),
                  class_<ScriptRef<ScriptFrame>>("Frame")
                      .def("classof", &scriptClassOf<ScriptFrame>)
                      QM_FRAME(x) QM_FRAME(y) QM_FRAME(dx) QM_FRAME(dy) QM_FRAME(sx) QM_FRAME(sy) QM_FRAME(sdx)
                      QM_FRAME(sdy),
                  class_<ScriptRef<ScriptColor>>("Color")
                      .def("classof", &scriptClassOf<ScriptColor>)
                      .def("set", scriptMethod<&ScriptColor::set>)
                      QM_COLOR(r) QM_COLOR(g) QM_COLOR(b) QM_COLOR(a))];
    // Published last, since assigning the handle needs the StillFrame class registered above.
    globals(state)["stillframe"] = ScriptRef<StillFrameData>(&overlay);
}

} // namespace qm
