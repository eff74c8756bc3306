// What the picture makes of the tune: frames of the opening drawn through drawDemoFrame
// with the band energies the offline clock measures at those moments. On the heartbeat's
// kick the iris ring loosens against the moment between kicks; at the drive's brightest
// hits the grain shows. Frames go to $PLIX_FRAME_DIR for looking at.
#include "tests/demo/demo_fixture.h"

#include "demo/director.h"
#include "engine/app/music/music.h"
#include "engine/base/globals.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace
{

using Bands = std::array<float, 4>;

constexpr double kBlockMs = 16.0 * 60000.0 / 130.0;

Bands bandsAt(double block)
{
    plixMusicSetOfflineTime(int(block * kBlockMs));
    plixMusicAnalyse();
    return {bandEnergy[0], bandEnergy[1], bandEnergy[2], bandEnergy[3]};
}

// The moment of the largest band value within a window, on a 1/60 s grid.
double loudestIn(int band, double fromBlock, double toBlock)
{
    double best = fromBlock, value = -1.0;
    for (double b = fromBlock; b < toBlock; b += 1.0 / 60.0 / (kBlockMs / 1000.0)) {
        const Bands e = bandsAt(b);
        if (e[size_t(band)] > value)
            value = e[size_t(band)], best = b;
    }
    return best;
}

// The share of pixels whose colour differs by more than a step a viewer sees.
double changedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        changed += d > 24;
    }
    return double(changed) / double(a.size() / 4);
}

class MusicPicture : public DemoTest
{
  protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        quitCounter = 0;
        plixMusicStartOffline("data/vika3.ogg", 130.0f, 0);
        ASSERT_NE(musicStream, nullptr);
    }
    void TearDown() override { plixMusicClose(); }

    std::vector<uint8_t> frame(float time, const Bands& bands, const std::string& name)
    {
        drawDemoFrame(time, bands.data());
        saveFrame(name);
        return readFrame();
    }
};

} // namespace

TEST_F(MusicPicture, IrisRingLoosensOnTheHeartbeat)
{
    // Blocks 4-8: a kick on every bar (every second beat from block 6); the moment between
    // is half a beat after a kick.
    for (const double bar : {4.25, 5.5, 6.75}) {
        SCOPED_TRACE(bar);
        const double kick = loudestIn(0, bar, bar + 0.25 / 16.0);
        const double between = kick + 0.5 / 16.0;
        const Bands onKick = bandsAt(kick), off = bandsAt(between);
        SCOPED_TRACE(testing::Message() << "band 0 on the kick " << onKick[0] << ", between " << off[0]);
        EXPECT_GT(onKick[0], 4.0f);
        EXPECT_LT(off[0], 1.5f);
        const std::string tag = std::to_string(int(bar * 100));
        const auto kickFrame = frame(float(kick), onKick, "iris_kick_" + tag);
        frame(float(between), off, "iris_between_" + tag);
        // The same moment with the quiet bands: what the kick alone changes.
        const auto quietFrame = frame(float(kick), off, "iris_kick_quiet_" + tag);
        EXPECT_GT(changedShare(kickFrame, quietFrame), 0.01);
    }
}

TEST_F(MusicPicture, GrainShowsAtTheDrivesBrightestHits)
{
    const double hit = loudestIn(2, 22.0, 22.25);
    const Bands bright = bandsAt(hit);
    SCOPED_TRACE(testing::Message() << "band 2 at block " << hit << ": " << bright[2]);
    EXPECT_GT(bright[2], 2.0f);
    const Bands dull = {bright[0], bright[1], 0.0f, bright[3]};
    const auto withGrain = frame(float(hit), bright, "grain_bright");
    const auto without = frame(float(hit), dull, "grain_none");
    EXPECT_GT(changedShare(withGrain, without), 0.02);
}
