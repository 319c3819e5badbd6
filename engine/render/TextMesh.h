// TextMesh: a text label in the 3D world (gate signs, the score above the runner).
//
// The text lies in the object's local x-y plane (x right, y up) facing -z, at z = offsetZ.
// fontSize is in font pixels (0 means 13); each pixel is characterSize / 10 local units, so a
// size-10 text with characterSize 1 is about one unit tall. `anchor` says which point of the
// text block sits at the object's origin; `alignment` lines up the lines inside the block.
// Nothing here draws: the renderer reads layout() (glyph boxes in local units, y up, in the
// order of the text) and rasterises the glyphs from the font at the size it needs.
#pragma once

#include <string>
#include <string_view>

#include "engine/content/AssetRef.h"
#include "engine/content/Font.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/ui/TextLayout.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::string_view names[] = {"Left", "Center", "Right"};
};

class TextMesh : public Component {
    ENGINE_COMPONENT(TextMesh)
public:
    static constexpr int kDefaultFontSize = 13;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    AssetRef<Font> font;
    int32_t fontSize = 0;
    float characterSize = 1.f;
    float lineSpacing = 1.f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    float offsetZ = 0.f;
    Color color = Color::White();
    bool richText = true;  // kept for content; tags are not read

    int pixelSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
    float unitsPerPixel() const { return characterSize * 0.1f; }
    // Glyph boxes in local units (recomputed when anything that shapes them changes).
    const TextLayout& layout() const;
    // The box around the glyphs in local space (empty at the origin without any).
    Bounds localBounds() const;

    void Visit(Archive& a) override;

private:
    std::string text_;
    mutable TextLayout layout_;
    mutable std::string laidText_;
    mutable const Font* laidFont_ = nullptr;
    mutable uint64_t laidRevision_ = 0;
    mutable uint64_t laidKey_ = ~0ull;
    mutable bool warnedFont_ = false;
};

}  // namespace engine
