// TextLayout: where each glyph of a text goes, for UI texts and 3D labels alike.
//
//   TextSettings s;  s.font = font;  s.fontSize = 32;  s.alignment = TextAnchor::MiddleCenter;
//   TextLayout l = LayoutText("x2\nGO", s, rect);
//   for (const LaidGlyph& g : l.glyphs) draw(g.codePoint, g.box);   // boxes in rect units, y up
//
// Lines break at '\n' and, with Wrap, between words (a word longer than the width breaks
// between letters). The block of lines is placed in `area` by the anchor (a zero-size area
// makes the anchor the block's point at the area's position, as labels want) and each line is
// aligned inside the block by lineAlignment. With Truncate the lines that do not fit the
// area's height whole are dropped. Units are font pixels at fontSize: UI texts work in canvas
// units, labels scale the result.
//
// Header-only so that 3D labels (engine/render) can use it without linking the UI library.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/content/Font.h"
#include "engine/ui/Rect.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
// How lines sit inside their block: as the anchor says, or as given.
enum class LineAlignment { FromAnchor, Left, Center, Right };

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::string_view names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
};
template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr std::string_view names[] = {"Wrap", "Overflow"};
};
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr std::string_view names[] = {"Truncate", "Overflow"};
};

struct TextSettings {
    const Font* font = nullptr;
    float fontSize = 14.f;
    float lineSpacing = 1.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    LineAlignment lineAlignment = LineAlignment::FromAnchor;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
};

struct LaidGlyph {
    char32_t codePoint = 0;
    glm::vec2 pen{0.f};  // the glyph's origin on its baseline
    Rect box;            // the glyph's pixels, y up
    int line = 0;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;  // visible glyphs only (no spaces or line breaks)
    int lineCount = 0;              // lines shown
    glm::vec2 size{0.f};            // the widest line and the lines' height, before truncation
    float lineHeight = 0.f;
};

namespace textlayout_detail {

inline float Horizontal(TextAnchor a) { return float(static_cast<int>(a) % 3) * 0.5f; }
// 0 upper, 0.5 middle, 1 lower: the share of the free height above the block.
inline float Vertical(TextAnchor a) { return float(static_cast<int>(a) / 3) * 0.5f; }

struct Line {
    std::u32string text;
    float width = 0.f;
};

inline float Advance(const Font& f, float size, char32_t prev, char32_t c) {
    float k = prev ? f.Kerning(prev, c, size) : 0.f;
    return k + f.GlyphOf(c, size).advance;
}

inline float Width(const Font& f, float size, const std::u32string& s) {
    float w = 0.f;
    char32_t prev = 0;
    for (char32_t c : s) {
        w += Advance(f, size, prev, c);
        prev = c;
    }
    return w;
}

// Greedy word wrap of one paragraph into lines no wider than `maxWidth` (0: no limit).
inline void Wrap(const Font& f, float size, const std::u32string& para, float maxWidth, std::vector<Line>& out) {
    if (maxWidth <= 0.f) {
        out.push_back({para, Width(f, size, para)});
        return;
    }
    std::u32string line;
    size_t i = 0;
    while (i <= para.size()) {
        size_t end = para.find(U' ', i);
        if (end == std::u32string::npos) end = para.size();
        std::u32string word = para.substr(i, end - i);
        std::u32string candidate = line.empty() ? word : line + U' ' + word;
        if (Width(f, size, candidate) <= maxWidth || (line.empty() && word.empty())) {
            line = candidate;
        } else {
            if (!line.empty()) out.push_back({line, Width(f, size, line)});
            line.clear();
            // A word wider than the whole line breaks between letters.
            while (!word.empty() && Width(f, size, word) > maxWidth) {
                size_t n = 1;
                while (n < word.size() && Width(f, size, word.substr(0, n + 1)) <= maxWidth) ++n;
                out.push_back({word.substr(0, n), Width(f, size, word.substr(0, n))});
                word.erase(0, n);
            }
            line = word;
        }
        i = end + 1;
    }
    out.push_back({line, Width(f, size, line)});
}

}  // namespace textlayout_detail

inline TextLayout LayoutText(std::string_view utf8, const TextSettings& s, const Rect& area) {
    using namespace textlayout_detail;
    TextLayout out;
    if (!s.font || !(s.fontSize > 0.f)) return out;
    const Font& font = *s.font;
    const Font::Metrics m = font.LineMetrics(s.fontSize);
    out.lineHeight = m.lineHeight() * s.lineSpacing;

    std::vector<Line> lines;
    std::u32string para;
    const float wrapWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? area.width : 0.f;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = NextCodePoint(utf8, i);
        if (c == U'\r') continue;
        if (c == U'\n') {
            Wrap(font, s.fontSize, para, wrapWidth, lines);
            para.clear();
        } else {
            para.push_back(c == U'\t' ? U' ' : c);
        }
    }
    Wrap(font, s.fontSize, para, wrapWidth, lines);

    float widest = 0.f;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    const float blockHeight = (m.ascent - m.descent) + out.lineHeight * float(lines.size() - 1);
    out.size = {widest, blockHeight};

    size_t shown = lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate && area.height > 0.f) {
        const float first = m.ascent - m.descent;
        shown = area.height + 1e-3f < first ? 0 : 1 + size_t((area.height + 1e-3f - first) / std::max(out.lineHeight, 1e-6f));
        shown = std::min(shown, lines.size());
    }
    out.lineCount = static_cast<int>(shown);
    const float shownHeight = shown ? (m.ascent - m.descent) + out.lineHeight * float(shown - 1) : 0.f;

    const float h = Horizontal(s.alignment);
    const float v = Vertical(s.alignment);
    const float lineShare = s.lineAlignment == LineAlignment::FromAnchor ? h
                            : s.lineAlignment == LineAlignment::Left   ? 0.f
                            : s.lineAlignment == LineAlignment::Center ? 0.5f
                                                                       : 1.f;
    const float blockLeft = area.xMin() + (area.width - widest) * h;
    const float blockTop = area.yMax() - (area.height - shownHeight) * v;
    for (size_t li = 0; li < shown; ++li) {
        const Line& line = lines[li];
        glm::vec2 pen{blockLeft + (widest - line.width) * lineShare, blockTop - m.ascent - out.lineHeight * float(li)};
        char32_t prev = 0;
        for (char32_t c : line.text) {
            if (prev) pen.x += font.Kerning(prev, c, s.fontSize);
            Font::Glyph g = font.GlyphOf(c, s.fontSize);
            if (c != U' ' && g.x1 > g.x0 && g.y1 > g.y0) {
                Rect box{pen.x + float(g.x0), pen.y - float(g.y1), float(g.x1 - g.x0), float(g.y1 - g.y0)};
                out.glyphs.push_back({c, pen, box, static_cast<int>(li)});
            }
            pen.x += g.advance;
            prev = c;
        }
    }
    return out;
}

}  // namespace engine
