// AdOverlayView: what a window shows for a sandbox ad that is on screen, in screen pixels with
// the origin at the bottom-left (the engine's pointer convention).
//
// The sandbox ad network and the sandbox cross-promotion service publish one view per ad on
// screen (StandIns::AdOverlays()); a renderer draws them: a full-screen panel with the
// title, the countdown (secondsLeft, shown while above 0) and, once closable, the close button;
// a banner as a strip at the bottom. The sandboxes read the pointer themselves, so a release
// inside closeButton closes the ad whether or not anything is drawn.
#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace Vexolin::HyperCasual {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

struct AdOverlayView {
    enum class Format { Banner, Interstitial, Rewarded };
    std::string network;  // "Sandbox" (the ad network) or "CrossPromotion"
    std::string title;
    Format format = Format::Interstitial;
    ScreenRect area;
    float secondsLeft = 0;
    bool closable = false;
    ScreenRect closeButton;  // empty for banners
};

// The layout both sandboxes use.
ScreenRect FullscreenArea(glm::ivec2 screen);
ScreenRect CloseButtonRect(glm::ivec2 screen);
// A full-width strip of `heightDp` density-independent pixels at the bottom (phones at 160 dpi
// units scaled by the screen's short side against 360 dp).
ScreenRect BannerStripRect(glm::ivec2 screen, float heightDp = 50.f);

// The views every sandbox shows: a banner strip; a full-screen ad with its countdown, closable
// once `secondsLeft` is 0.
AdOverlayView BannerOverlay(std::string network, std::string title, glm::ivec2 screen, float heightDp);
AdOverlayView FullscreenOverlay(std::string network, std::string title, AdOverlayView::Format format, glm::ivec2 screen,
                                float secondsLeft);

}  // namespace Vexolin::HyperCasual
