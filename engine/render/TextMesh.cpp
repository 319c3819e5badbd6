/*
 * Lays out a label's text and keeps the result, scaled from font pixels to local units, until
 * something that shapes it changes. localBounds() reads the same layout, so it may be the call
 * that refreshes it. The cache is written inside const methods, so calls on one label must not
 * overlap across threads.
 */
#include "engine/render/TextMesh.h"

#include <cstring>
#include <functional>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TextMesh);

const TextLayout& TextMesh::layout() const {
    const Font* f = font.Get();
    if (!f && !text_.empty() && !warnedFont_) {
        warnedFont_ = true;
        Log::Warning("TextMesh \"", transform()->Path(), "\": no font", font.empty() ? "" : " \"" + font.path() + "\"",
                     "; nothing is laid out");
    }
    // Everything besides the text and the font that shapes the layout, in one number.
    const uint64_t key = uint64_t(pixelSize()) | uint64_t(anchor) << 16 | uint64_t(alignment) << 20 |
                         uint64_t(std::hash<float>{}(characterSize) & 0xffff) << 24 |
                         uint64_t(std::hash<float>{}(lineSpacing) & 0xffff) << 40;
    // laidKey_ starts as all ones, which the packed key cannot equal as its top bits stay clear,
    // so the first call does not return here.
    if (f == laidFont_ && (!f || f->revision() == laidRevision_) && text_ == laidText_ && key == laidKey_) return layout_;

    TextSettings s;
    s.font = f;
    s.fontSize = float(pixelSize());
    s.lineSpacing = lineSpacing;
    // The names cross: anchor places the block and goes to alignment, while alignment lines up the
    // lines and goes to lineAlignment.
    s.alignment = anchor;
    s.lineAlignment = alignment == TextAlignment::Left     ? LineAlignment::Left
                      : alignment == TextAlignment::Center ? LineAlignment::Center
                                                           : LineAlignment::Right;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    layout_ = LayoutText(text_, s, Rect{});
    const float k = unitsPerPixel();
    // With characterSize 1, k is 0.1 and a box 20 pixels wide becomes 2 units.
    for (LaidGlyph& g : layout_.glyphs) {
        g.pen *= k;
        g.box = {g.box.x * k, g.box.y * k, g.box.width * k, g.box.height * k};
    }
    layout_.size *= k;
    layout_.lineHeight *= k;
    laidFont_ = f;
    laidRevision_ = f ? f->revision() : 0;
    laidText_ = text_;
    laidKey_ = key;
    return layout_;
}

Bounds TextMesh::localBounds() const {
    const TextLayout& l = layout();
    if (l.glyphs.empty()) return {};
    BoundsBuilder b;
    for (const LaidGlyph& g : l.glyphs) {
        // Opposite corners are enough for a box. offsetZ enters here and not in layout(), so
        // changing it needs no new layout.
        b.Add({g.box.xMin(), g.box.yMin(), offsetZ});
        b.Add({g.box.xMax(), g.box.yMax(), offsetZ});
    }
    return b.bounds();
}

void TextMesh::Visit(Archive& a) {
    a.Field("text", text_);
    a.Field("font", font);
    a.Field("fontSize", fontSize);
    a.Field("characterSize", characterSize);
    a.Field("lineSpacing", lineSpacing);
    a.Enum("anchor", anchor);
    a.Enum("alignment", alignment);
    a.Field("offsetZ", offsetZ);
    a.Field("color", color);
    a.Field("richText", richText);
}

}  // namespace engine
