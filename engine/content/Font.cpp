#include "engine/content/Font.h"

#include <algorithm>
#include <cmath>

#include <stb_truetype.h>

#include "engine/content/ContentTypes.h"
#include "engine/content/TrueTypeValidator.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

namespace engine {

struct Font::Info {
    stbtt_fontinfo font;
    int numGlyphs = 0;
    // Per glyph, the box the bitmap covers: the glyph's own box widened to every point of its
    // outline, so that no edge ever lies outside the bitmap stb rasterises into (a damaged or
    // careless box would make it clip, or assert). Filled the first time a glyph is asked for.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty = true;
        bool known = false;
    };
    std::vector<Box> boxes;

    // The glyph stb may be given for a code point: 0 (the missing glyph) when the font has none.
    int GlyphIndex(char32_t codePoint) const;
    const Box& BoxOf(int glyph);
    void PixelBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1);
};

namespace {

// Font units stay int16; pixel heights are kept to what a screen can show, so that scaled
// boxes always fit an int.
constexpr float kMaxPixelHeight = 4096.f;
// Larger bitmaps are not made (the glyph atlas could not hold them anyway).
constexpr int kMaxBitmapSide = 4096;

float SafePixelHeight(float px) { return std::isfinite(px) ? std::clamp(px, 0.f, kMaxPixelHeight) : 0.f; }

}  // namespace

Font::~Font() = default;

std::unique_ptr<Font> Font::FromBytes(std::vector<uint8_t> ttf, std::string& error) {
    TrueTypeValidator::Result layout;
    if (!TrueTypeValidator::Check(ttf, layout, error)) return nullptr;
    auto f = std::unique_ptr<Font>(new Font());
    f->data_ = std::move(ttf);
    f->info_ = std::make_unique<Info>();
    if (!stbtt_InitFont(&f->info_->font, f->data_.data(), layout.fontStart)) {
        error = "not a TrueType or OpenType font (its tables cannot be read)";
        return nullptr;
    }
    f->info_->numGlyphs = layout.numGlyphs;
    f->info_->boxes.resize(size_t(layout.numGlyphs));
    return f;
}

int Font::Info::GlyphIndex(char32_t cp) const {
    if (cp > 0x10FFFF) return 0;
    int index = stbtt_FindGlyphIndex(&font, int(cp));
    // A character map may name glyphs the font does not have; stb would read past its tables.
    return index > 0 && index < numGlyphs ? index : 0;
}

const Font::Info::Box& Font::Info::BoxOf(int glyph) {
    Box& box = boxes[size_t(glyph)];
    if (box.known) return box;
    box.known = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    box.empty = !stbtt_GetGlyphBox(&font, glyph, &x0, &y0, &x1, &y1);
    stbtt_vertex* vertices = nullptr;
    int count = stbtt_GetGlyphShape(&font, glyph, &vertices);
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = vertices[i];
        auto take = [&](int x, int y) {
            if (box.empty) {
                x0 = x1 = x;
                y0 = y1 = y;
                box.empty = false;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        };
        take(v.x, v.y);
        if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) take(v.cx, v.cy);
        if (v.type == STBTT_vcubic) take(v.cx1, v.cy1);
    }
    stbtt_FreeShape(&font, vertices);
    box.x0 = x0;
    box.y0 = y0;
    box.x1 = x1;
    box.y1 = y1;
    return box;
}

void Font::Info::PixelBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) {
    // As stb sizes a glyph's bitmap: y grows downwards, the box rounded outwards.
    const Box& b = BoxOf(glyph);
    if (b.empty) {
        x0 = y0 = x1 = y1 = 0;
        return;
    }
    x0 = int(std::floor(float(b.x0) * scale));
    y0 = int(std::floor(float(-b.y1) * scale));
    x1 = int(std::ceil(float(b.x1) * scale));
    y1 = int(std::ceil(float(-b.y0) * scale));
}

Font::Metrics Font::LineMetrics(float px) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
    float s = stbtt_ScaleForPixelHeight(&info_->font, SafePixelHeight(px));
    return {ascent * s, descent * s, gap * s};
}

Font::Glyph Font::GlyphOf(char32_t cp, float px) const {
    Glyph g;
    float s = stbtt_ScaleForPixelHeight(&info_->font, SafePixelHeight(px));
    int index = info_->GlyphIndex(cp);
    g.present = index != 0;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, index, &advance, &lsb);
    g.advance = advance * s;
    g.bearingX = lsb * s;
    info_->PixelBox(index, s, g.x0, g.y0, g.x1, g.y1);
    return g;
}

float Font::Kerning(char32_t left, char32_t right, float px) const {
    if (!info_->font.kern && !info_->font.gpos) return 0.f;
    float s = stbtt_ScaleForPixelHeight(&info_->font, SafePixelHeight(px));
    return stbtt_GetGlyphKernAdvance(&info_->font, info_->GlyphIndex(left), info_->GlyphIndex(right)) * s;
}

Font::Bitmap Font::Rasterize(char32_t cp, float px) const {
    Bitmap b;
    float s = stbtt_ScaleForPixelHeight(&info_->font, SafePixelHeight(px));
    int glyph = info_->GlyphIndex(cp);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    info_->PixelBox(glyph, s, x0, y0, x1, y1);
    const int w = x1 - x0, h = y1 - y0;
    b.offsetX = x0;
    b.offsetY = y0;
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return b;
    b.width = w;
    b.height = h;
    b.coverage.assign(size_t(w) * size_t(h), 0);
    stbtt_vertex* vertices = nullptr;
    int count = stbtt_GetGlyphShape(&info_->font, glyph, &vertices);
    // What stbtt_GetGlyphBitmap does, into the box that holds every point.
    stbtt__bitmap target{w, h, w, b.coverage.data()};
    stbtt_Rasterize(&target, 0.35f, vertices, count, s, s, 0.f, 0.f, x0, y0, 1, nullptr);
    stbtt_FreeShape(&info_->font, vertices);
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
