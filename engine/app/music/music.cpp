// Playing the tune and reading demo time from it. The stream's play position, in
// milliseconds of what is being heard, is the only clock of the demo.
#include "engine/app/music/music.h"

#include "engine/base/fatal.h"
#include "engine/base/globals.h"
#include "platform/sound/sound.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

float tempoBpm = 0.0f;
float frozenTime = 0.0f;
SoundStream* musicStream = nullptr;
int musicChannel = -1;

namespace
{

constexpr int kMixRate = 44100;
constexpr auto kFrozenReplay = std::chrono::milliseconds(100);

bool offlineClock = false;
unsigned char* tuneData = nullptr; // the stream plays from it until the music is closed

// The table text of the library's last error, then the file and the library's reason.
void streamFatal(const char* path)
{
    const char* detail = soundGetErrorDetail();
    plixFatalf("%s: %s%s%s", plixSoundErrorString(int(soundGetError())), path, *detail ? ": " : "", detail);
}

void play(SoundStream* stream)
{
    musicStream = stream;
    soundStreamSetEndCallback(musicStream, plixStreamCallback, nullptr);
    // A second start never opens a second playback channel.
    if (musicChannel < 0) {
        musicChannel = soundStreamPlay(musicStream, true);
        soundSetPaused(musicChannel, false);
    }
    plixMusicAnalyse();
}

// Reached only when a fatal error returned (the developer variable is set): without a tune
// the demo still runs, on a silent stream that keeps the clock in real time.
void playWithoutTune()
{
    SoundStream* silent = soundStreamOpenSilent();
    if (!silent && soundInit(kMixRate, offlineClock ? SoundOutput::Offline : SoundOutput::Silent))
        silent = soundStreamOpenSilent();
    if (!silent)
        return;
    std::fprintf(stderr, "sound: no tune to play; the clock runs in real time, silently\n");
    play(silent);
}

void start(const char* path, float tempo, int loop)
{
    plixMusicInit(tempo);
    unsigned char* data = plixLoadFile(path);
    const long size = data ? plixFileSize(path) : 0;
    if (!data) {
        playWithoutTune();
        return;
    }
    SoundStream* stream = soundStreamOpen(data, size_t(size), loop != 0);
    if (!stream) {
        // Playing an unopened stream would do nothing sensible; the text says why.
        std::free(data);
        streamFatal(path);
        playWithoutTune();
        return;
    }
    std::free(tuneData);
    tuneData = data;
    play(stream);
}

} // namespace

void plixMusicInit(float tempo)
{
    for (float& e : bandEnergy)
        e = 0.0f;
    tempoBpm = tempo;
    if (!soundInit(kMixRate, offlineClock ? SoundOutput::Offline : SoundOutput::Device)) {
        const SoundError error = soundGetError();
        soundClose();
        plixFatal(plixSoundErrorString(int(error)));
    }
}

void plixMusicStart(const char* path, float tempo, int loop)
{
    offlineClock = false;
    start(path, tempo, loop);
}

void plixMusicStartOffline(const char* path, float tempo, int loop)
{
    offlineClock = true;
    start(path, tempo, loop);
}

void plixMusicSetOfflineTime(int ms)
{
    soundStreamSetTime(musicStream, ms);
}

float plixMusicTime()
{
    if (frozenTime == 0.0f)
        return musicStream ? msToBlocks(soundStreamGetTime(musicStream)) : 0.0f;
    // Frozen: replay the same moment each frame, so the sound and the band energies keep
    // reflecting it. Offline there is nothing to hear and the capture sets the pace.
    if (!offlineClock)
        std::this_thread::sleep_for(kFrozenReplay);
    soundStreamSetTime(musicStream, blocksToMs(frozenTime));
    return frozenTime;
}

void plixMusicSeek(float blocks)
{
    soundStreamSetTime(musicStream, blocksToMs(blocks));
}

void plixMusicClose()
{
    soundStreamClose(musicStream);
    soundClose();
    musicStream = nullptr;
    musicChannel = -1;
    std::free(tuneData);
    tuneData = nullptr;
}

int plixStreamCallback(SoundStream*, void* data, int, void*)
{
    // Runs on the audio thread: the end of the stream asks the program to quit, and
    // nothing else is touched.
    if (!data)
        quitCounter.fetch_add(1);
    return 1;
}
