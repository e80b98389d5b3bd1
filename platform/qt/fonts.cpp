// SPDX-License-Identifier: MIT
// Fonts by description, with the same stand-in faces as on Windows where the named one is not
// installed (fontconfig knows what is), so the Japanese captions show.
#include "platform/qt/qt.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <map>
#include <tuple>

namespace vx::qt {
namespace {

QString Q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

bool FaceInstalled(const std::u16string& face) {
    static auto& known = *new std::map<std::u16string, bool>;
    const auto it = known.find(face);
    if (it != known.end()) {
        return it->second;
    }
    return known[face] = QFontDatabase::hasFamily(Q(face));
}

// The forms name the faces of a Japanese Windows desktop. Where one is missing the first
// installed face of the same kind stands in; otherwise fontconfig picks one for the text.
std::u16string FaceFor(const std::u16string& face) {
    static const std::u16string gothic[] = {
        u"MS UI Gothic", u"Meiryo UI",        u"Yu Gothic UI", u"IPAPGothic",
        u"IPAGothic",    u"Noto Sans CJK JP", u"VL PGothic",   u"Droid Sans Fallback"};
    static const std::u16string mincho[] = {u"Yu Mincho", u"IPAPMincho", u"IPAMincho",
                                            u"Noto Serif CJK JP"};
    static const std::map<std::u16string, std::pair<const std::u16string*, size_t>> kinds = {
        {u"ＭＳ Ｐゴシック", {gothic, std::size(gothic)}},
        {u"ＭＳ ゴシック", {gothic, std::size(gothic)}},
        {u"MS UI Gothic", {gothic, std::size(gothic)}},
        {u"Tahoma", {gothic, std::size(gothic)}},
        {u"Arial", {gothic, std::size(gothic)}},
        {u"ＭＳ 明朝", {mincho, std::size(mincho)}},
        {u"ＭＳ Ｐ明朝", {mincho, std::size(mincho)}},
    };
    if (FaceInstalled(face)) {
        return face;
    }
    const auto kind = kinds.find(face);
    if (kind != kinds.end()) {
        for (size_t i = 0; i < kind->second.second; ++i) {
            if (FaceInstalled(kind->second.first[i])) {
                return kind->second.first[i];
            }
        }
    }
    return face;
}

} // namespace

QFont FontFor(const backend::FontDesc& f) {
    using Key = std::tuple<std::u16string, int, bool, bool, bool, bool>;
    static auto& fonts = *new std::map<Key, QFont>;
    const Key key{f.Name, f.Height, f.Bold, f.Italic, f.Underline, f.StrikeOut};
    const auto it = fonts.find(key);
    if (it != fonts.end()) {
        return it->second;
    }
    QFont font(Q(FaceFor(f.Name)));
    // A negative height is the characters' height, a positive one the cell's, leading included.
    const int height = f.Height < 0 ? -f.Height : std::max(f.Height, 1);
    font.setPixelSize(std::max(height, 1));
    if (f.Height > 0) {
        const int cell = QFontMetrics(font).height();
        if (cell > height) {
            font.setPixelSize(std::max(1, height * height / cell));
        }
    }
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    // Plain pixels of the text's colour, as the desktop's classic text: no blended edges.
    font.setStyleStrategy(QFont::NoAntialias);
    return fonts[key] = font;
}

} // namespace vx::qt
