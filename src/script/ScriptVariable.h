#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/log/Log.h"
#include "script/ScriptReferable.h"
#include "script/ScriptVariableRef.h"

namespace qm {

enum ScriptVariableType : uint32_t {
    SVT_EMPTY = 0,
    SVT_BOOLEAN = 1,
    SVT_STRING = 2,
    SVT_WSTRING = 3,
    SVT_NUMBER = 4,
    SVT_INVALID = 5,
    SVT_ARRAY = 6,
    SVT_2D_ARRAY = 7,
    SVT_LAST = SVT_2D_ARRAY
};

// One node of a script-variable tree, addressed by dotted paths of node names.
class ScriptVariable : public ScriptReferable<ScriptVariable> {
public:
    static constexpr const char* kClassName = "Variable";
    // Scripts hold nodes by handle and way down (ScriptVariableRef.h).
    using ScriptRefType = ScriptVariableRef;
    static constexpr size_t kNameLimit = 63;
    static constexpr uint32_t kChangedFlag = 0x2;
    static constexpr size_t kFullPathLimit = 1023;

    explicit ScriptVariable(std::string_view name = "", ScriptVariableType type = SVT_EMPTY);

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = std::string(name.substr(0, kNameLimit)); }
    ScriptVariableType type() const { return type_; }
    // Changes the type alone, keeping whatever value is stored.
    void setType(ScriptVariableType type) { type_ = type; }
    uint32_t flags() const { return flags_; }
    bool changed() const { return (flags_ & kChangedFlag) != 0; }
    void setChanged(bool changed) { flags_ = changed ? flags_ | kChangedFlag : flags_ & ~kChangedFlag; }
    std::vector<ScriptVariable>& children() { return children_; }
    const std::vector<ScriptVariable>& children() const { return children_; }

    // Lookups; the static forms also accept a null node or path and log it.
    static ScriptVariable* get(ScriptVariable* node, const char* path);
    static bool test(const ScriptVariable* node, const char* path);
    static ScriptVariable* getByIndex(ScriptVariable* node, int32_t index);
    ScriptVariable* get(const char* path) { return get(this, path); }
    bool test(const char* path) const { return test(this, path); }
    ScriptVariable* childAt(size_t i) { return i < children_.size() ? &children_[i] : nullptr; }
    const char* childNameAt(size_t i) const { return i < children_.size() ? children_[i].name_.c_str() : nullptr; }
    ScriptVariable* findChild(std::string_view name);
    ScriptVariable& addChild(std::string_view name, ScriptVariableType type = SVT_EMPTY);
    // Walks the path, creating missing parts as empty arrays.
    ScriptVariable* createPath(std::string_view path);
    // Name, value, flags and children cleared; the node keeps its identity for scripts.
    void reset(std::string_view name, ScriptVariableType type);

    std::string toText() const;
    std::u16string toWideText() const;
    float toNumber() const;
    bool toBoolean() const;
    bool isTrue() const;
    bool boolean() const { return boolean_; }
    float number() const { return number_; }
    const std::string& text() const { return text_; }
    const std::u16string& wideText() const { return wideText_; }

    void setString(std::string_view text);
    void setWideString(std::u16string_view text);
    void setNumber(float value);
    void setBoolean(bool value);
    void freeText();
    // Type and value of another node, children untouched.
    void copyValue(const ScriptVariable& other);
    bool equalValue(const ScriptVariable& other) const;

    // Script-side "width" and "height".
    int32_t width() const;
    int32_t height() const;

    static const char* typeName(uint32_t type);
    // "globals.a.b" or "locales.a.b"; nothing when the node is in neither tree.
    static std::optional<std::string> fullPath(const ScriptVariable* node);
    // Logs the message with the node's full path between separator lines; false.
    static bool error(const ScriptVariable* node, const char* format, ...) QM_PRINTF(2, 3);

private:
    static ScriptVariable* walk(ScriptVariable* node, std::string_view path, bool report);

    std::string name_;
    bool boolean_ = false;
    float number_ = 0.0f;
    std::string text_;
    std::u16string wideText_;
    uint32_t flags_ = 0;
    ScriptVariableType type_ = SVT_EMPTY;
    std::vector<ScriptVariable> children_;
};

// Children vectors move their nodes when they grow; handles must follow.
static_assert(std::is_nothrow_move_constructible_v<ScriptVariable>);

} // namespace qm
