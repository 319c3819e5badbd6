// GlyphAtlas: the glyphs that UI texts and 3D labels draw, rasterised from their fonts
// (stb_truetype, through Font) on first use into one shared Alpha8 texture.
//
//   const GlyphAtlas::Entry& g = atlas.Glyph(*font, U'÷', 32.f);   // rasterised once per size
//   quad uvs: g.uvMin .. g.uvMax;  texture: atlas.view()
//
// Glyphs are kept per (font, whole pixel size, code point) and packed in shelves. A full atlas
// starts over empty (the next frames re-rasterise what they draw); the revision moves with every
// change so the backend uploads the texture again. A small opaque block in a corner stays in
// the atlas for good: untextured UI drawn through whiteUv() shares the texts' texture and so
// their draws.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/graphics/RenderTypes.h"

namespace engine {

class Font;

class GlyphAtlas {
public:
    struct Entry {
        glm::vec2 uvMin{0.f}, uvMax{0.f};  // v = 0 at the bottom, as the backend samples it
        bool present = false;              // false: nothing to draw (spaces, missing glyphs)
    };

    explicit GlyphAtlas(int size = 1024);

    const Entry& Glyph(const Font& font, char32_t codePoint, float pixelSize);
    TextureView view() const;
    // Where the atlas is opaque white: sampled there it reads as no texture at all.
    glm::vec2 whiteUv() const;
    int size() const { return size_; }
    int glyphCount() const { return static_cast<int>(entries_.size()); }

private:
    void Reset();
    void PlacePenBesideWhite();
    void EnsurePixels() const;

    int size_;
    mutable std::vector<uint8_t> pixels_;  // size_ x size_, made at first use
    std::unordered_map<uint64_t, Entry> entries_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    uint64_t revision_ = 1;
};

}  // namespace engine

