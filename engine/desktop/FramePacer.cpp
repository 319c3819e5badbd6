/*
 * Frame times and waits are both measured from the latest frame's start, so a late frame is not
 * made up for by shorter ones.
 */
#include "engine/desktop/FramePacer.h"

#include <algorithm>

namespace engine {

void FramePacer::SetTargetFrameRate(int fps) { interval_ = 1.0 / (fps > 0 ? fps : 60); }

double FramePacer::BeginFrame(double now) {
    double dt = fresh_ ? interval_ : now - frameStart_;
    fresh_ = false;
    frameStart_ = now;
    return std::max(dt, 0.0);
}

double FramePacer::SecondsUntilNextFrame(double now) const {
    return std::max(0.0, frameStart_ + interval_ - now);
}

}  // namespace engine
