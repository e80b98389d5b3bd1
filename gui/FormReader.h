// SPDX-License-Identifier: MIT
// Form descriptions: a small text format that lists a form's components and their
// properties top to bottom, compiled into the executable and read when the form is created.
//
//   object MainForm: TMainForm
//     Caption = 'Vexelo'          // strings in single quotes, '' for a quote, UTF-8
//     Left = 750
//     BorderIcons = [biSystemMenu]
//     Font.Style = [fsBold]
//     OnCreate = FormCreate       // a handler the form class registered under that name
//     object DrawTimer: TTimer
//       Interval = 100
//     end
//   end
#pragma once

#include "gui/Component.h"
#include "gui/EnumNames.h"
#include "gui/Exception.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct FormValue {
    enum class Kind { Integer, String, Ident, Set };
    Kind Type = Kind::Integer;
    int64_t Int = 0;
    std::u16string Text;
    std::string Ident;
    std::vector<std::string> Items;
    int Line = 0;
};

struct FormProperty {
    std::string Name;
    FormValue Value;
};

struct FormNode {
    std::string Name;
    std::string ClassName;
    int Line = 0;
    std::vector<FormProperty> Properties;
    std::vector<FormNode> Children;
};

// Throws EFormError, naming the line, for anything that is not a well-formed description.
FormNode ParseFormDescription(std::string_view text);

class TForm;

// Gives typed access to property values while a description is applied, and resolves
// handler and component names against the form being read.
class TReader {
public:
    explicit TReader(TForm& root) : FRoot(root) {}

    int32_t Integer(const FormValue& v) const;
    bool Boolean(const FormValue& v) const;
    std::u16string String(const FormValue& v) const;
    const std::string& Ident(const FormValue& v) const;
    const std::vector<std::string>& Set(const FormValue& v) const;
    TColor Color(const FormValue& v) const;
    int Charset(const FormValue& v) const;
    // One of the names of the table.
    template <class T> T Named(const FormValue& v, std::span<const TEnumName<T>> names) const {
        if (const std::optional<T> found = ValueOfName<T>(names, Ident(v))) {
            return *found;
        }
        Fail(v, "unknown value " + v.Ident);
    }
    // A value of an enumeration, by the names declared with it.
    template <NamedEnum E> E Enum(const FormValue& v) const {
        constexpr auto names = EnumNames(E{});
        return Named<E>(v, names);
    }
    // A set of the table's names; the result holds the bits of those named.
    uint32_t Flags(const FormValue& v, std::span<const TEnumName<uint32_t>> names) const;
    TComponent* Reference(const FormValue& v) const;
    // A component of the form that must be a Kind; `kind` names it in the error.
    template <class Kind> Kind* Reference(const FormValue& v, std::string_view kind) const {
        auto* c = dynamic_cast<Kind*>(Reference(v));
        if (c == nullptr) {
            Fail(v, v.Ident + " is not a " + std::string(kind));
        }
        return c;
    }

    // The handler the form registered under the value's name; it must be of type Event.
    template <class Event> Event Handler(const FormValue& v) const {
        const std::any* entry = HandlerEntry(Ident(v));
        const Event* e = entry != nullptr ? std::any_cast<Event>(entry) : nullptr;
        if (e == nullptr || !*e) {
            Fail(v, "no handler " + v.Ident + " of the right kind");
        }
        return *e;
    }

    [[noreturn]] void Fail(const FormValue& v, const std::string& what) const;
    [[noreturn]] void Unknown(const TComponent& c, std::string_view name, const FormValue& v) const;

private:
    TForm& FRoot;

    [[nodiscard]] const std::any* HandlerEntry(const std::string& name) const;
};

} // namespace vx
