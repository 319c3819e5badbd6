/*
 * Saves and loads RGBA8 images through stb, reporting failure as false with a message that starts
 * with the path.
 */
#include "engine/desktop/PngFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
    // The buffer must match the size exactly, as stb gets only a pointer: 2 by 3 pixels need 24
    // bytes.
    if (image.size.x <= 0 || image.size.y <= 0 ||
        image.pixels.size() != size_t(image.size.x) * size_t(image.size.y) * 4) {
        error = path + ": no image to write";
        return false;
    }
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A failure here is not reported by itself; the write below then fails and reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!stbi_write_png(path.c_str(), image.size.x, image.size.y, 4, image.pixels.data(), image.size.x * 4)) {
        error = path + ": cannot write the PNG (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb convert to RGBA whatever the file holds.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = path + ": not a readable image (" + stbi_failure_reason() + ")";
        return false;
    }
    image.size = {w, h};
    image.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace engine
