// The tables the scenes and the particle renderer keep for the whole run, all drawn while
// the demo loads, each from the state of the shared generator that a run from block 0
// gives it on the frame that first needs it. A frame is then a function of its time: a
// late start, a seek and a capture worker's first frame show what a whole run shows.
#pragma once

// Fills the iris colours, the particle spin tables, the tree's tables, the swarm's table
// and the sine table, and leaves randomState as it found it. The last step of loadAssets.
void fillSceneTables();
