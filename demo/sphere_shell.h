// The sparkle shell of the particle sphere scene: 8192 sparkles on a shell of radius
// about 1 whose angular sectors pulse outwards, stirred by the music and thrown out one
// after another from t = 5. Rebuilt from a fixed seed every frame; no GL involved.
#pragma once

inline constexpr int kShellSparkles = 8192;

// Writes kShellSparkles positions (x, y, z) and size values for local time t and the
// band-1 music level. Reseeds the shared random generator.
void buildSparkleShell(float t, float bandLevel, float* positions, float* sizes);

// How many shell sparkles are drawn at local time t: none before 1, all from 3.
int shellSparkleCount(float t);
