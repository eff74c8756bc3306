// The shared option parser: one table of spellings, good and bad, for every kind of value
// and for the shapes of an argument, with the exact words of each refusal.
#include "demo/argparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Runs argument lists through the parser and compares the outcome, written as one line of text,
// with the expected text. The run helper loops over argNext, hands each option to the reader for
// its kind of value and adds "name=value " to the result until the end, a help request or the
// first refusal. The table test puts its rows through run; the other two tests call the parser
// directly for a reader used on a switch and for the layout of the error line. These values index
// kOptions, so their order must match that table.
enum { kSize, kAspect, kStart, kJobs, kOut, kLoop, kVersion, kOptionCount };
// Each entry has the option's name, the word for its value and, for one of them, a second
// spelling. A null value word marks a switch, which refuses "--loop=1"; the other words appear in
// messages such as "--size needs a value (WxH)".
const ArgOption kOptions[kOptionCount] = {
    {"--size", "WxH"}, {"--aspect", "RATIO"}, {"--start", "BLOCKS"},        {"--jobs", "N"},
    {"--out", "DIR"},  {"--loop", nullptr},   {"--version", nullptr, "-V"},
};

// What one argument list gives: each option read with its value, as text, or the first
// refusal ("bad: <error>"), or "help".
std::string run(std::vector<const char*> args)
{
    args.insert(args.begin(), "prog");
    ArgReader reader{static_cast<int>(args.size()), args.data(), kOptions, kOptionCount};
    std::string seen;
    // Steps until End. Help and Bad return at once but keep what was read before them: "--loop -h
    // --bogus" gives "--loop=on help", and the unknown option is never reached.
    for (ArgStep step; (step = argNext(&reader)) != ArgStep::End;) {
        if (step == ArgStep::Help)
            return seen + "help";
        if (step == ArgStep::Bad)
            return seen + "bad: " + reader.error;
        bool ok = true;
        std::string got;
        switch (reader.option) {
        case kSize: {
            // The -1 values are outside the accepted range, so a reader that returned true without
            // storing a size would show up as "-1x-1".
            int w = -1, h = -1;
            ok = argSize(&reader, 320, 180, 8192, 4096, &w, &h);
            got = std::to_string(w) + "x" + std::to_string(h);
            break;
        }
        case kAspect: {
            int choice = -1;
            // The choice is an index: 4:3 gives 0, 16:10 gives 1 and 16:9 gives 2.
            ok = argAspect(&reader, &choice);
            got = std::to_string(choice);
            break;
        }
        case kStart: {
            double blocks = -1.0;
            ok = argBlocks(&reader, 0.0, 38.0, &blocks);
            char text[32];
            // %g drops trailing zeros, so "3." prints as 3 and ".5" as 0.5, which keeps the
            // expected strings short.
            std::snprintf(text, sizeof text, "%g", blocks);
            got = text;
            break;
        }
        case kJobs: {
            int jobs = -1;
            // Both limits are accepted: 1 and 64 pass, 0 and 65 are refused. Leading zeros do not
            // change the base, so "007" is 7.
            ok = argInt(&reader, 1, 64, &jobs);
            got = std::to_string(jobs);
            break;
        }
        case kOut:
            ok = argText(&reader, &got);
            break;
        default:
            // Switches have no value to read, so they are recorded as "on".
            got = "on";
            break;
        }
        // Tested after the switch, so a refused value never reaches the text; only the options
        // before it do.
        if (!ok)
            return seen + "bad: " + reader.error;
        // The name comes from the table, not from the argument, so "-V" is recorded as
        // "--version". The space after each value is why the expected strings of successful rows
        // end in one.
        seen += std::string(kOptions[reader.option].name) + "=" + got + " ";
    }
    return seen;
}

} // namespace

