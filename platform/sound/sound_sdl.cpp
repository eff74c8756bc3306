// The sound library's device output through SDL2 audio: stereo floats at the mixing rate,
// pulled by SDL's audio thread, which runs the mixer (and the end callback) directly.
#include "platform/sound/sound_internal.h"

#include <SDL.h>
#include <dlfcn.h>

namespace
{

SDL_AudioDeviceID device = 0;

extern "C" void alsaQuiet(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA backend loads libasound itself, and on a machine without a sound card ALSA
// prints its own lines about every card it cannot find before SDL reports the failure,
// which our one line already says. Loading the library first (SDL then gets the same copy)
// lets us give it an error handler that prints nothing. Kept loaded for the whole run.
void quietAlsa()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return; // no ALSA, no noise
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(alsaQuiet);
}

void pull(void*, Uint8* stream, int bytes)
{
    soundMix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

} // namespace

bool outputDeviceOpen(int rate, int bufferFrames, const char** reason)
{
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *reason = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(bufferFrames);
    want.callback = pull;
    // No changes allowed: SDL converts for the device, so the mixer always sees this format.
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        *reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void outputDeviceClose()
{
    if (device == 0)
        return;
    // Waits for the audio thread, so no mix runs afterwards.
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
