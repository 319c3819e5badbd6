/*
 * Opens an SDL audio output and lets its callback pull samples from the mixer. The mixer is held
 * by pointer, so it must outlive the open device.
 */
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(AudioMixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("SdlAudioDevice: no audio (", SDL_GetError(), ")");
        return false;
    }
    initialised_ = true;
    // Set before the device opens, since the callback reads it.
    mixer_ = &mixer;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // Only the frequency may differ from the request, so the callback can rely on stereo floats;
    // the actual rate is kept in rate_.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        Log::Warning("SdlAudioDevice: the audio output could not be opened (", SDL_GetError(), ")");
        Close();
        return false;
    }
    rate_ = got.freq;
    // SDL opens devices paused, so this starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ != 0) {
        // Returns once the callback is no longer running, so the mixer may go after this.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
    }
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // A stereo frame takes 8 bytes, so 4096 bytes ask for 512 frames.
    device->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace engine
