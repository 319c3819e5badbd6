#include "engine/browser/BrowserRunner.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/graphics/GlBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/platform/web/WebAudioDevice.h"
#include "engine/platform/web/WebPlatform.h"

namespace engine {
namespace {

constexpr float kStep = 1.f / 60.f;
// The localStorage item the store lives in.
constexpr const char* kStoreKey = "stampede/store";

EM_JS(char*, PageSearch, (), {
    var text = (globalThis.location && location.search) || "";
    var size = lengthBytesUTF8(text) + 1;
    var at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});

EM_JS(void, PageFirstFrame, (), {
    if (typeof document === "undefined") return;
    document.body.dataset.firstFrameMs = String(Math.round(performance.now()));
    var loading = document.getElementById("loading");
    if (loading) loading.hidden = true;
});

EM_JS(void, PageShowMessage, (const char* text), {
    if (typeof document === "undefined") return;
    var loading = document.getElementById("loading");
    if (loading) loading.hidden = true;
    var message = document.getElementById("message");
    if (message) {
        message.textContent = UTF8ToString(text);
        message.hidden = false;
    }
});

EM_JS(void, PageAppendLine, (const char* id, const char* line), {
    if (typeof document === "undefined") return;
    var element = document.getElementById(UTF8ToString(id));
    if (element) element.textContent += UTF8ToString(line) + "\n";
});

EM_JS(void, PageRunEnded, (), {
    if (typeof document !== "undefined") document.body.dataset.run = "ended";
});

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

PageQuery ParsePageQuery(const std::string& search) {
    PageQuery query;
    std::string_view rest = search;
    if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        query[Decode(pair.substr(0, eq))] = eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
    }
    return query;
}

BrowserRunner::BrowserRunner(std::string programName) : program_(std::move(programName)) {
    char* search = PageSearch();
    query_ = ParsePageQuery(search ? search : "");
    std::free(search);
}

BrowserRunner::~BrowserRunner() = default;

void BrowserRunner::ShowMessage(const std::string& text) { PageShowMessage(text.c_str()); }

void BrowserRunner::AppendLine(const std::string& elementId, const std::string& line) {
    PageAppendLine(elementId.c_str(), line.c_str());
}

bool BrowserRunner::Start(const Setup& setup, uint32_t seed, FrameMode mode) {
    mode_ = mode;
    auto platform = std::make_unique<WebPlatform>();
    if (!platform->Open()) {
        Log::Error(program_, ": ", platform->error());
        ShowMessage("This game needs WebGL2, which this browser does not offer. Try a current Chrome, Firefox or Safari.");
        return false;
    }
    platform_ = platform.get();
    // Files the layer writes (analytics, consent) live in the page's memory for the session.
    ::mkdir(platform_->DataDirectory().c_str(), 0755);

    EngineOptions options;
    options.storePath = kStoreKey;
    options.seed = seed;
    engine_ = std::make_unique<Engine>(std::move(platform), options);
    auto backend = std::make_unique<GlBackend>();
    gl_ = backend.get();
    if (gl_->failed()) {
        ShowMessage("The game could not start its graphics on this browser.");
        return false;
    }
    renderer_ = &engine_->AddSystem<RenderSystem>(std::move(backend));
    platform_->OnHidden([this] { engine_->store().Save(); });
    // Web Audio; it starts only once the player has touched, clicked or pressed a key.
    AudioMixer::Get(*engine_).SetDevice(std::make_unique<WebAudioDevice>());
    platform_->OnAudioUnlocked([this] { AudioMixer::Get(*engine_).UnlockOutput(); });
    Log::Info(program_, ": ", gl_->rendererName(), ", canvas ", platform_->ScreenSize().x, "x", platform_->ScreenSize().y);
    BrowserContext context{*engine_, *renderer_, *platform_, query_};
    if (!setup(context)) {
        ShowMessage("The game failed to start.");
        return false;
    }
    lastFrame_ = platform_->RealTime();
    // 0 frames a second: the browser's animation frame; 0: main returns, the loop goes on.
    emscripten_set_main_loop_arg(&BrowserRunner::FrameThunk, this, 0, 0);
    return true;
}

void BrowserRunner::FrameThunk(void* self) { static_cast<BrowserRunner*>(self)->Frame(); }

void BrowserRunner::Frame() {
    if (ended_) return;
    if (platform_->paused()) {
        // Browsers stop animation frames for hidden pages; this is for those that slow them.
        if (!wasPaused_) engine_->store().Save();
        wasPaused_ = true;
        return;
    }
    const double now = platform_->RealTime();
    double elapsed = now - lastFrame_;
    lastFrame_ = now;
    if (wasPaused_) {
        wasPaused_ = false;
        elapsed = kStep;  // back from hiding: no catch-up for the time away
        pending_ = 0;
    }
    platform_->UpdateCanvasSize();

    if (mode_ == FrameMode::AsFastAsPossible) {
        const double until = now + kFastFrameBudget;
        int steps = 0;
        // Drawing only the last step: the step that will be drawn is not known in advance, so
        // each step draws nothing and the frame is drawn once at the end.
        renderer_->SetDrawing(false);
        do {
            engine_->Tick(kStep);
            ++steps;
        } while (!engine_->quitRequested() && platform_->RealTime() < until && steps < 240);
        renderer_->SetDrawing(true);
        renderer_->Render();
    } else if (mode_ == FrameMode::Steady) {
        pending_ += elapsed;
        int steps = static_cast<int>(pending_ / kStep);
        if (steps > kMaxStepsPerFrame) {
            steps = kMaxStepsPerFrame;
            pending_ = 0;  // the page fell behind: drop the rest rather than race to catch up
        } else {
            pending_ -= steps * kStep;
        }
        for (int i = 0; i < steps && !engine_->quitRequested(); ++i) {
            renderer_->SetDrawing(i == steps - 1);
            engine_->Tick(kStep);
        }
        if (steps == 0) return;  // the canvas keeps the last frame
    } else {
        renderer_->SetDrawing(true);
        engine_->Tick(static_cast<float>(elapsed));
    }
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        PageFirstFrame();
    }
    if (readBackRequested_ || engine_->quitRequested()) ReadBack();
    if (engine_->quitRequested()) {
        ended_ = true;
        engine_->store().Save();
        emscripten_cancel_main_loop();
        Log::Info(program_, ": the run ended after ", engine_->time().frameCount, " frames");
        PageRunEnded();
    }
}

void BrowserRunner::ReadBack() {
    readBackRequested_ = false;
    // Drawn and read in the same animation frame: once the browser has presented a frame the
    // drawing buffer is cleared (it is not preserved), and the frame that quit may not have drawn.
    renderer_->SetDrawing(true);
    renderer_->Render();
    const glm::ivec2 size = platform_->ScreenSize();
    const std::vector<uint8_t> rgba = gl_->ReadPixels(size);
    size_t lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] > 8 || rgba[i + 1] > 8 || rgba[i + 2] > 8) ++lit;
    AppendLine("canvas-readback", std::to_string(size.x) + "x" + std::to_string(size.y) + " lit=" + std::to_string(lit) +
                                      " of " + std::to_string(rgba.size() / 4));
}

}  // namespace engine
