// RenderTexture: a render target's picture, as the game can read it: its size and its RGBA8
// pixels (top row first), filled from a backend's target (the GL offscreen framebuffer or the
// window) after a frame was drawn. One render texture at a time is the active target, the one
// pixel reads come from.
//
//   RenderTexture shot({540, 960});
//   shot.ReadFrom(glBackend);                              // after renderer.Render()
//   auto picture = StaticMethod::ToTexture2D(&shot);       // a Sprite, RGB with opaque alpha
//
// Headless (no GL) a render texture is filled by whoever draws into it (tests write Pixels()).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class GlBackend;

class RenderTexture {
public:
    explicit RenderTexture(glm::ivec2 size);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return size_.x; }
    int height() const { return size_.y; }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Copies the backend's current target (as last drawn) and becomes the active target.
    void ReadFrom(const GlBackend& backend);

    // The target pixel reads come from; null when none is.
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

private:
    glm::ivec2 size_;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
