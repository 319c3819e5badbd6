/*
 * Connects the mixer to a script processor node that asks for stereo blocks of 1024 frames. The
 * node's callback calls StampedeWebAudioFill, which reaches the open device through gDevice and
 * lets Fill run the mixer, then splits the result into two channels. The context and node live on
 * Module, outside the C++ object. SetPaused and Unlock do nothing until Open has succeeded.
 */
#include "engine/platform/web/WebAudioDevice.h"

#include <emscripten.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

WebAudioDevice* gDevice = nullptr;

// Makes the context (suspended until a gesture) and the node that pulls from the mixer; the
// context's sample rate, or 0 when the page has no Web Audio.
EM_JS(int, WebAudioOpen, (int frames), {
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 0;
    try {
        if (!Module.stampedeAudio) Module.stampedeAudio = new Context();
        var context = Module.stampedeAudio;
        var node = context.createScriptProcessor(frames, 0, 2);
        // Two channels of four-byte floats per frame: 1024 frames need 8192 bytes.
        var buffer = _malloc(frames * 8);
        node.onaudioprocess = function(e) {
            var left = e.outputBuffer.getChannelData(0);
            var right = e.outputBuffer.getChannelData(1);
            _StampedeWebAudioFill(buffer, frames);
            // The view is made anew after each fill, since heap growth during mixing would detach
            // an older one. Shifting by 2 turns the byte address into a float index.
            var samples = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + frames * 2);
            for (var i = 0; i < frames; ++i) {
                left[i] = samples[2 * i];
                right[i] = samples[2 * i + 1];
            }
        };
        node.connect(context.destination);
        Module.stampedeAudioNode = node;
        return context.sampleRate | 0;
    } catch (e) {
        console.warn("audio: " + e);
        return 0;
    }
});

EM_JS(void, WebAudioClose, (), {
    if (Module.stampedeAudioNode) {
        Module.stampedeAudioNode.onaudioprocess = null;
        Module.stampedeAudioNode.disconnect();
        Module.stampedeAudioNode = null;
    }
});

EM_JS(void, WebAudioSetRunning, (int running), {
    var context = Module.stampedeAudio;
    if (!context) return;
    try {
        if (running) context.resume(); else context.suspend();
    } catch (e) {
    }
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void StampedeWebAudioFill(float* out, int frames) {
    if (gDevice) {
        gDevice->Fill(out, frames);
    } else {
        // Without a device the buffer would still hold the previous block, so silence is written
        // over it.
        for (int i = 0; i < frames * 2; ++i) out[i] = 0.f;
    }
}

WebAudioDevice::~WebAudioDevice() { Close(); }

bool WebAudioDevice::Open(AudioMixer& mixer) {
    mixer_ = &mixer;
    // Set before the node is made, so a callback finds the device; a failed open takes it back.
    gDevice = this;
    const int rate = WebAudioOpen(1024);
    if (rate <= 0) {
        gDevice = nullptr;
        Log::Warning("WebAudioDevice: this page has no Web Audio; the game is silent");
        return false;
    }
    rate_ = rate;
    open_ = true;
    return true;
}

void WebAudioDevice::Close() {
    if (gDevice == this) gDevice = nullptr;
    // open_ makes a second Close harmless, such as the destructor's after an explicit one.
    if (open_) WebAudioClose();
    open_ = false;
}

void WebAudioDevice::SetPaused(bool paused) {
    if (open_) WebAudioSetRunning(paused ? 0 : 1);
}

void WebAudioDevice::Unlock() {
    if (open_) WebAudioSetRunning(1);
}

void WebAudioDevice::Fill(float* out, int frames) { mixer_->Mix(out, frames); }

}  // namespace engine
