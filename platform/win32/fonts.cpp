// SPDX-License-Identifier: MIT
// Fonts by description, with stand-in faces where the named one is not installed.
#include "platform/win32/win.h"

#include "platform/common/Substitutes.h"

#include <map>
#include <tuple>

namespace vx::win32 {
namespace {

// Enumeration callback that records a match through the bool whose address arrives in the LPARAM,
// then returns 0 so the enumeration stops at the first face found.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(const std::u16string& face) {
    // Results are cached per requested name, both found and not found, so each name is enumerated
    // at most once. The map is never freed, so it outlives static destruction.
    static auto& known = *new std::map<std::u16string, bool>;
    auto it = known.find(face);
    if (it != known.end()) {
        return it->second;
    }
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // lstrcpynW truncates to LF_FACESIZE including the terminator, so names differing only past
    // that length are cached separately but query the same face.
    lstrcpynW(lf.lfFaceName, Wide(face), LF_FACESIZE);
    bool found = false;
    ::HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &lf, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return known[face] = found;
}

} // namespace

HFONT FontFor(const backend::FontDesc& f) {
    using Key = std::tuple<std::u16string, int, bool, bool, bool, bool, int>;
    // Each key covers every field copied into the LOGFONTW, using the name before substitution. An
    // equal description returns the same HFONT, and fonts here are never deleted.
    static auto& fonts = *new std::map<Key, HFONT>; // used until the last window goes
    const Key key{f.Name, f.Height, f.Bold, f.Italic, f.Underline, f.StrikeOut, f.Charset};
    auto it = fonts.find(key);
    if (it != fonts.end()) {
        return it->second;
    }
    LOGFONTW lf{};
    lf.lfHeight = f.Height;
    lf.lfWeight = f.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.Italic;
    lf.lfUnderline = f.Underline;
    lf.lfStrikeOut = f.StrikeOut;
    lf.lfCharSet = BYTE(f.Charset);
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(lf.lfFaceName, Wide(common::FaceFor(f.Name, FaceInstalled)), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    // Whatever CreateFontIndirectW returns, null included, is stored, so each key calls it only
    // once.
    fonts[key] = font;
    return font;
}

} // namespace vx::win32
