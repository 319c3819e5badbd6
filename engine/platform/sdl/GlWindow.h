// GlWindow: an SDL2 window with an OpenGL context, shown (the game's window) or hidden (for
// offscreen rendering). Asks for GL 3.3 core and falls back to OpenGL ES 3.0. Without any
// display SDL uses its "offscreen" driver (EGL), which Mesa's llvmpipe serves, so hidden
// windows work on a machine with no X server at all.
//
//   GlWindow window;
//   if (!window.Open({.title = "Stampede", .size = {540, 960}, .visible = true})) fail(window.error());
//   ... draw ...; window.Swap();
//
// One GlWindow at a time per process (it owns SDL's video subsystem while it lives).
#pragma once

#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Stampede";
    glm::ivec2 size{540, 960};
    bool visible = true;
    bool resizable = true;
    // Ask for OpenGL ES 3.0 only (what browsers and phones have), to check the shared subset.
    bool gles = false;
};

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool Open(const WindowOptions& options);
    void Close();
    bool open() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }

    // Whether SDL found a real display (x11, wayland, ...) rather than the offscreen driver.
    bool onDisplay() const;
    const std::string& videoDriver() const { return driver_; }

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }
    // Size of the window's framebuffer in pixels (may differ from its size in points).
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    // 0: as fast as possible, 1: wait for the display's refresh.
    void SetSwapInterval(int interval);
    void Swap();

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    std::string driver_;
    std::string error_;
};

// Whether this process can show a window: a display is named in the environment and SDL's
// video starts on it. Cheap enough to call once at start-up.
bool DisplayAvailable();

}  // namespace engine
