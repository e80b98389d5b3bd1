// SPDX-License-Identifier: MIT
// Property tables: each class lists the properties a form description may set on it, once,
// as a name and a setter (or field); the reader finds the entry and converts the value by the
// setter's type. A derived class's table extends its base's, and its own entries come first.
//
//   const TProperties& TLabel::Properties() const {
//       using P = TPropertyMaker<TLabel>;
//       static const TProperties list(&TGraphicControl::Properties(), {
//           P::Property("WordWrap", &TLabel::SetWordWrap),
//           P::Property("Color", &TLabel::SetColor, &TReader::Color),
//       });
//       return list;
//   }
#pragma once

#include "gui/Component.h"
#include "gui/FormReader.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vx {

template <class Root> struct TPropertyInfo {
    // A name ending in '.' stands for the properties of a nested object, such as "Font.".
    std::string_view Name;
    std::function<void(Root& self, TReader& reader, std::string_view rest, const FormValue& value)>
        Read;
};

template <class Root> class TPropertyList {
public:
    // `className` names objects that are not components in the error for an unknown name.
    TPropertyList(const TPropertyList* base, std::initializer_list<TPropertyInfo<Root>> own,
                  std::string_view className = {})
        : FBase(base), FOwn(own), FClassName(className) {}

    [[nodiscard]] std::string_view ClassName() const { return FClassName; }

    // Reads the property `name` of `self`; false if no table in the chain has it.
    bool Read(Root& self, TReader& reader, std::string_view name, const FormValue& value) const {
        for (const TPropertyList* list = this; list != nullptr; list = list->FBase) {
            for (const TPropertyInfo<Root>& p : list->FOwn) {
                if (p.Name == name) {
                    p.Read(self, reader, {}, value);
                    return true;
                }
                if (p.Name.ends_with('.') && name.starts_with(p.Name)) {
                    p.Read(self, reader, name.substr(p.Name.size()), value);
                    return true;
                }
            }
        }
        return false;
    }

private:
    const TPropertyList* FBase;
    std::vector<TPropertyInfo<Root>> FOwn;
    std::string_view FClassName;
};

template <class T> struct IsStdFunction : std::false_type {};
template <class R, class... A> struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

// The value of a property, read by the type it is stored as.
template <class V> V ReadAs(TReader& reader, const FormValue& value) {
    if constexpr (std::is_same_v<V, bool>) {
        return reader.Boolean(value);
    } else if constexpr (std::is_same_v<V, int>) {
        return reader.Integer(value);
    } else if constexpr (std::is_same_v<V, std::u16string>) {
        return reader.String(value);
    } else if constexpr (NamedEnum<V>) {
        return reader.Enum<V>(value);
    } else if constexpr (IsStdFunction<V>::value) {
        return reader.Handler<V>(value);
    } else {
        static_assert(!sizeof(V), "give this property's reader explicitly");
    }
}

// Builds the entries of class T's table; Root is what the table's reader is handed.
template <class T, class Root = TComponent> struct TPropertyMaker {
    using Info = TPropertyInfo<Root>;

    // A setter whose parameter type says how the value is read.
    template <class C, class Arg> static Info Property(std::string_view name, void (C::*set)(Arg)) {
        static_assert(std::is_base_of_v<C, T>);
        return {name, [set](Root& self, TReader& r, std::string_view, const FormValue& v) {
                    (static_cast<T&>(self).*set)(ReadAs<std::decay_t<Arg>>(r, v));
                }};
    }
    // A setter with the reader function that converts its value (colours, character sets).
    template <class C, class Arg, class V>
    static Info Property(std::string_view name, void (C::*set)(Arg),
                         V (TReader::*read)(const FormValue&) const) {
        static_assert(std::is_base_of_v<C, T>);
        return {name, [set, read](Root& self, TReader& r, std::string_view, const FormValue& v) {
                    (static_cast<T&>(self).*set)((r.*read)(v));
                }};
    }
    // A setter of one of the listed names.
    template <class C, class Arg, class V, size_t N>
    static Info Property(std::string_view name, void (C::*set)(Arg),
                         const TEnumName<V> (&list)[N]) {
        static_assert(std::is_base_of_v<C, T>);
        const std::span<const TEnumName<V>> names(list);
        return {name, [set, names](Root& self, TReader& r, std::string_view, const FormValue& v) {
                    (static_cast<T&>(self).*set)(r.Named<V>(v, names));
                }};
    }
    // A set of flags of the listed names.
    template <class C>
    static Info Flags(std::string_view name, void (C::*set)(uint32_t),
                      std::span<const TEnumName<uint32_t>> names) {
        static_assert(std::is_base_of_v<C, T>);
        return {name, [set, names](Root& self, TReader& r, std::string_view, const FormValue& v) {
                    (static_cast<T&>(self).*set)(r.Flags(v, names));
                }};
    }
    // A field set directly; its type says how the value is read.
    template <class C, class V> static Info Field(std::string_view name, V C::*field) {
        static_assert(std::is_base_of_v<C, T>);
        return {name, [field](Root& self, TReader& r, std::string_view, const FormValue& v) {
                    static_cast<T&>(self).*field = ReadAs<V>(r, v);
                }};
    }
    // A reference to another component of the form, which must be a Kind (`kind` names it
    // in the error).
    template <class C, class Kind>
    static Info Reference(std::string_view name, void (C::*set)(Kind*), std::string_view kind) {
        static_assert(std::is_base_of_v<C, T>);
        return {name, [set, kind](Root& self, TReader& r, std::string_view, const FormValue& v) {
                    (static_cast<T&>(self).*set)(r.Reference<Kind>(v, kind));
                }};
    }
    // Anything else: `read(self, reader, value)`.
    template <class F> static Info Custom(std::string_view name, F read) {
        return {name, [read](Root& self, TReader& r, std::string_view, const FormValue& v) {
                    read(static_cast<T&>(self), r, v);
                }};
    }
    // Accepted and checked as a V, but without effect here.
    template <class V> static Info Ignored(std::string_view name) {
        return {name, [](Root&, TReader& r, std::string_view, const FormValue& v) {
                    (void)ReadAs<V>(r, v);
                }};
    }
    // "Prefix.Name" reads Name from the object `get` returns, by that object's own table.
    template <class Sub, class Get>
    static Info Nested(std::string_view prefix, Get get, const TPropertyList<Sub>& list) {
        return {prefix,
                [get, &list](Root& self, TReader& r, std::string_view rest, const FormValue& v) {
                    Sub& sub = get(static_cast<T&>(self));
                    if (!list.Read(sub, r, rest, v)) {
                        r.Fail(v, std::string(list.ClassName()) + " has no property " +
                                      std::string(rest));
                    }
                }};
    }
};

} // namespace vx
