// PngFile: RGBA8 images to and from PNG files (stb_image_write / stb_image).
// Rows are top row first, as image files and viewers expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct RgbaImage {
    glm::ivec2 size{0, 0};
    std::vector<uint8_t> pixels;  // size.x * size.y * 4, top row first
    // The pixel at (x, y) counted from the top-left.
    const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * size_t(size.x) + size_t(x)) * 4; }
};

// Writes the image; on failure returns false with a reason naming the file.
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);
bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace engine
