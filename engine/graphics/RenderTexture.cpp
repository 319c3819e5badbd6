#include "engine/graphics/RenderTexture.h"

#include <algorithm>

#include "engine/graphics/GlBackend.h"

namespace engine {
namespace {
RenderTexture* g_active = nullptr;
}

RenderTexture::RenderTexture(glm::ivec2 size)
    : size_(std::max(size.x, 0), std::max(size.y, 0)), pixels_(size_t(size_.x) * size_t(size_.y) * 4, 0) {}

RenderTexture::~RenderTexture() {
    // A target that goes must not stay the one reads come from.
    if (g_active == this) g_active = nullptr;
}

void RenderTexture::ReadFrom(const GlBackend& backend) {
    pixels_ = backend.ReadPixels(size_);
    SetActive(this);
}

RenderTexture* RenderTexture::active() { return g_active; }
void RenderTexture::SetActive(RenderTexture* target) { g_active = target; }

}  // namespace engine
