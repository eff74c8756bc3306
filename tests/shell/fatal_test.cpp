// Fatal errors and warnings: the exact text, the developer variable, the exit code and
// the cut of long formatted messages.
#include "engine/base/fatal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// Holds FUCK_PLIX set for one scope, which switches plixFatal and plixFatalf from exiting with
// code 1 to returning, so their text can be read from lastMessage in the same process. Tests of
// the real exit unset the variable first and run in a child process.
struct DeveloperVariable {
    explicit DeveloperVariable(const char* value) { setenv("FUCK_PLIX", value, 1); }
    ~DeveloperVariable() { unsetenv("FUCK_PLIX"); }
};

} // namespace

TEST(Fatal, ExitsWithCodeOneAndShowsTheTextWhenTheVariableIsUnset)
{
    unsetenv("FUCK_PLIX");
    EXPECT_EXIT(plixFatal("Failed to initialize 24bpp mode"), ::testing::ExitedWithCode(1),
                "VOXA: Ombravel: error: Failed to initialize 24bpp mode");
}

TEST(Fatal, ReturnsWhenTheVariableIsSetEvenEmpty)
{
    for (const char* value : {"", "1"}) {
        // Lives for one pass of the loop, so the variable is unset again before the next value.
        DeveloperVariable set(value);
        const int before = lastMessage.count;
        plixFatalf("error opening file: %s", "data/vika3.ogg");
        EXPECT_EQ(lastMessage.count, before + 1);
        EXPECT_TRUE(lastMessage.fatal);
        EXPECT_STREQ(lastMessage.text, "error opening file: data/vika3.ogg");
    }
}

TEST(Fatal, FormattedMessagesLongerThanTheBufferAreCut)
{
    DeveloperVariable set("");
    const std::string longText(20000, 'x');
    plixFatalf("%s", longText.c_str());
    // One byte of the buffer goes to the terminating zero, hence the size less one.
    EXPECT_EQ(std::string(lastMessage.text), std::string(kMessageBufferSize - 1, 'x'));
    // The exclamation mark comes after 20000 characters, so it falls beyond the cut.
    plixWarningf("%s!", longText.c_str());
    EXPECT_FALSE(lastMessage.fatal);
    EXPECT_EQ(std::string(lastMessage.text).size(), kMessageBufferSize - 1);
}

TEST(Warning, ReturnsAndRecordsTheText)
{
    // With the variable unset a fatal error would exit here; a warning must return regardless.
    unsetenv("FUCK_PLIX");
    plixWarning("Error fetching address for wglChoosePixelFormatARB");
    EXPECT_FALSE(lastMessage.fatal);
    EXPECT_STREQ(lastMessage.text, "Error fetching address for wglChoosePixelFormatARB");
}
