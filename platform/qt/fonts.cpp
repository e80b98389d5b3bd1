// SPDX-License-Identifier: MIT
// Fonts by description, with the same stand-in faces as on Windows where the named one is not
// installed (fontconfig knows what is), so the Japanese captions show.
#include "platform/qt/qt.h"

#include "platform/common/Substitutes.h"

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

} // namespace

QFont FontFor(const backend::FontDesc& f) {
    using Key = std::tuple<std::u16string, int, bool, bool, bool, bool>;
    static auto& fonts = *new std::map<Key, QFont>;
    const Key key{f.Name, f.Height, f.Bold, f.Italic, f.Underline, f.StrikeOut};
    const auto it = fonts.find(key);
    if (it != fonts.end()) {
        return it->second;
    }
    QFont font(Q(common::FaceFor(f.Name, FaceInstalled)));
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
