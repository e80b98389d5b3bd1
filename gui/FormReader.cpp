// SPDX-License-Identifier: MIT
#include "gui/FormReader.h"

#include "gui/Form.h"
#include "gui/Text.h"

#include <cctype>
#include <limits>

namespace vx {
namespace {

// Nesting deeper than this is certainly not a form, and would only exhaust the stack.
constexpr int MaxDepth = 32;

// A recursive-descent reader over the text: FPos is the cursor, and FLine, the line errors name,
// is advanced only in SkipBlank, because strings and names never contain a newline.
class Parser {
public:
    explicit Parser(std::string_view text) : FText(text) {}

    // The whole text must be exactly one object; only blanks and comments may follow its end.
    FormNode Document() {
        FormNode root = Object(0);
        SkipBlank();
        if (FPos != FText.size()) {
            Fail("text after the final 'end'");
        }
        return root;
    }

private:
    // A view, so the text must outlive the parser; the nodes it returns hold their own strings.
    std::string_view FText;
    size_t FPos = 0;
    int FLine = 1;

    [[noreturn]] void Fail(const std::string& what) const {
        throw EFormError(Utf8To16("Form description, line " + std::to_string(FLine) + ": " + what));
    }

    // A // comment runs up to the newline and leaves it for the next pass of the loop, which
    // counts the line.
    void SkipBlank() {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c == '\n') {
                ++FLine;
                ++FPos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++FPos;
            } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
                while (FPos < FText.size() && FText[FPos] != '\n') {
                    ++FPos;
                }
            } else {
                return;
            }
        }
    }

    static bool IdentStart(char c) { return std::isalpha(uint8_t(c)) != 0 || c == '_'; }
    static bool IdentPart(char c) { return std::isalnum(uint8_t(c)) != 0 || c == '_'; }

    // Nothing is reserved here: object and end come back as ordinary names, and the callers test
    // for them.
    std::string Ident() {
        SkipBlank();
        if (FPos >= FText.size() || !IdentStart(FText[FPos])) {
            Fail("a name was expected");
        }
        const size_t start = FPos;
        while (FPos < FText.size() && IdentPart(FText[FPos])) {
            ++FPos;
        }
        return std::string(FText.substr(start, FPos - start));
    }

    // A dotted property name such as Font.Style.
    std::string PropertyName() {
        std::string name = Ident();
        while (FPos < FText.size() && FText[FPos] == '.') {
            ++FPos;
            name += '.';
            name += Ident();
        }
        return name;
    }

    void Expect(char c) {
        SkipBlank();
        if (FPos >= FText.size() || FText[FPos] != c) {
            Fail(std::string("'") + c + "' was expected");
        }
        ++FPos;
    }

    FormNode Object(int depth) {
        // The root is depth 0, so up to 33 levels of objects nest before this fails.
        if (depth > MaxDepth) {
            Fail("objects nested too deeply");
        }
        SkipBlank();
        const int line = FLine;
        if (Ident() != "object") {
            Fail("'object' was expected");
        }
        FormNode node;
        node.Line = line;
        node.Name = Ident();
        Expect(':');
        node.ClassName = Ident();
        for (;;) {
            SkipBlank();
            if (FPos >= FText.size()) {
                Fail("'end' is missing");
            }
            // Each member is found by reading one word and rewinding to the mark: object recurses,
            // end returns, anything else is read again as a property name, and properties and
            // children may interleave.
            const size_t mark = FPos;
            const int markLine = FLine;
            const std::string word = Ident();
            if (word == "end") {
                return node;
            }
            if (word == "object") {
                FPos = mark;
                FLine = markLine;
                node.Children.push_back(Object(depth + 1));
                continue;
            }
            FPos = mark;
            FLine = markLine;
            FormProperty prop;
            prop.Name = PropertyName();
            Expect('=');
            prop.Value = Value();
            node.Properties.push_back(std::move(prop));
        }
    }

    FormValue Value() {
        // A value must start on the line of its '='; if the blanks cross a newline, FLine is reset
        // so the error names the '=' line rather than the next one.
        const int line = FLine;
        SkipBlank();
        FormValue v;
        v.Line = FLine;
        if (FPos >= FText.size() || FLine != line) {
            FLine = line;
            Fail("a value was expected");
        }
        // The first character picks the kind: a quote gives a string, '-', '$' or a digit an
        // integer, '[' a set, anything else a name, which Ident rejects when it does not start
        // like one.
        const char c = FText[FPos];
        if (c == '\'') {
            v.Type = FormValue::Kind::String;
            v.Text = Utf8To16(QuotedString());
        } else if (c == '-' || c == '$' || std::isdigit(uint8_t(c)) != 0) {
            v.Type = FormValue::Kind::Integer;
            v.Int = Number();
        } else if (c == '[') {
            ++FPos;
            v.Type = FormValue::Kind::Set;
            SkipBlank();
            // An empty set is allowed, but a trailing comma is not, because Ident then meets the
            // ']'.
            if (FPos < FText.size() && FText[FPos] == ']') {
                ++FPos;
                return v;
            }
            for (;;) {
                v.Items.push_back(Ident());
                SkipBlank();
                if (FPos < FText.size() && FText[FPos] == ',') {
                    ++FPos;
                    continue;
                }
                Expect(']');
                return v;
            }
        } else {
            v.Type = FormValue::Kind::Ident;
            v.Ident = Ident();
        }
        return v;
    }

    std::string QuotedString() {
        std::string out;
        ++FPos; // opening quote
        for (;;) {
            if (FPos >= FText.size() || FText[FPos] == '\n') {
                Fail("a string is not closed on its line");
            }
            const char c = FText[FPos++];
            // A doubled quote stands for one, so 'It''s' gives It's; other bytes are copied as
            // they are and converted from UTF-8 by Value.
            if (c != '\'') {
                out += c;
            } else if (FPos < FText.size() && FText[FPos] == '\'') {
                out += '\'';
                ++FPos;
            } else {
                return out;
            }
        }
    }

    int64_t Number() {
        const bool negative = FText[FPos] == '-';
        if (negative) {
            ++FPos;
        }
        int base = 10;
        // The sign comes before the '$', so -$FF reads as -255, while $-1 fails with no digits.
        if (FPos < FText.size() && FText[FPos] == '$') { // hexadecimal, as colours are written
            base = 16;
            ++FPos;
        }
        int64_t value = 0;
        size_t digits = 0;
        while (FPos < FText.size() && std::isxdigit(uint8_t(FText[FPos])) != 0) {
            const char d = FText[FPos];
            const int digit =
                std::isdigit(uint8_t(d)) != 0 ? d - '0' : (std::tolower(d) - 'a' + 10);
            // isxdigit also accepts letters in base 10, so a letter ends a decimal number: 12AB
            // reads as 12 and leaves AB for the next token.
            if (digit >= base) {
                break;
            }
            // Checks that value * base + digit stays within INT64_MAX before computing it; the
            // magnitude never exceeds that, so negating it cannot overflow, and INT64_MIN cannot
            // be written.
            if (value > (std::numeric_limits<int64_t>::max() - digit) / base) {
                Fail("a number is too large");
            }
            value = value * base + digit;
            ++digits;
            ++FPos;
        }
        if (digits == 0) {
            Fail("a number was expected");
        }
        return negative ? -value : value;
    }
};

} // namespace

