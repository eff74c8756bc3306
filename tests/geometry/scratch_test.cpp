// The scratch arena's boundaries: marks, alignment steps, the exact fill, and the two
// fatal errors both as exits and, with the developer variable, as returns.
#include "engine/base/scratch.h"

#include "engine/base/fatal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

struct DeveloperVariable {
    DeveloperVariable() { setenv("FUCK_PLIX", "1", 1); }
    ~DeveloperVariable() { unsetenv("FUCK_PLIX"); }
};

uintptr_t address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Every test starts and ends with the arena empty, so tempmalloc(0) is its start.
class Scratch : public ::testing::Test
{
  protected:
    void SetUp() override { start = tempmalloc(0); }
    void TearDown() override
    {
        tmpfree(start);
        EXPECT_EQ(tempmalloc(0), start) << "a test left the arena in use";
    }
    void* start = nullptr;
};

TEST_F(Scratch, MarksReserveNothingAndBlocksStepBySixteen)
{
    EXPECT_EQ(address(start) % 16, 0u);
    EXPECT_EQ(tempmalloc(0), start);

    struct Case {
        uint32_t size;
        uintptr_t step; // to the next block
    };
    for (const Case c : {Case{1, 16}, Case{15, 16}, Case{16, 16}, Case{17, 32}, Case{0, 0}, Case{288, 288}}) {
        void* mark = tempmalloc(0);
        void* block = tempmalloc(c.size);
        void* next = tempmalloc(0);
        EXPECT_EQ(block, mark) << "size " << c.size;
        EXPECT_EQ(address(next) - address(block), c.step) << "size " << c.size;
        tmpfree(mark);
    }
    // Releasing the current top changes nothing.
    void* block = tempmalloc(100);
    void* top = tempmalloc(0);
    tmpfree(top);
    EXPECT_EQ(tempmalloc(0), top);
    tmpfree(block);
    EXPECT_EQ(tempmalloc(0), start);
}

TEST_F(Scratch, ExactFillSucceeds)
{
    unsigned char* all = static_cast<unsigned char*>(tempmalloc(kScratchSize));
    ASSERT_EQ(all, start);
    // The whole block is ours: both ends are writable.
    all[0] = 1;
    all[kScratchSize - 1] = 2;
    EXPECT_EQ(address(tempmalloc(0)), address(start) + kScratchSize);
    tmpfree(start);

    // After an odd-sized block, the rest up to the end still fits exactly.
    tempmalloc(5);
    void* rest = tempmalloc(kScratchSize - 16);
    EXPECT_EQ(address(rest), address(start) + 16);
}

TEST_F(Scratch, OneByteMoreIsFatal)
{
    tempmalloc(1);
    EXPECT_EXIT(tempmalloc(kScratchSize - 16 + 1), ::testing::ExitedWithCode(1), "out of tempmalloc");
    EXPECT_EXIT(tempmalloc(UINT32_MAX), ::testing::ExitedWithCode(1), "out of tempmalloc");

    DeveloperVariable developer;
    EXPECT_EQ(tempmalloc(kScratchSize - 16 + 1), nullptr);
    EXPECT_STREQ(lastMessage.text, "out of tempmalloc");
    EXPECT_TRUE(lastMessage.fatal);
    // The failed request kept the aligned top and reserved nothing.
    EXPECT_EQ(address(tempmalloc(0)), address(start) + 16);
}

TEST_F(Scratch, ReleasingAboveTheTopIsFatal)
{
    void* block = tempmalloc(64);
    void* above = static_cast<unsigned char*>(block) + 128;
    EXPECT_EXIT(tmpfree(above), ::testing::ExitedWithCode(1), "tmpfree error");

    DeveloperVariable developer;
    lastMessage.text[0] = '\0';
    tmpfree(above);
    EXPECT_STREQ(lastMessage.text, "tmpfree error");
    EXPECT_EQ(tempmalloc(0), above) << "the top moves to the mark all the same";

    // A mark from outside the arena never becomes the top.
    lastMessage.text[0] = '\0';
    tmpfree(nullptr);
    EXPECT_STREQ(lastMessage.text, "tmpfree error");
    EXPECT_EQ(tempmalloc(0), above);
    int outside = 0;
    tmpfree(&outside);
    EXPECT_EQ(tempmalloc(0), above);
}

} // namespace
