// The join: PNG frames drawn elsewhere (by --part runs on other machines, or any capture
// into one folder) checked and encoded with the sound into one video.
#pragma once

#include "tools/capture/files.h"
#include "tools/capture/grid.h"
#include "tools/capture/options.h"
#include "tools/capture/session.h"

// Every frame of the options' range must be in options.joinDir, whole and of one size;
// then they and the tune's stretch go into options.videoPath. The exit code.
int runJoin(Session& session, const CaptureOptions& options);

// Why a PNG file is not a whole picture of the given size (0 x 0: any size, which is then
// set); empty when it is. Reads its header and its last chunk only.
std::string pngProblem(const std::string& path, int* width, int* height);

// The sound of frames [range.first, range.end) at fps into wav: the tune's frames from the
// first frame's sample on, silence past the tune's end. False on a failed write or a stop
// signal; the caller closes wav.
bool writeRangeSound(WavWriter* wav, FrameRange range, int fps);