TEST(ArgParse, SpellingsGoodAndBad)
{
    struct Case {
        std::vector<const char*> args;
        const char* result;
    };
    // Refusals come in two kinds that the rows keep apart. A size of the wrong shape, such as
    // "1280", asks for WxH, while a well-formed one outside the limits, such as "319x180", names
    // the range. A number too long for an int counts as out of range, not as malformed. Signs,
    // spaces, hex and exponents are refused even where a C conversion function would take them.
    const Case cases[] = {
        // The shapes of an argument.
        {{}, ""},
        {{"--size", "1280x720"}, "--size=1280x720 "},
        {{"--size=1280x720"}, "--size=1280x720 "},
        {{"--loop", "--version", "-V"}, "--loop=on --version=on --version=on "},
        {{"--loop", "-h", "--bogus"}, "--loop=on help"},
        {{"--help"}, "help"},
        {{"--bogus"}, "bad: unknown option \"--bogus\""},
        {{"--bogus=1"}, "bad: unknown option \"--bogus\""},
        {{"-size", "1280x720"}, "bad: unknown option \"-size\""},
        {{"--Loop"}, "bad: unknown option \"--Loop\""},
        {{"-"}, "bad: unknown option \"-\""},
        {{"run"}, "bad: unexpected argument \"run\""},
        {{"--loop=1"}, "bad: --loop takes no value"},
        {{"--size"}, "bad: --size needs a value (WxH)"},
        {{"--size", "--loop"}, "bad: --size needs a value (WxH)"},
        {{"--out="}, "bad: --out \"\": expected a value that is not empty"},
        {{"--out", "a=b"}, "--out=a=b "},
        {{"--out=a=b"}, "--out=a=b "},
        // Sizes.
        {{"--size", "1280X720"}, "--size=1280x720 "},
        {{"--size", "320x180"}, "--size=320x180 "},
        {{"--size", "8192x4096"}, "--size=8192x4096 "},
        {{"--size", "319x180"}, "bad: --size \"319x180\": expected a size from 320x180 to 8192x4096"},
        {{"--size", "1280x4097"}, "bad: --size \"1280x4097\": expected a size from 320x180 to 8192x4096"},
        {{"--size", "99999999999999999999x720"},
         "bad: --size \"99999999999999999999x720\": expected a size from 320x180 to 8192x4096"},
        {{"--size", "1280"}, "bad: --size \"1280\": expected WxH, such as 1280x720"},
        {{"--size", "x720"}, "bad: --size \"x720\": expected WxH, such as 1280x720"},
        {{"--size", "1280x"}, "bad: --size \"1280x\": expected WxH, such as 1280x720"},
        {{"--size", "-1280x720"}, "bad: --size \"-1280x720\": expected WxH, such as 1280x720"},
        {{"--size", "1280x-720"}, "bad: --size \"1280x-720\": expected WxH, such as 1280x720"},
        {{"--size", "+1280x720"}, "bad: --size \"+1280x720\": expected WxH, such as 1280x720"},
        {{"--size", " 1280x720"}, "bad: --size \" 1280x720\": expected WxH, such as 1280x720"},
        {{"--size", "1280 x 720"}, "bad: --size \"1280 x 720\": expected WxH, such as 1280x720"},
        {{"--size", "1280x720px"}, "bad: --size \"1280x720px\": expected WxH, such as 1280x720"},
        {{"--size", "1280x720x2"}, "bad: --size \"1280x720x2\": expected WxH, such as 1280x720"},
        {{"--size", "0x500x500"}, "bad: --size \"0x500x500\": expected WxH, such as 1280x720"},
        {{"--size", "1280*720"}, "bad: --size \"1280*720\": expected WxH, such as 1280x720"},
        // Aspect names.
        {{"--aspect", "4:3", "--aspect=16:10", "--aspect", "16:9"}, "--aspect=0 --aspect=1 --aspect=2 "},
        {{"--aspect", "16/9"}, "bad: --aspect \"16/9\": expected 4:3, 16:10 or 16:9"},
        {{"--aspect", "1.78"}, "bad: --aspect \"1.78\": expected 4:3, 16:10 or 16:9"},
        {{"--aspect", "16:9 "}, "bad: --aspect \"16:9 \": expected 4:3, 16:10 or 16:9"},
        // Block numbers.
        {{"--start", "0", "--start", "38", "--start", "12.5", "--start", ".5", "--start", "3."},
         "--start=0 --start=38 --start=12.5 --start=0.5 --start=3 "},
        {{"--start", "38.0001"}, "bad: --start \"38.0001\": expected a block number from 0 to 38"},
        {{"--start", "39"}, "bad: --start \"39\": expected a block number from 0 to 38"},
        {{"--start", "-1"}, "bad: --start \"-1\": expected a block number from 0 to 38"},
        {{"--start", "+1"}, "bad: --start \"+1\": expected a block number from 0 to 38"},
        {{"--start", "nan"}, "bad: --start \"nan\": expected a block number from 0 to 38"},
        {{"--start", "inf"}, "bad: --start \"inf\": expected a block number from 0 to 38"},
        {{"--start", "1e1"}, "bad: --start \"1e1\": expected a block number from 0 to 38"},
        {{"--start", "0x10"}, "bad: --start \"0x10\": expected a block number from 0 to 38"},
        {{"--start", "1,5"}, "bad: --start \"1,5\": expected a block number from 0 to 38"},
        {{"--start", "1.2.3"}, "bad: --start \"1.2.3\": expected a block number from 0 to 38"},
        {{"--start", "."}, "bad: --start \".\": expected a block number from 0 to 38"},
        {{"--start", "3blocks"}, "bad: --start \"3blocks\": expected a block number from 0 to 38"},
        // Whole numbers.
        {{"--jobs", "1", "--jobs=64", "--jobs", "007"}, "--jobs=1 --jobs=64 --jobs=7 "},
        {{"--jobs", "0"}, "bad: --jobs \"0\": expected a whole number from 1 to 64"},
        {{"--jobs", "65"}, "bad: --jobs \"65\": expected a whole number from 1 to 64"},
        {{"--jobs", "-1"}, "bad: --jobs \"-1\": expected a whole number from 1 to 64"},
        {{"--jobs", "+8"}, "bad: --jobs \"+8\": expected a whole number from 1 to 64"},
        {{"--jobs", "8.0"}, "bad: --jobs \"8.0\": expected a whole number from 1 to 64"},
        {{"--jobs", "0x8"}, "bad: --jobs \"0x8\": expected a whole number from 1 to 64"},
        {{"--jobs", "99999999999999999999"},
         "bad: --jobs \"99999999999999999999\": expected a whole number from 1 to 64"},
        {{"--jobs="}, "bad: --jobs \"\": expected a whole number from 1 to 64"},
        // The first refusal ends the reading; what came before it was read.
        {{"--loop", "--jobs", "9", "--start", "40", "--bogus"},
         "--loop=on --jobs=9 bad: --start \"40\": expected a block number from 0 to 38"},
    };
    for (const Case& c : cases) {
        std::string args;
        // Each argument is quoted so that stray spaces, as in '16:9 ', can be seen in a failure
        // message.
        for (const char* a : c.args)
            args += std::string(" '") + a + "'";
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
        EXPECT_EQ(run(c.args), c.result) << "arguments:" << args;
    }
}

