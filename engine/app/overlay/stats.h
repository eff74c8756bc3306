// The statistics overlay: its start-up and per-frame drawing, and the pieces below them (the
// glyph atlas, the panel bitmap the text is printed into, and its texture). The panel keeps
// its own line counter: every drawing starts again at the top.
#pragma once

#include <cstdint>

struct Texture;

// Builds the glyph atlas and the two panel textures; part of start-up.
void plixStatsInit();
// Prints the figures into a fresh panel and lays it over the top left of the picture.
void plixStatsDraw(double elapsedMs, float time);

inline constexpr int kPanelSize = 128; // the panel bitmap and the atlas are 128 x 128
inline constexpr int kLineChars = 50;  // longer lines are cut
// Behind the text: dark and three fifths opaque (premultiplied RGBA), so white text reads
// over the brightest picture and the picture still shows through.
inline constexpr uint8_t kStatsBacking[4] = {0, 0, 0, 153};

// 128 x 128 bytes, 0 or 255; glyph c fills the left half of the 8 x 8 cell at column
// (c mod 16) * 8, row (c div 16) * 8. Built by plixStatsInit.
const uint8_t* statsGlyphAtlas();

// 128 x 128 RGBA pixels, rows from the top.
const uint8_t* statsPanel();

// Prints one line into the panel below the previous one: line n covers rows 9n..9n+7,
// character i columns 5i..5i+3. Lit pixels are opaque white (255, 255, 255, 255) on a
// backing of kStatsBacking over rows 9n..9n+8 and the columns of the characters with the
// gap after each; the rest of the panel stays clear (0, 0, 0, 0). The first line after
// statsStartPanel clears the panel first. Characters and lines that would reach past the
// bitmap's edge are left out.
void statsPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The next line printed is the panel's first, at the top; plixStatsDraw starts with this.
void statsStartPanel();
// How many lines have been printed since the panel was started (lines past the edge count).
int statsLinesPrinted();

// The two panel textures: 0 for a second text panel, 1 for the statistics.
Texture* statsPanelTexture(int which);

// The frame-rate figures as last printed (0 until two frames have been measured).
struct StatsRates {
    double fps;
    double average;
    int framesCounted;
};
StatsRates statsRates();
