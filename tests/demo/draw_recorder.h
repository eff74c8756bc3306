// Records the index count of every glDrawElements call the demo makes while a recorder is
// active. The test program defines glDrawElements itself, which takes precedence over the
// GL library's, and forwards each call to the library's own entry point.
#pragma once

#include <vector>

struct DrawRecorder {
    DrawRecorder();
    ~DrawRecorder();
    std::vector<int> counts;
};
