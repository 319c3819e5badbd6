/*
 * Computes where sandbox ads sit on the screen and fills the views that describe them. The results
 * depend on the arguments alone, and no state is kept.
 */
#include "publisher/standins/AdOverlayView.h"

#include <algorithm>

namespace Vexolin::HyperCasual {

ScreenRect FullscreenArea(glm::ivec2 screen) {
    return {0.f, 0.f, static_cast<float>(screen.x), static_cast<float>(screen.y)};
}

// On a 1080 x 1920 screen the side is 108 and the margin 27, so the square starts at (945, 1785),
// the top right corner. Below a short side of 240 the side stays at 24.
ScreenRect CloseButtonRect(glm::ivec2 screen) {
    const float side = std::max(24.f, 0.1f * static_cast<float>(std::min(screen.x, screen.y)));
    const float margin = side * 0.25f;
    return {static_cast<float>(screen.x) - side - margin, static_cast<float>(screen.y) - side - margin, side, side};
}

ScreenRect BannerStripRect(glm::ivec2 screen, float heightDp) {
    // A short side of 1080 gives a scale of 3, so 50 dp become 150 pixels.
    const float scale = static_cast<float>(std::min(screen.x, screen.y)) / 360.f;
    return {0.f, 0.f, static_cast<float>(screen.x), heightDp * scale};
}

AdOverlayView BannerOverlay(std::string network, std::string title, glm::ivec2 screen, float heightDp) {
    AdOverlayView v;
    v.network = std::move(network);
    v.title = std::move(title);
    v.format = AdOverlayView::Format::Banner;
    v.area = BannerStripRect(screen, heightDp);
    return v;
}

AdOverlayView FullscreenOverlay(std::string network, std::string title, AdOverlayView::Format format, glm::ivec2 screen,
                                float secondsLeft) {
    AdOverlayView v;
    v.network = std::move(network);
    v.title = std::move(title);
    v.format = format;
    v.area = FullscreenArea(screen);
    v.secondsLeft = secondsLeft;
    v.closable = secondsLeft <= 0.f;
    // Filled in during the countdown too, so a reader must test closable first.
    v.closeButton = CloseButtonRect(screen);
    return v;
}

}  // namespace Vexolin::HyperCasual
