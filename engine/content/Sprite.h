// Sprite: an RGBA image from a PNG file (content/**/*.png), for UI images and material textures.
//
//   AssetRef<Sprite> icon("Sprites/Cow");
//   icon->width(), icon->height(), icon->pixels()   // 8-bit RGBA rows, top row first
//
// An optional "<name>.sprite.json" beside the PNG gives the pivot (0..1, default centre), the
// nine-slice border in pixels (left, bottom, right, top) and pixels per unit (default 100).
// Sprites made in code (rendered from models by the tools) use Create and MarkChanged.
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
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() { return pixels_; }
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
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
