#include "engine/graphics/SpriteAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/content/Sprite.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr uint64_t kAtlasKey = 0x5350524954450001ull;  // one atlas per renderer, one key
constexpr int kBorder = 1;     // edge pixels repeated round each picture
constexpr int kWhiteSize = 3;  // filtered lookups at its centre read only white

}  // namespace

SpriteAtlas::SpriteAtlas(int width, int height)
    : width_(std::max(width, 2 * (kMaxSide + 2 * kBorder))), height_(std::max(height, kMaxSide + 2 * kBorder)) {
    Reset();
}

// Made when the first picture goes in (or the texture is first shown), white block included: a
// run that draws no picture never holds it.
void SpriteAtlas::EnsurePixels() const {
    if (!pixels_.empty()) return;
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    for (int y = 0; y < kWhiteSize + 2 * kBorder; ++y)
        std::memset(pixels_.data() + size_t(y) * size_t(width_) * 4, 255, size_t(kWhiteSize + 2 * kBorder) * 4);
}

// Pictures start beside the white block, on its shelf.
void SpriteAtlas::Reset() {
    pixels_.clear();
    entries_.clear();
    penX_ = kWhiteSize + 2 * kBorder;
    penY_ = 0;
    rowHeight_ = kWhiteSize + 2 * kBorder;
    ++revision_;
}

glm::vec2 SpriteAtlas::whiteUv() const {
    const float centre = static_cast<float>(kBorder) + 0.5f * static_cast<float>(kWhiteSize);
    return {centre / static_cast<float>(width_), 1.f - centre / static_cast<float>(height_)};
}

const SpriteAtlas::Entry* SpriteAtlas::Place(const Sprite& sprite) {
    const int w = sprite.width(), h = sprite.height();
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    if (auto it = entries_.find(sprite.uid()); it != entries_.end() && it->second.revision == sprite.revision())
        return &it->second.entry;
    if (sprite.pixels().size() < size_t(w) * size_t(h) * 4) return nullptr;
    // A changed picture takes a new place: the old one may still be in this frame's vertices.
    const int boxW = w + 2 * kBorder, boxH = h + 2 * kBorder;
    if (penX_ + boxW > width_) {
        penX_ = 0;
        penY_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (penY_ + boxH > height_) {
        Log::Info("graphics: the sprite atlas is full; starting it over");
        Reset();
    }
    EnsurePixels();
    Copy(sprite, penX_ + kBorder, penY_ + kBorder);
    Placed& placed = entries_[sprite.uid()];
    placed.revision = sprite.revision();
    // Rows are stored top first; the backend turns them over, so v counts from the bottom.
    const float aw = static_cast<float>(width_), ah = static_cast<float>(height_);
    const int x = penX_ + kBorder, y = penY_ + kBorder;
    placed.entry.uvMin = {float(x) / aw, 1.f - float(y + h) / ah};
    placed.entry.uvMax = {float(x + w) / aw, 1.f - float(y) / ah};
    penX_ += boxW;
    rowHeight_ = std::max(rowHeight_, boxH);
    ++revision_;
    return &placed.entry;
}

// The picture at (x, y) and a border of its edge pixels round it (corners included).
void SpriteAtlas::Copy(const Sprite& sprite, int x, int y) {
    const int w = sprite.width(), h = sprite.height();
    const uint8_t* src = sprite.pixels().data();
    for (int row = -kBorder; row < h + kBorder; ++row) {
        const uint8_t* from = src + size_t(std::clamp(row, 0, h - 1)) * size_t(w) * 4;
        uint8_t* to = pixels_.data() + (size_t(y + row) * size_t(width_) + size_t(x)) * 4;
        std::memcpy(to, from, size_t(w) * 4);
        for (int b = 1; b <= kBorder; ++b) {
            std::memcpy(to - b * 4, from, 4);
            std::memcpy(to + size_t(w - 1 + b) * 4, from + size_t(w - 1) * 4, 4);
        }
    }
}

TextureView SpriteAtlas::view() const {
    TextureView v;
    v.key = kAtlasKey;
    v.revision = revision_;
    EnsurePixels();
    v.pixels = pixels_.data();
    v.width = width_;
    v.height = height_;
    v.format = TextureView::Format::Rgba8;
    return v;
}

}  // namespace engine
