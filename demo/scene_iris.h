// Scene one's curves of time, as its frame uses them (the entry is in demo/scenes.h).
#pragma once

float irisZoom(float t);       // 41 at block 0, falling to 1 at block 4
float eyelidOpenness(float t); // opens over blocks 0-4, blinks at every whole block
float eyelidWidth(float t);    // 1 until block 6, 0.5 at block 7, 1.8125 at block 8.5
