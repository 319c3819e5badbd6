/*
 * Turns browser events into a queue of InputEvents and fits the canvas's drawing buffer to the
 * page. The html5 callbacks receive the WebPlatform as their user pointer and forward to its event
 * methods, which filter by pointer state and visibility before adding to queued_; PollEvents hands
 * the queue over. Open creates the context and sizes the buffer before it registers callbacks,
 * because positions are converted with the ratio and height that UpdateCanvasSize stores.
 */
#include "engine/platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

// Makes or resumes the page's AudioContext; must run inside a user gesture to be allowed.
EM_JS(void, UnlockPageAudio, (), {
    try {
        var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
        if (!Context) return;
        // Whichever of this and WebAudioOpen runs first makes the context; the other finds it on
        // Module, so both work on the same one.
        if (!Module.stampedeAudio) Module.stampedeAudio = new Context();
        if (Module.stampedeAudio.state !== "running") Module.stampedeAudio.resume();
    } catch (e) {
        console.warn("audio: " + e);
    }
});

// Maps the browser's key name to an engine code, or 0 for a key the engine does not take. Letters
// fold to lower case, so "A" and "a" both give 97 and a release still matches its press when shift
// changed in between.
int EngineKey(const EmscriptenKeyboardEvent& e) {
    const std::string code = e.key;
    if (code == "Escape") return Key::Escape;
    if (code == " ") return Key::Space;
    if (code == "F1") return Key::F1;
    if (code == "ArrowLeft") return Key::Left;
    if (code == "ArrowRight") return Key::Right;
    if (code == "ArrowUp") return Key::Up;
    if (code == "ArrowDown") return Key::Down;
    if (code.size() == 1 && std::isalnum(static_cast<unsigned char>(code[0])))
        return std::tolower(static_cast<unsigned char>(code[0]));
    return 0;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& web = *static_cast<WebPlatform*>(user);
    // Other buttons stay with the browser. Moves are exempt because no button changes during a
    // move, so the field says nothing there.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    using Kind = InputEvent::Kind;
    const Kind kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::PointerDown
                      : type == EMSCRIPTEN_EVENT_MOUSEUP ? Kind::PointerUp
                                                         : Kind::PointerMove;
    if (kind == Kind::PointerDown) web.UserGesture();
    web.PointerEvent(kind, e->targetX, e->targetY);
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& web = *static_cast<WebPlatform*>(user);
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) web.UserGesture();  // browsers unlock audio on touchend
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are down but did not change in this event; passing
        // those on would repeat their old state.
        if (t.isChanged) web.TouchEvent(type, t.identifier, t.targetX, t.targetY);
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto& web = *static_cast<WebPlatform*>(user);
    const int key = EngineKey(*e);
    // A key that EngineKey does not know still counts as a gesture, so this comes before the early
    // return.
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) web.UserGesture();
    if (!key) return EM_FALSE;  // the browser's own shortcuts keep working
    // A held key sends repeated keydowns; leaving them out gives one KeyDown per press.
    if (!e->repeat) web.KeyEvent(type == EMSCRIPTEN_EVENT_KEYDOWN, key);
    // True suppresses the browser's default action, such as scrolling on Space or help on F1. The
    // last comparison takes in every code from Key::Left up, so it depends on the order of the Key
    // values.
    return key == Key::Space || key == Key::F1 || key >= Key::Left ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebPlatform*>(user)->VisibilityChanged(e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

WebPlatform::WebPlatform() : startMs_(emscripten_get_now()) {}

WebPlatform::~WebPlatform() {
    // The callbacks hold a pointer to this object, so they must be gone before it is. The call
    // removes all listeners registered through Emscripten's html5 API, whoever set them.
    emscripten_html5_remove_all_event_listeners();
}

bool WebPlatform::Open() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    // Multisampling costs a phone GPU more than it gives a game of small spheres; a preserved
    // drawing buffer costs a copy every frame (the canvas is read back right after drawing).
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    attrs.failIfMajorPerformanceCaveat = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
    // Valid context handles are positive; zero or a negative result means creation failed, and no
    // callbacks are registered then.
    if (context <= 0) {
        error_ = "this browser has no WebGL2";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    UpdateCanvasSize();

    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    // Moves and releases outside the canvas still belong to a drag that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    EmscriptenVisibilityChangeEvent visibility;
    // A page opened in a background tab is hidden from the start, with no change event to tell.
    // The flag is set directly here, so no Pause is queued for it.
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = visibility.hidden != 0;
    return true;
}

double WebPlatform::RealTime() const { return (emscripten_get_now() - startMs_) / 1000.0; }

void WebPlatform::PollEvents(std::vector<InputEvent>& out) {
    // Appends behind whatever the caller's list already holds, in order of arrival, and hands each
    // event over once.
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

bool WebPlatform::UpdateCanvasSize() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    const double pixels = cssWidth * cssHeight * ratio * ratio;
    // Area grows with the square of the ratio, hence the root. A 1000 x 800 canvas at ratio 2
    // would need 3.2 million pixels; the ratio drops to about 1.58 and the buffer becomes 1581 x
    // 1265, just under 2 million.
    if (pixels > kMaxPixels) ratio *= std::sqrt(kMaxPixels / pixels);
    const glm::ivec2 size{std::max(1, static_cast<int>(std::lround(cssWidth * ratio))),
                          std::max(1, static_cast<int>(std::lround(cssHeight * ratio)))};
    // Stored before the early return, as the ratio can change while the buffer size does not: 800
    // x 600 at ratio 1 and 400 x 300 at ratio 2 give the same buffer, but ToPixels needs the new
    // ratio.
    pixelRatio_ = ratio;
    if (size == bufferSize_) return false;
    bufferSize_ = size;
    emscripten_set_canvas_element_size(kCanvas, size.x, size.y);
    return true;
}

glm::vec2 WebPlatform::ToPixels(double cssX, double cssY) const {
    // CSS y runs down and engine y runs up. With a buffer 600 high and ratio 2, a CSS y of 10
    // becomes 600 - 20 = 580.
    return {static_cast<float>(cssX * pixelRatio_), static_cast<float>(bufferSize_.y - cssY * pixelRatio_)};
}

void WebPlatform::PointerEvent(InputEvent::Kind kind, double cssX, double cssY) {
    using Kind = InputEvent::Kind;
    if (touch_ >= 0 || hidden_) return;  // a touch is the pointer now
    const glm::vec2 p = ToPixels(cssX, cssY);
    if (kind == Kind::PointerDown) {
        if (mouseHeld_) return;
        mouseHeld_ = true;
    } else if (kind == Kind::PointerUp) {
        // The window listener also hears releases of presses that began outside the canvas;
        // without this check they would queue a PointerUp with no PointerDown.
        if (!mouseHeld_) return;
        mouseHeld_ = false;
    }
    lastPointer_ = p;
    queued_.push_back({kind, p});
}

void WebPlatform::TouchEvent(int type, long id, double cssX, double cssY) {
    using Kind = InputEvent::Kind;
    if (hidden_) return;
    const glm::vec2 p = ToPixels(cssX, cssY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        // A finger refused here never becomes touch_, so its later moves and its end are dropped
        // by the identifier check below.
        if (touch_ >= 0 || mouseHeld_) return;
        touch_ = id;
        queued_.push_back({Kind::PointerDown, p});
    } else if (id != touch_) {
        return;
    } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        queued_.push_back({Kind::PointerMove, p});
    } else {  // end or cancel
        touch_ = -1;
        queued_.push_back({Kind::PointerUp, p});
    }
    lastPointer_ = p;
}

void WebPlatform::KeyEvent(bool down, int key) {
    if (hidden_) return;
    queued_.push_back({down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, {}, key});
}

void WebPlatform::VisibilityChanged(bool hidden) {
    // Repeated reports of the same state end here, so Pause and Resume alternate.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        // A pointer held while the page goes away would stay down forever: release it.
        if (mouseHeld_ || touch_ >= 0) queued_.push_back({InputEvent::Kind::PointerUp, lastPointer_});
        mouseHeld_ = false;
        touch_ = -1;
    }
    // Any pointer release is already queued ahead of Pause. The hidden handler is called directly
    // instead of waiting for PollEvents, since the loop may not run again.
    queued_.push_back({hidden ? InputEvent::Kind::Pause : InputEvent::Kind::Resume});
    if (hidden && onHidden_) onHidden_();
}

void WebPlatform::UserGesture() {
    if (audioDone_) return;
    // Set before the calls, so the handler runs at most once. It has to be registered before the
    // first gesture, because later ones return above.
    audioDone_ = true;
    UnlockPageAudio();
    if (audioUnlocked_) audioUnlocked_();
}

}  // namespace engine
