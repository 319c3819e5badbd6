// Font: a TrueType font (content/Fonts/*.ttf) for UI text and 3D labels, read with stb_truetype.
//
//   AssetRef<Font> font("Fonts/DejaVuSans");
//   Font::Metrics m = font->LineMetrics(32.f);           // ascent, descent, line gap in pixels
//   Font::Glyph g = font->GlyphOf(U'A', 32.f);           // advance, bearing, box
//   Font::Bitmap b = font->Rasterize(U'A', 32.f);        // 8-bit coverage, top row first
//
// Sizes are pixel heights (ascent - descent). Code points the font lacks give its missing glyph.
// FromBytes checks every table stb_truetype reads (TrueTypeValidator) and refuses a damaged font
// with the reason; a refused font loads as no asset, and texts without a font draw nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

class Font final : public Asset {
    ENGINE_ASSET(Font)
public:
    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0;  // descent is negative (below the baseline)
        float lineHeight() const { return ascent - descent + lineGap; }
    };
    struct Glyph {
        float advance = 0;      // pen move after the glyph
        float bearingX = 0;     // from the pen to the box's left side
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel box relative to the pen on the baseline, y down
        bool present = false;   // the font has this code point
    };
    struct Bitmap {
        int width = 0, height = 0;
        int offsetX = 0, offsetY = 0;  // where the bitmap's top-left goes from the pen, y down
        std::vector<uint8_t> coverage;
    };

    ~Font() override;
    // Reads TrueType bytes; null with the reason in `error` when they are not a font or a damaged one.
    static std::unique_ptr<Font> FromBytes(std::vector<uint8_t> ttf, std::string& error);

    Metrics LineMetrics(float pixelHeight) const;
    Glyph GlyphOf(char32_t codePoint, float pixelHeight) const;
    float Kerning(char32_t left, char32_t right, float pixelHeight) const;
    Bitmap Rasterize(char32_t codePoint, float pixelHeight) const;
    // The width in pixels of a UTF-8 line (advances and kerning).
    float MeasureLine(std::string_view utf8, float pixelHeight) const;

    const std::vector<uint8_t>& data() const { return data_; }

private:
    Font() = default;
    struct Info;
    std::vector<uint8_t> data_;
    std::unique_ptr<Info> info_;
};

// Decodes one UTF-8 code point at `i` and moves past it; invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view utf8, size_t& i);

}  // namespace engine
