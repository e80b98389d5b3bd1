// SPDX-License-Identifier: MIT
#include "platform/common/Substitutes.h"

#include <iterator>
#include <map>
#include <utility>

namespace vx::common {

// Returns the face itself when it is installed. Otherwise, when the face is one of the mapped
// names, it returns the first installed entry of that name's list, tried in array order. Otherwise
// it returns the face unchanged. The installed predicate is called once for the face, then once
// per list entry until one answers true.
std::u16string FaceFor(const std::u16string& face,
                       const std::function<bool(const std::u16string&)>& installed) {
    static const std::u16string gothic[] = {
        u"MS UI Gothic", u"Meiryo UI",        u"Yu Gothic UI", u"IPAPGothic",
        u"IPAGothic",    u"Noto Sans CJK JP", u"VL PGothic",   u"Droid Sans Fallback"};
    static const std::u16string mincho[] = {u"Yu Mincho", u"IPAPMincho", u"IPAMincho",
                                            u"Noto Serif CJK JP"};
    // Each mapped name holds a pointer and a length over one of the two arrays, so several names
    // share one list without copying it.
    static const std::map<std::u16string, std::pair<const std::u16string*, size_t>> kinds = {
        {u"ＭＳ Ｐゴシック", {gothic, std::size(gothic)}},
        {u"ＭＳ ゴシック", {gothic, std::size(gothic)}},
        {u"MS UI Gothic", {gothic, std::size(gothic)}},
        {u"Tahoma", {gothic, std::size(gothic)}},
        {u"Arial", {gothic, std::size(gothic)}},
        {u"ＭＳ 明朝", {mincho, std::size(mincho)}},
        {u"ＭＳ Ｐ明朝", {mincho, std::size(mincho)}},
    };
    if (installed(face)) {
        return face;
    }
    const auto kind = kinds.find(face);
    if (kind != kinds.end()) {
        for (size_t i = 0; i < kind->second.second; ++i) {
            if (installed(kind->second.first[i])) {
                return kind->second.first[i];
            }
        }
    }
    return face;
}

// Only a colour with a nonzero top byte is a system colour, and its low byte alone picks the
// entry. Example: 0xFF00000F has low byte 15 and gives 0xF0F0F0, while 0x00123456 comes back
// unchanged.
TColor ClassicColor(TColor color) {
    if ((color & 0xFF000000) == 0) {
        return color;
    }
    switch (color & 0xFF) {
    case 5: // window
        return 0xFFFFFF;
    case 8:  // window text
    case 18: // button text
        return 0x000000;
    case 15: // button face
        return 0xF0F0F0;
    case 16: // button shadow
        return 0xA0A0A0;
    case 20: // button highlight
        return 0xFFFFFF;
    case 21: // 3-D dark shadow
        return 0x696969;
    case 22: // 3-D light
        return 0xE3E3E3;
    case 17: // grey text
        return 0x6D6D6D;
    case 13: // highlight
        return 0xD77800;
    case 14: // highlight text
        return 0xFFFFFF;
    default:
        // Any low byte not listed above falls back to one grey.
        return 0xC0C0C0;
    }
}

} // namespace vx::common
