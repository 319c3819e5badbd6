#include "engine/graphics/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/content/Font.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr uint64_t kAtlasKey = 0x474c595048000001ull;  // one atlas per renderer, one key
constexpr int kPadding = 1;
constexpr int kWhiteSize = 3;  // filtered lookups at its centre read only white

}  // namespace

GlyphAtlas::GlyphAtlas(int size) : size_(std::max(size, 64)) { PlacePenBesideWhite(); }

// The texture is made when it is first drawn into or shown: a run that draws no text (headless)
// never holds it. Its white block is painted with it.
void GlyphAtlas::EnsurePixels() const {
    if (!pixels_.empty()) return;
    pixels_.assign(size_t(size_) * size_t(size_), 0);
    for (int y = 0; y < kWhiteSize; ++y)
        std::memset(pixels_.data() + size_t(kPadding + y) * size_t(size_) + size_t(kPadding), 255, size_t(kWhiteSize));
}

void GlyphAtlas::Reset() {
    pixels_.clear();  // made again, white block included, at the next glyph
    entries_.clear();
    PlacePenBesideWhite();
    ++revision_;
}

// Glyphs start beside the white block, on its shelf.
void GlyphAtlas::PlacePenBesideWhite() {
    penX_ = kPadding + kWhiteSize + kPadding;
    penY_ = kPadding;
    rowHeight_ = kWhiteSize;
}

glm::vec2 GlyphAtlas::whiteUv() const {
    const float s = static_cast<float>(size_);
    const float centre = static_cast<float>(kPadding) + 0.5f * static_cast<float>(kWhiteSize);
    return {centre / s, 1.f - centre / s};
}

const GlyphAtlas::Entry& GlyphAtlas::Glyph(const Font& font, char32_t codePoint, float pixelSize) {
    const int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 512);
    const uint64_t key = (font.uid() << 32) ^ (uint64_t(px) << 21) ^ uint64_t(codePoint);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;

    Font::Bitmap b = font.Rasterize(codePoint, static_cast<float>(px));
    Entry e;
    if (b.width > 0 && b.height > 0 && b.width + 2 * kPadding <= size_ && b.height + 2 * kPadding <= size_) {
        if (penX_ + b.width + kPadding > size_) {
            penX_ = kPadding;
            penY_ += rowHeight_ + kPadding;
            rowHeight_ = 0;
        }
        if (penY_ + b.height + kPadding > size_) {
            Log::Info("graphics: the glyph atlas is full; starting it over");
            Reset();
        }
        EnsurePixels();
        for (int y = 0; y < b.height; ++y)
            std::memcpy(pixels_.data() + size_t(penY_ + y) * size_t(size_) + size_t(penX_),
                        b.coverage.data() + size_t(y) * size_t(b.width), size_t(b.width));
        // Rows are stored top first; the backend turns them over, so v counts from the bottom.
        const float s = static_cast<float>(size_);
        e.uvMin = {float(penX_) / s, 1.f - float(penY_ + b.height) / s};
        e.uvMax = {float(penX_ + b.width) / s, 1.f - float(penY_) / s};
        e.present = true;
        penX_ += b.width + kPadding;
        rowHeight_ = std::max(rowHeight_, b.height);
        ++revision_;
    }
    return entries_.emplace(key, e).first->second;
}

TextureView GlyphAtlas::view() const {
    TextureView v;
    v.key = kAtlasKey;
    v.revision = revision_;
    EnsurePixels();
    v.pixels = pixels_.data();
    v.width = v.height = size_;
    v.format = TextureView::Format::Alpha8;
    return v;
}

}  // namespace engine

