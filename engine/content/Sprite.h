// Sprite: an RGBA image from a PNG file (content/**/*.png), for UI images and material textures.
//
//   AssetRef<Sprite> icon("Sprites/Cow");
//   icon->width(), icon->height(), icon->pixels()   // 8-bit RGBA rows, top row first
//
// An optional "<name>.sprite.json" beside the PNG gives the pivot (0..1, default centre), the
// nine-slice border in pixels (left, bottom, right, top) and pixels per unit (default 100).
// Sprites made in code (rendered from models by the tools) use Create and MarkChanged.
//
// A sprite read from a PNG keeps the file's compressed bytes and decodes its pixels at their
// first use (a texture upload, PixelAt, Save): a run that draws nothing (headless) never holds
// the decoded images, a sixteenth of their size. The header is read at load, so a file that is
// not a PNG is refused then; a PNG whose data turns out damaged is logged at the decode and the
// sprite has no pixels (drawn untextured).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/content/Asset.h"

namespace engine {

class Sprite final : public Asset {
    ENGINE_ASSET(Sprite)
public:
    // A sprite of the given pixels (width * height * 4 bytes, top row first).
    static std::unique_ptr<Sprite> Create(int width, int height, std::vector<uint8_t> rgba);
    // Decodes PNG bytes; false with the reason in `error`.
    static std::unique_ptr<Sprite> FromPng(const std::vector<uint8_t>& png, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const {
        if (!encoded_.empty()) Decode();
        return pixels_;
    }
    std::vector<uint8_t>& mutablePixels() {
        if (!encoded_.empty()) Decode();
        return pixels_;
    }
    // Whether the pixels are decoded (false for a PNG sprite not used yet).
    bool decoded() const { return encoded_.empty(); }
    // The pixel at (x, y), y counted from the top; transparent black outside the image.
    glm::vec4 PixelAt(int x, int y) const;

    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec4 border{0.f};  // left, bottom, right, top, in pixels
    float pixelsPerUnit = 100.f;

    // The sprite's metadata fields (pivot, border, pixelsPerUnit), as in the .sprite.json.
    void Visit(Archive& a) override;
    // Writes the image as PNG (and the metadata beside it when it is not the default).
    bool Save(const std::string& file, std::string& error) override;

private:
    void Decode() const;

    int width_ = 0;
    int height_ = 0;
    // Decoded at first use from encoded_ (the PNG bytes), which then go.
    mutable std::vector<uint8_t> pixels_;
    mutable std::vector<uint8_t> encoded_;
};

}  // namespace engine
