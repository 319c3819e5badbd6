// Text: a UI label in the element's rectangle.
//
// layout() gives the glyphs (code point and box in rect units, y up) for the renderer, which
// rasterises them from the font at fontSize x the canvas scale; PopulateMesh gives one quad per
// glyph in the same order. Without a font nothing is laid out (a warning names the object
// once). fontStyle is data for the renderer; supportRichText is kept but tags are not read.
#pragma once

#include <string>

#include "engine/content/AssetRef.h"
#include "engine/content/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

template <>
struct EnumNames<FontStyle> {
    static constexpr std::string_view names[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
};

class Text : public Graphic {
    ENGINE_COMPONENT(Text)
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    AssetRef<Font> font;
    int32_t fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 10;
    int32_t resizeTextMaxSize = 40;
    bool supportRichText = true;

    // The size the text is laid out at: fontSize, or with best fit the largest size between
    // the minimum and the maximum at which everything fits the rectangle.
    int effectiveFontSize() const;
    // The glyphs as laid out now (recomputed when the text, font, sizes or rectangle change).
    const TextLayout& layout() const;
    // The size the text would like at fontSize, without wrapping.
    float preferredWidth() const;
    float preferredHeight() const;

    void PopulateMesh(UIMesh& out) const override;
    void Visit(Archive& a) override;

private:
    TextSettings Settings(float size) const;
    TextLayout LayoutAt(float size, const Rect& area) const;

    std::string text_;
    // The inputs of the cached layout.
    mutable TextLayout layout_;
    mutable std::string laidText_;
    mutable const Font* laidFont_ = nullptr;
    mutable uint64_t laidRevision_ = 0;
    mutable Rect laidRect_{-1.f, -1.f, -1.f, -1.f};
    mutable int laidSize_ = -1;
    mutable uint64_t laidSettings_ = 0;
    mutable bool warnedFont_ = false;
};

}  // namespace engine
