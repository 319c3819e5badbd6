/*
 * Lays out a string in the element's rectangle and keeps the result until an input differs. The
 * inputs are plain fields that announce no change, so layout() compares them with those of the
 * last run on each call. PopulateMesh draws from that cached layout, while the best-fit search and
 * the preferred sizes run layouts of their own and leave it untouched.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Text);

TextSettings Text::Settings(float size) const {
    TextSettings s;
    s.font = font.Get();
    s.fontSize = size;
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    return s;
}

TextLayout Text::LayoutAt(float size, const Rect& area) const { return LayoutText(text_, Settings(size), area); }

int Text::effectiveFontSize() const {
    if (!resizeTextForBestFit) return fontSize;
    const RectTransform* rt = rectTransform();
    if (!rt || !font.Get()) return fontSize;
    const Rect area = rt->rect();
    // Swapped or non-positive limits still give a valid range: minimum 50 with maximum 40 searches
    // only 40, and 0 with 0 only 1.
    int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
    int hi = std::max(lo, resizeTextMaxSize);
    auto fits = [&](int size) {
        TextSettings s = Settings(float(size));
        s.verticalOverflow = VerticalWrapMode::Overflow;
        TextLayout l = LayoutText(text_, s, area);
        // With Wrap the height alone decides, since lines already break at the width.
        return l.size.y <= area.height + 1e-3f && (horizontalOverflow == HorizontalWrapMode::Wrap || l.size.x <= area.width + 1e-3f);
    };
    if (!fits(lo)) return lo;
    while (lo < hi) {
        // Rounding up keeps the search moving: for 10 and 11 it tries 11, where rounding down
        // would try 10 again and never end.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

const TextLayout& Text::layout() const {
    const Font* f = font.Get();
    if (!f && !text_.empty() && !warnedFont_) {
        warnedFont_ = true;
        Log::Warning("Text \"", transform()->Path(), "\": no font", font.empty() ? "" : " \"" + font.path() + "\"",
                     "; nothing is laid out");
    }
    const RectTransform* rt = rectTransform();
    const Rect area = rt ? rt->rect() : Rect{};
    const int size = effectiveFontSize();
    // Everything else that shapes the layout, in one number.
    const uint64_t settings = uint64_t(static_cast<int>(alignment)) | uint64_t(horizontalOverflow) << 4 |
                              uint64_t(verticalOverflow) << 5 | uint64_t(std::hash<float>{}(lineSpacing)) << 6;
    // The same font pointer can carry new content, so its revision counts too.
    if (f != laidFont_ || (f && f->revision() != laidRevision_) || text_ != laidText_ || !(area == laidRect_) ||
        size != laidSize_ || settings != laidSettings_) {
        layout_ = LayoutAt(float(size), area);
        laidFont_ = f;
        laidRevision_ = f ? f->revision() : 0;
        laidText_ = text_;
        laidRect_ = area;
        laidSize_ = size;
        laidSettings_ = settings;
    }
    return layout_;
}

float Text::preferredWidth() const {
    TextSettings s = Settings(float(fontSize));
    // Overflow passes a wrap width of 0, meaning no limit, so only line breaks in the text split
    // it.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    return LayoutText(text_, s, {}).size.x;
}

float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    TextSettings s = Settings(float(fontSize));
    // Lines still wrap at the rectangle's current width, so set the width before asking for the
    // height.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return LayoutText(text_, s, rt ? rt->rect() : Rect{}).size.y;
}

void Text::PopulateMesh(UIMesh& out) const {
    for (const LaidGlyph& g : layout().glyphs) AddQuad(out, g.box, {0.f, 0.f}, {1.f, 1.f});
}

// Loaded values need no cache reset; the next layout() call notices them.
void Text::Visit(Archive& a) {
    Graphic::Visit(a);
    a.Field("text", text_);
    a.Field("font", font);
    a.Field("fontSize", fontSize);
    a.Enum("fontStyle", fontStyle);
    a.Field("lineSpacing", lineSpacing);
    a.Enum("alignment", alignment);
    a.Enum("horizontalOverflow", horizontalOverflow);
    a.Enum("verticalOverflow", verticalOverflow);
    a.Field("resizeTextForBestFit", resizeTextForBestFit);
    a.Field("resizeTextMinSize", resizeTextMinSize);
    a.Field("resizeTextMaxSize", resizeTextMaxSize);
    a.Field("supportRichText", supportRichText);
}

}  // namespace engine
