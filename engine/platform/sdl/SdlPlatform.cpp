/*
 * Translates SDL events into the engine's input events and queues them until they are polled.
 * Pumping drains SDL, offers each event to the filter and translates what is left, while polling
 * hands over the queue. Mouse and touch share one pointer: whichever goes down first owns it until
 * released. Window and app events update the minimised and focus flags, and a pause or resume is
 * queued only when their combined result changes.
 */
#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include "engine/platform/sdl/GlWindow.h"
#include "engine/input/Input.h"

namespace engine {

int EngineKeyFromSdl(int32_t key) {
    switch (key) {
        case SDLK_F1: return Key::F1;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_ESCAPE: return Key::Escape;
        default: break;
    }
    // SDL's codes of printable keys are their (lowercase) ASCII codes.
    if (key > 0 && key < 128) return key;
    // Zero means no engine key, and Translate drops such events.
    return 0;
}

SdlPlatform::SdlPlatform(GlWindow& window, std::string dataDirectory)
    : window_(window), dataDirectory_(std::move(dataDirectory)) {
    startCounter_ = SDL_GetPerformanceCounter();
    counterPeriod_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    // Touches arrive as touches; SDL's mouse copies of them would double every tap.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

double SdlPlatform::RealTime() const {
    // The subtraction is done on integers, so precision does not suffer from a large counter
    // value.
    return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) * counterPeriod_;
}

void SdlPlatform::PollEvents(std::vector<InputEvent>& out) {
    // Appends, so events already in `out` stay ahead of these.
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

glm::ivec2 SdlPlatform::ScreenSize() const { return window_.drawableSize(); }

glm::vec2 SdlPlatform::ToPixels(float x, float y) const {
    glm::vec2 points = window_.windowSize();
    glm::vec2 pixels = window_.drawableSize();
    // Scales points to pixels, then flips y. With a 540x960 window and a 1080x1920 drawable, the
    // scale is 2 and (100, 200) becomes (200, 1520). An empty window uses scale 1 to avoid
    // dividing by zero.
    glm::vec2 scale = points.x > 0 && points.y > 0 ? pixels / points : glm::vec2(1.f);
    return {x * scale.x, pixels.y - y * scale.y};
}

void SdlPlatform::Pump(const EventFilter& filter) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A filter that returns true consumes the event, so it changes no state here either.
        if (filter && filter(e)) continue;
        Translate(e);
    }
}

void SdlPlatform::UpdatePause(bool wasPaused) {
    // Losing focus and then being minimised queues one Pause; Resume waits until both conditions
    // have cleared.
    if (paused() == wasPaused) return;
    queued_.push_back({paused() ? InputEvent::Kind::Pause : InputEvent::Kind::Resume});
}

void SdlPlatform::Translate(const SDL_Event& e) {
    using Kind = InputEvent::Kind;
    // Taken before the switch changes any flag, so the end of the function can detect the
    // transition.
    const bool wasPaused = paused();
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            queued_.push_back({Kind::Quit});
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && finger_ < 0) {
                mouseHeld_ = true;
                queued_.push_back({Kind::PointerDown, ToPixels(float(e.button.x), float(e.button.y))});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was accepted, which keeps downs and ups paired.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mouseHeld_) {
                mouseHeld_ = false;
                queued_.push_back({Kind::PointerUp, ToPixels(float(e.button.x), float(e.button.y))});
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0)
                queued_.push_back({Kind::PointerMove, ToPixels(float(e.motion.x), float(e.motion.y))});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions are fractions of the window.
            glm::vec2 points = window_.windowSize();
            glm::vec2 p = ToPixels(e.tfinger.x * points.x, e.tfinger.y * points.y);
            int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
            // A second finger matches neither branch and is ignored. It does not take over when
            // the first lifts; it must touch down again.
            if (e.type == SDL_FINGERDOWN && finger_ < 0 && !mouseHeld_) {
                finger_ = id;
                queued_.push_back({Kind::PointerDown, p});
            } else if (id == finger_) {
                if (e.type == SDL_FINGERMOTION) {
                    queued_.push_back({Kind::PointerMove, p});
                } else if (e.type == SDL_FINGERUP) {
                    finger_ = -1;
                    queued_.push_back({Kind::PointerUp, p});
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats from a held key are skipped, so one press gives one KeyDown.
            if (e.key.repeat == 0)
                if (int key = EngineKeyFromSdl(e.key.keysym.sym))
                    queued_.push_back({e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, {}, key});
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                // Being visible again clears only the minimised flag; without focus the platform
                // stays paused.
                case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: minimized_ = true; break;
        case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; break;
        default: break;
    }
    // A pointer held while the window goes away would stay down forever: release it.
    if (paused() && !wasPaused && (mouseHeld_ || finger_ >= 0)) {
        // Clearing the owner also makes the real release, if it arrives later, do nothing.
        mouseHeld_ = false;
        finger_ = -1;
        glm::vec2 last{0.f};
        for (auto it = queued_.rbegin(); it != queued_.rend(); ++it)
            if (it->kind == Kind::PointerDown || it->kind == Kind::PointerMove) {
                last = it->position;
                break;
            }
        queued_.push_back({Kind::PointerUp, last});
    }
    // Runs after the forced release, so PointerUp is queued ahead of Pause.
    UpdatePause(wasPaused);
}

}  // namespace engine
