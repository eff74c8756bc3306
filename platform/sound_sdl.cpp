// The sound library's device output through SDL2 audio: stereo floats at the mixing rate,
// pulled by SDL's audio thread, which runs the mixer (and the end callback) directly.
#include "platform/sound_internal.h"

#include <SDL.h>

namespace
{

SDL_AudioDeviceID device = 0;

void pull(void*, Uint8* stream, int bytes)
{
    soundMix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

} // namespace

bool outputDeviceOpen(int rate, int bufferFrames, const char** reason)
{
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
