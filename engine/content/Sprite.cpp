/*
 * Turns PNG bytes into a sprite whose pixels are unpacked on demand, and writes a sprite back as a
 * PNG with optional JSON metadata beside it. Create fills pixels_ at once, while FromPng reads the
 * header and fills only encoded_. The first pixels() call then runs Decode, so code here that
 * reads pixels_ calls pixels() beforehand. Loading and saving derive the metadata path from the
 * image path in the same way.
 */
#include "engine/content/Sprite.h"

#include <filesystem>
#include <limits>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/content/ContentSystem.h"
#include "engine/content/ContentTypes.h"
#include "engine/core/FileUtil.h"
#include "engine/content/JsonAsset.h"
#include "engine/content/JsonReader.h"
#include "engine/content/JsonWriter.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Drops the last four characters without looking at them: "Sprites/Cow.png" gives
// "Sprites/Cow.sprite.json". The path must end in a four-character extension.
std::string MetaFile(const std::string& png) { return png.substr(0, png.size() - 4) + ".sprite.json"; }

}  // namespace

std::unique_ptr<Sprite> Sprite::Create(int width, int height, std::vector<uint8_t> rgba) {
    // The sides are widened before they are multiplied, so a large image cannot overflow int. A 2
    // by 3 image must bring exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto s = std::unique_ptr<Sprite>(new Sprite());
    s->width_ = width;
    s->height_ = height;
    s->pixels_ = std::move(rgba);
    return s;
}

std::unique_ptr<Sprite> Sprite::FromPng(const std::vector<uint8_t>& png, std::string& error) {
    int w = 0, h = 0, channels = 0;
    const bool readable = png.size() <= size_t(std::numeric_limits<int>::max()) &&
                          stbi_info_from_memory(png.data(), int(png.size()), &w, &h, &channels) != 0;
    if (!readable || w <= 0 || h <= 0) {
        // stb may have no reason to give, as when the size test failed before it was called, hence
        // the fallback text.
        const char* why = readable ? "no pixels" : stbi_failure_reason();
        error = std::string("not a readable PNG image (") + (why ? why : "unknown reason") + ")";
        return nullptr;
    }
    auto s = std::unique_ptr<Sprite>(new Sprite());
    s->width_ = w;
    s->height_ = h;
    s->encoded_ = png;
    return s;
}

void Sprite::Decode() const {
    std::vector<uint8_t> png = std::move(encoded_);
    // Emptied before the attempt, so a damaged image is tried and logged once: afterwards pixels()
    // finds encoded_ empty and returns the empty pixels_.
    encoded_.clear();
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    // PixelAt and Save index pixels_ by the size read at load, so a decode that yields another
    // size is refused.
    if (!data || w != width_ || h != height_) {
        const char* why = data ? "its size changed" : stbi_failure_reason();
        Log::Error("sprite ", path().empty() ? std::string("(made in code)") : path(), ": the PNG image cannot be decoded (",
                   why ? why : "unknown reason", "); drawn without it");
        if (data) stbi_image_free(data);
        return;
    }
    pixels_.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
}

glm::vec4 Sprite::PixelAt(int x, int y) const {
    // The bounds are tested first, so a point outside does not trigger a decode; pixels() then
    // fills pixels_ for the line below.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels().empty()) return glm::vec4(0.f);
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

void Sprite::Visit(Archive& a) {
    a.Field("pivot", pivot);
    a.Field("border", border);
    a.Field("pixelsPerUnit", pixelsPerUnit);
}

bool Sprite::Save(const std::string& file, std::string& error) {
    if (pixels().empty()) {
        error = "the sprite has no pixels";
        return false;
    }
    auto writePng = [&](const std::string& tmp) {
        return stbi_write_png(tmp.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
    };
    if (!ReplaceFile(file, writePng, error)) return false;
    bool plain = pivot == glm::vec2(0.5f) && border == glm::vec4(0.f) && pixelsPerUnit == 100.f;
    std::string meta = MetaFile(file);
    // A metadata file left from an earlier save would bring the old values back at the next load,
    // so default values remove it.
    if (plain) {
        std::error_code ec;
        std::filesystem::remove(meta, ec);
        return true;
    }
    return SaveJsonAsset(*this, meta, error);
}

std::unique_ptr<Asset> LoadSpriteAsset(const AssetLoadContext& ctx) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.file, bytes)) {
        Log::Error(ctx.file, ": cannot be opened");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<Sprite> sprite = Sprite::FromPng(bytes, error);
    if (!sprite) {
        Log::Error(ctx.file, ": ", error);
        return nullptr;
    }
    std::string meta = MetaFile(ctx.file);
    std::error_code ec;
    // Metadata is optional: if it is missing or unreadable, the sprite still loads and keeps its
    // default values.
    if (std::filesystem::exists(meta, ec)) {
        nlohmann::json j;
        if (ReadJsonFile(meta, j)) {
            JsonReader reader(j, meta);
            sprite->Visit(reader);
            reader.WarnUnvisited();
        }
    }
    return sprite;
}

}  // namespace engine