TEST(ArgParse, ReadersOnASwitchRefuseInsteadOfReadingNothing)
{
    // The switch is the last argument, so there is no value for argSize to find after it.
    const char* argv[] = {"prog", "--loop"};
    ArgReader reader{2, argv, kOptions, kOptionCount};
    ASSERT_EQ(argNext(&reader), ArgStep::Option);
    // 7 lies inside the 1 to 10 range passed below, so the later check on w shows that a refused
    // read leaves the output alone, not that it was clamped.
    int w = 7, h = 7;
    EXPECT_FALSE(argSize(&reader, 1, 1, 10, 10, &w, &h));
    // The missing value is reported as an empty one, in the same words as a malformed size.
    EXPECT_EQ(reader.error, "--loop \"\": expected WxH, such as 1280x720");
    EXPECT_EQ(w, 7);
    // Asked twice because End must repeat: a caller may call argNext again after the last argument
    // without running past the array.
    EXPECT_EQ(argNext(&reader), ArgStep::End);
    EXPECT_EQ(argNext(&reader), ArgStep::End);
}

TEST(ArgParse, ErrorLineNamesTheProgramAndTheWayToHelp)
{
    // The message is placed unchanged between the program's name and the hint, so its inner quotes
    // must survive.
    EXPECT_EQ(argErrorLine("ombravel", "unknown option \"--x\""), "ombravel: unknown option \"--x\"; try --help");
}
