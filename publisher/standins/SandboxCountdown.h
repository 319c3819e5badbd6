// SandboxCountdown: the time a sandbox full-screen ad stays on screen before it may be closed,
// and the viewer that closes it: headless, as soon as the countdown ends; in a window, a pointer
// release on the close button (or Escape) once the countdown is over.
#pragma once

#include "publisher/standins/AdOverlayView.h"

namespace Vexolin::HyperCasual {

class SandboxCountdown {
public:
    void Begin(double now, float seconds) {
        begin_ = now;
        seconds_ = seconds;
    }
    float SecondsLeft(double now) const;
    bool Finished(double now) const { return SecondsLeft(now) <= 0.f; }
    // Whether the viewer closes the ad in this frame.
    bool ViewerCloses(double now) const;
    // A pointer release on the ad itself, not on its close button (a click), in a window.
    static bool ClickedInside(const ScreenRect& area, const ScreenRect& closeButton);

private:
    double begin_ = 0;
    float seconds_ = 0;
};

// Real time since start from the current engine (the manual clock headless and in tests).
double SandboxNow();
bool SandboxHeadless();

}  // namespace Vexolin::HyperCasual
