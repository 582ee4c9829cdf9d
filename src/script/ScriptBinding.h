#pragma once

// Only for binding .cpp files: it brings in the binding library.
//
// Every script class is registered on ScriptRefOf<T>, never on T or T*: each method
// resolves the handle first, and a call on a released object logs
// "<class>: object was released" and answers nil. Wrap engine functions with
// scriptMethod / scriptSetter and hand objects to scripts with scriptValue.
#include "core/log/Log.h"
#include "script/ScriptRef.h"

#include <luabind/object.hpp>

#include <string>
#include <type_traits>

namespace qm {

template <class T>
concept ScriptReferableClass = std::is_base_of_v<ScriptReferable<T>, T>;

// The object, or null after the message.
template <class H>
auto liveObject(const H& ref) -> decltype(ref.get())
{
    auto* object = ref.get();
    if (!object)
        Log::scriptError("%s: object was released", std::remove_pointer_t<decltype(object)>::kClassName);
    return object;
}

// Script-visible objects go to scripts as handles; null ones as nil.
template <class T>
luabind::object scriptValue(lua_State* state, T* object)
    requires ScriptReferableClass<T>
{
    return object ? luabind::object(state, ScriptRefOf<T>(object)) : luabind::object();
}

template <class V>
luabind::object scriptValue(lua_State* state, const V& value)
    requires(!std::is_pointer_v<V> || std::is_same_v<V, const char*>)
{
    if constexpr (std::is_same_v<V, luabind::object>)
        return value;
    else
        return luabind::object(state, value);
}

namespace detail {

template <class T, class R, class... A>
struct ScriptCall {
    template <class F>
    static luabind::object call(F&& function, const ScriptRefOf<T>& self, lua_State* state, A... args)
    {
        T* object = liveObject(self);
        if (!object)
            return luabind::object();
        if constexpr (std::is_void_v<R>) {
            function(*object, args...);
            return luabind::object();
        } else {
            return scriptValue(state, function(*object, args...));
        }
    }
};

} // namespace detail

// scriptMethod<F>: F as a method of the handle, F being R f(T&, A...) or a member of T.
template <auto F>
struct ScriptMethod;

template <class T, class R, class... A, R (*F)(T&, A...)>
struct ScriptMethod<F> {
    static luabind::object call(const ScriptRefOf<T>& self, A... args, lua_State* state)
    {
        return detail::ScriptCall<T, R, A...>::call([](T& o, A... a) { return F(o, a...); }, self, state, args...);
    }
    static void set(const ScriptRefOf<T>& self, A... args)
    {
        if (T* object = liveObject(self))
            F(*object, args...);
    }
};

template <class T, class R, class... A, R (*F)(const T&, A...)>
struct ScriptMethod<F> {
    static luabind::object call(const ScriptRefOf<T>& self, A... args, lua_State* state)
    {
        return detail::ScriptCall<T, R, A...>::call([](T& o, A... a) { return F(o, a...); }, self, state, args...);
    }
};

template <class T, class R, class... A, R (T::*F)(A...)>
struct ScriptMethod<F> {
    static luabind::object call(const ScriptRefOf<T>& self, A... args, lua_State* state)
    {
        return detail::ScriptCall<T, R, A...>::call([](T& o, A... a) { return (o.*F)(a...); }, self, state, args...);
    }
    static void set(const ScriptRefOf<T>& self, A... args)
    {
        if (T* object = liveObject(self))
            (object->*F)(args...);
    }
};

template <class T, class R, class... A, R (T::*F)(A...) const>
struct ScriptMethod<F> {
    static luabind::object call(const ScriptRefOf<T>& self, A... args, lua_State* state)
    {
        return detail::ScriptCall<T, R, A...>::call([](T& o, A... a) { return (o.*F)(a...); }, self, state, args...);
    }
};

template <auto F>
constexpr auto scriptMethod = &ScriptMethod<F>::call;
template <auto F>
constexpr auto scriptSetter = &ScriptMethod<F>::set;

// "classof" of every script class.
template <class T>
const char* scriptClassOf(const ScriptRefOf<T>&)
{
    return T::kClassName;
}

} // namespace qm