FormNode ParseFormDescription(std::string_view text) {
    return Parser(text).Document();
}

// Names the form, whose name InitializeFromDescription sets before it builds the reader, and the
// line stored in the value.
void TReader::Fail(const FormValue& v, const std::string& what) const {
    throw EFormError(
        Utf8To16("Form " + FRoot.Name() + ", line " + std::to_string(v.Line) + ": " + what));
}

void TReader::Unknown(const TComponent& c, std::string_view name, const FormValue& v) const {
    Fail(v, std::string(c.ClassName()) + " has no property " + std::string(name));
}

// Parsed integers are 64-bit, so anything outside int32_t, or not an integer at all, fails here.
int32_t TReader::Integer(const FormValue& v) const {
    if (v.Type != FormValue::Kind::Integer || v.Int < std::numeric_limits<int32_t>::min() ||
        v.Int > std::numeric_limits<int32_t>::max()) {
        Fail(v, "a 32-bit integer was expected");
    }
    return int32_t(v.Int);
}

// Read through the name lookup, so True and False are written as identifiers, never as 0 or 1.
bool TReader::Boolean(const FormValue& v) const {
    static constexpr TEnumName<bool> names[] = {{false, "False"}, {true, "True"}};
    return Named<bool>(v, names);
}

std::u16string TReader::String(const FormValue& v) const {
    if (v.Type != FormValue::Kind::String) {
        Fail(v, "a string was expected");
    }
    return v.Text;
}

const std::string& TReader::Ident(const FormValue& v) const {
    if (v.Type != FormValue::Kind::Ident) {
        Fail(v, "a name was expected");
    }
    return v.Ident;
}

const std::vector<std::string>& TReader::Set(const FormValue& v) const {
    if (v.Type != FormValue::Kind::Set) {
        Fail(v, "a set was expected");
    }
    return v.Items;
}

TColor TReader::Color(const FormValue& v) const {
    // Integers 0 through 0xFFFFFFFF are taken as the colour itself and negatives fail; anything
    // else must be a name in ColorNames, and a string or set fails inside Ident.
    if (v.Type == FormValue::Kind::Integer) {
        if (v.Int < 0 || v.Int > 0xFFFFFFFFLL) {
            Fail(v, "a colour was expected");
        }
        return TColor(v.Int);
    }
    if (const std::optional<TColor> c = ValueOfName<TColor>(ColorNames, Ident(v))) {
        return *c;
    }
    Fail(v, "unknown colour " + v.Ident);
}

int TReader::Charset(const FormValue& v) const {
    if (v.Type == FormValue::Kind::Integer) {
        return Integer(v);
    }
    if (const std::optional<int> c = ValueOfName<int>(CharsetNames, Ident(v))) {
        return *c;
    }
    Fail(v, "unknown character set " + v.Ident);
}

// Members are ORed into the result: an empty set gives 0, a repeated member changes nothing, and
// any unknown member fails the whole value.
uint32_t TReader::Flags(const FormValue& v, std::span<const TEnumName<uint32_t>> names) const {
    uint32_t bits = 0;
    for (const std::string& item : Set(v)) {
        const std::optional<uint32_t> bit = ValueOfName<uint32_t>(names, item);
        if (!bit) {
            Fail(v, "unknown set member " + item);
        }
        bits |= *bit;
    }
    return bits;
}

const std::any* TReader::HandlerEntry(const std::string& name) const {
    return FRoot.HandlerEntry(name);
}

TComponent* TReader::Reference(const FormValue& v) const {
    // Found by name among the form's components; because all of them exist before any property is
    // read, a reference may point forward in the text.
    TComponent* c = FRoot.FindComponent(Ident(v));
    if (c == nullptr) {
        Fail(v, "no component named " + v.Ident);
    }
    return c;
}

} // namespace vx
