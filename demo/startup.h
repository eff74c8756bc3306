// The one start-up of every program that runs the demo: the engine, the demo's assets and
// the music, on the sound device (the player) or on the offline clock (the timedemo, the
// capture tool, the tests). What lies between loading and the music is the caller's.
#pragma once

enum class DemoClock {
    Device,  // the tune plays on the sound device; the setup dialog chooses the settings
    Offline, // the tune is decoded and the caller sets the position; the settings are chosen
};

// plixInit (or, offline, plixInitChosen on the settings the caller has set), then the
// demo's assets behind the loading bar.
void loadDemo(DemoClock clock);

// The demo counts as started, the frame is cleared and the tune starts at block 0
// (offline: never looping).
void startDemoMusic(DemoClock clock);
