#include "engine/content/Font.h"

#include <cmath>

#include <stb_truetype.h>

#include "engine/content/ContentTypes.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

namespace engine {

struct Font::Info {
    stbtt_fontinfo font;
};

Font::~Font() = default;

std::unique_ptr<Font> Font::FromBytes(std::vector<uint8_t> ttf, std::string& error) {
    int offset = ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0) {
        error = "not a TrueType or OpenType font";
        return nullptr;
    }
    auto f = std::unique_ptr<Font>(new Font());
    f->data_ = std::move(ttf);
    f->info_ = std::make_unique<Info>();
    if (!stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
        error = "not a TrueType or OpenType font (its tables cannot be read)";
        return nullptr;
    }
    return f;
}

Font::Metrics Font::LineMetrics(float px) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
    float s = stbtt_ScaleForPixelHeight(&info_->font, px);
    return {ascent * s, descent * s, gap * s};
}

Font::Glyph Font::GlyphOf(char32_t cp, float px) const {
    Glyph g;
    float s = stbtt_ScaleForPixelHeight(&info_->font, px);
    int index = stbtt_FindGlyphIndex(&info_->font, int(cp));
    g.present = index != 0;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, index, &advance, &lsb);
    g.advance = advance * s;
    g.bearingX = lsb * s;
    stbtt_GetGlyphBitmapBox(&info_->font, index, s, s, &g.x0, &g.y0, &g.x1, &g.y1);
    return g;
}

float Font::Kerning(char32_t left, char32_t right, float px) const {
    float s = stbtt_ScaleForPixelHeight(&info_->font, px);
    return stbtt_GetCodepointKernAdvance(&info_->font, int(left), int(right)) * s;
}

Font::Bitmap Font::Rasterize(char32_t cp, float px) const {
    Bitmap b;
    float s = stbtt_ScaleForPixelHeight(&info_->font, px);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* data = stbtt_GetCodepointBitmap(&info_->font, s, s, int(cp), &w, &h, &xoff, &yoff);
    b.width = w;
    b.height = h;
    b.offsetX = xoff;
    b.offsetY = yoff;
    if (data) {
        b.coverage.assign(data, data + size_t(w) * size_t(h));
        stbtt_FreeBitmap(data, nullptr);
    }
    return b;
}

float Font::MeasureLine(std::string_view utf8, float px) const {
    float width = 0;
    char32_t previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        if (previous) width += Kerning(previous, cp, px);
        width += GlyphOf(cp, px).advance;
        previous = cp;
    }
    return width;
}

char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    char32_t cp;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

std::unique_ptr<Asset> LoadFontAsset(const AssetLoadContext& ctx) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.file, bytes)) {
        Log::Error(ctx.file, ": cannot be opened");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<Font> font = Font::FromBytes(std::move(bytes), error);
    if (!font) {
        Log::Error(ctx.file, ": ", error);
        return nullptr;
    }
    return font;
}

}  // namespace engine
