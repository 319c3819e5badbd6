// FramePacer: the window loop's clock. Gives each frame its delta time from the real clock,
// says how long to wait to honour the target frame rate, and forgets the time spent paused so
// a resumed game goes on with one ordinary frame instead of a burst of catch-up steps.
//
//   pacer.SetTargetFrameRate(engine.targetFrameRate());
//   double dt = pacer.BeginFrame(platform.RealTime());
//   engine.Tick(float(dt)); ... present ...
//   sleep(pacer.SecondsUntilNextFrame(platform.RealTime()));
#pragma once

namespace engine {

class FramePacer {
public:
    // Frames per second to aim for; 0 or less means the default of 60.
    void SetTargetFrameRate(int fps);
    double frameInterval() const { return interval_; }

    // Delta time of the frame that starts at `now`. The first frame, and the first after
    // Resume, get one frame interval.
    double BeginFrame(double now);
    // How long to wait from `now` before the next frame should begin (0 when late).
    double SecondsUntilNextFrame(double now) const;
    // Call when the game stops being paused.
    void Resume() { fresh_ = true; }

private:
    double interval_ = 1.0 / 60.0;
    double frameStart_ = 0;
    bool fresh_ = true;
};

}  // namespace engine
