// SpriteAtlas: the UI's pictures packed into one RGBA texture at their first use, so that
// neighbouring images (the progress bar's five animals, a button's rounded box and the disc on
// it) share one draw instead of one texture, and so one draw, each.
//
//   if (const SpriteAtlas::Entry* e = atlas.Place(*sprite))   // packed once per sprite revision
//       uv = e->uvMin + uv * (e->uvMax - e->uvMin);           // the sprite's 0..1 into the atlas
//   texture: atlas.view()
//
// Each picture keeps a border of its own edge pixels around it, so linear filtering at its edge
// reads what clamping its own texture would: a picture drawn from the atlas looks as drawn alone.
// Pictures larger than kMaxSide on a side answer null (they keep their own texture), as do
// sprites without pixels. A full atlas starts over empty; the revision moves with every change
// so the backend uploads the texture again. A small opaque block in a corner stays for good:
// untextured UI drawn through whiteUv() shares the pictures' draw.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/graphics/RenderTypes.h"

namespace engine {

class Sprite;

class SpriteAtlas {
public:
    struct Entry {
        glm::vec2 uvMin{0.f}, uvMax{0.f};  // v = 0 at the bottom, as the backend samples it
    };
    static constexpr int kMaxSide = 256;

    explicit SpriteAtlas(int width = 1024, int height = 2048);

    const Entry* Place(const Sprite& sprite);
    TextureView view() const;
    glm::vec2 whiteUv() const;
    int spriteCount() const { return static_cast<int>(entries_.size()); }
    // Whether the pixels are made (at the first picture placed or the first view).
    bool allocated() const { return !pixels_.empty(); }

private:
    struct Placed {
        uint64_t revision = 0;
        Entry entry;
    };
    void Reset();
    void EnsurePixels() const;
    void Copy(const Sprite& sprite, int x, int y);

    int width_, height_;
    mutable std::vector<uint8_t> pixels_;  // width_ x height_ RGBA, top row first
    std::unordered_map<uint64_t, Placed> entries_;  // by sprite uid
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    uint64_t revision_ = 1;
};

}  // namespace engine
