// The setup dialog's logic behind the headless dialog: what it lists, what Run stores,
// which code each failed control call reports, and the same settings given up front.
#include "engine/app/shell/settings.h"
#include "platform/dialog/dialog_headless.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Action = HeadlessDialogAction;
using Fault = HeadlessDialogFault;

// Each test hands the headless dialog a script of user actions and failing calls, lets the real
// dialog code run through it, and then reads the dialog's final state and the global settings.
class SettingsTest : public ShellTest
{
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        headlessDialogSetScript({});
        // The base fixture leaves these settings alone, so they are reset here. ExitStoresNothing
        // relies on the 0.0f and 0.75f to show that nothing was written.
        presetSettings = nullptr;
        loopDemo = 0;
        aspectRatio = 0.0f;
        aspectScale = 0.75f;
    }
    void TearDown() override
    {
        // The environment belongs to the whole process: left set, the variable would lengthen the
        // mode lists of later tests and let fatal errors pass.
        unsetenv("FUCK_PLIX");
        headlessDialogSetScript({});
        ShellTest::TearDown();
    }

    // Returns 1 when Run ended the dialog, and 0 when Exit did or the script ran out first. The
    // dialog is over when this returns, and its last state stays readable through
    // headlessDialogState().
    int run(std::vector<Action> actions, std::vector<Fault> faults = {})
    {
        HeadlessDialogScript script;
        script.actions = std::move(actions);
        script.faults = std::move(faults);
        headlessDialogSetScript(script);
        return plixSetupDialog();
    }
};

// Taking one column out of the lines lets a single EXPECT_EQ check the number, order and content
// of a whole list.
std::vector<std::string> texts(const std::vector<HeadlessListLine>& lines)
{
    std::vector<std::string> out;
    for (const HeadlessListLine& line : lines)
        out.push_back(line.text);
    return out;
}

std::vector<intptr_t> data(const std::vector<HeadlessListLine>& lines)
{
    std::vector<intptr_t> out;
    for (const HeadlessListLine& line : lines)
        out.push_back(line.data);
    return out;
}

} // namespace

TEST_F(SettingsTest, ModeFilter)
{
    struct Case {
        int width, height, bits;
        bool listed, listedWithShowAll;
    };
    // The cases sit on the limits: 640 wide passes and 639 does not, 1024 high passes and 1025
    // does not. Showing all lifts the size limits only; 16 and 24 bits stay out, and a depth of
    // -32 passes like 32.
    const Case cases[] = {
        {1280, 1024, 32, true, true},  {1600, 1200, 32, false, true}, {800, 600, 32, true, true},
        {640, 360, 32, true, true},    {639, 480, 32, false, true},   {1280, 1025, 32, false, true},
        {1024, 768, 24, false, false}, {1024, 768, 16, false, false}, {1024, 768, -32, true, true},
    };
    for (const Case& c : cases) {
        const DisplayMode mode{"d", c.width, c.height, c.bits, 60};
        EXPECT_EQ(dialogAcceptsMode(mode, false), c.listed) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(dialogAcceptsMode(mode, true), c.listedWithShowAll) << c.width << "x" << c.height << "x" << c.bits;
    }
}

// The item data of a line is the number of its mode in the full enumeration, not its place in the
// list. In the first case modes 0 and 1 are filtered out, so the two lines carry 2 and 3, and Run
// must store 2 rather than 0.
TEST_F(SettingsTest, ModeListsGiveLinesItemDataAndTheFirstSelected)
{
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        bool showAll;
        std::vector<std::string> lines;
        std::vector<intptr_t> data;
    };
    const Case cases[] = {
        {"the filter skips what it must and keeps enumeration numbers",
         {{"DISPLAY1", 1600, 1200, 32, 60},
          {"DISPLAY1", 800, 600, 16, 60},
          {"DISPLAY1", 800, 600, 32, 60},
          {"DISPLAY1", 1280, 1024, 32, 75}},
         false,
         {"DISPLAY1: 800 x 600, 32 bpp 60 Hz", "DISPLAY1: 1280 x 1024, 32 bpp 75 Hz"},
         {2, 3}},
        {"every refresh rate of a size is its own line",
         {{"screen", 1024, 768, 32, 60}, {"screen", 1024, 768, 32, 75}, {"screen", 1024, 768, 32, 0}},
         false,
         {"screen: 1024 x 768, 32 bpp 60 Hz", "screen: 1024 x 768, 32 bpp 75 Hz", "screen: 1024 x 768, 32 bpp 0 Hz"},
         {0, 1, 2}},
        {"the developer variable lists every size but not shallow modes",
         {{"d", 1600, 1200, 32, 60}, {"d", 320, 200, 16, 70}, {"d", 2560, 1440, 32, 144}},
         true,
         {"d: 1600 x 1200, 32 bpp 60 Hz", "d: 2560 x 1440, 32 bpp 144 Hz"},
         {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headlessSetModes(c.modes.data(), static_cast<int>(c.modes.size()), 0);
        // Set or cleared for every case, since the variable would otherwise carry over from the
        // case before.
        if (c.showAll)
            setenv("FUCK_PLIX", "", 1);
        else
            unsetenv("FUCK_PLIX");
        EXPECT_EQ(run({{Action::Command, ID_RUN}}), 1);
        const HeadlessDialogState& state = headlessDialogState();
        EXPECT_EQ(state.templateId, SETUP_DIALOG);
        EXPECT_EQ(texts(state.lines[0]), c.lines);
        EXPECT_EQ(data(state.lines[0]), c.data);
        EXPECT_EQ(state.selection[0], 0);
        EXPECT_EQ(displayModeIndex, c.data[0]) << "Run on the preselection stores the first listed mode";
        // No error was reported on the way, so the lists were filled without a failed call.
        EXPECT_EQ(lastMessage.count, 0);
    }
}

TEST_F(SettingsTest, InitialStateAndBanner)
{
    // With no actions the dialog is torn down from outside. That returns 0 just as Exit does, and
    // only the destroyed flag tells the two apart.
    EXPECT_EQ(run({}), 0) << "torn down without Run or Exit";
    const HeadlessDialogState& state = headlessDialogState();
    EXPECT_TRUE(state.destroyed);
    // Index 0 of lines and selection is the mode list, index 1 the aspect list. The item data 0,
    // 1, 2 are the choices that setAspectChoice takes.
    EXPECT_EQ(texts(state.lines[1]), (std::vector<std::string>{"4:3", "16:10", "16:9"}));
    EXPECT_EQ(data(state.lines[1]), (std::vector<intptr_t>{0, 1, 2}));
    EXPECT_EQ(state.selection[1], 0);
    EXPECT_TRUE(state.checks[0]) << "Fullscreen starts checked";
    EXPECT_FALSE(state.checks[1]);
    EXPECT_FALSE(state.checks[2]);
    // The banner compiled into the program is the 320 x 100 bitmap, painted at (2, 2).
    EXPECT_TRUE(state.bannerPainted);
    EXPECT_EQ(state.bannerWidth, 320);
    EXPECT_EQ(state.bannerHeight, 100);
    EXPECT_EQ(state.bannerX, 2);
    EXPECT_EQ(state.bannerY, 2);
    EXPECT_EQ(fullscreen, 0) << "nothing is stored unless Run is pressed";
    EXPECT_EQ(displayModeIndex, -1);
}

TEST_F(SettingsTest, AspectTable)
{
    // The scale is the ratio divided by 16/9, the share of the height that the picture fills:
    // 1.3333334 / 1.7777778 gives 0.75.
    const float scales[] = {0.75f, 0.9f, 1.0f};
    const float ratios[] = {1.3333334f, 1.6f, 1.7777778f};
    for (int choice = 0; choice < 3; ++choice) {
        ASSERT_TRUE(setAspectChoice(choice));
        EXPECT_EQ(aspectRatio, ratios[choice]);
        // 1.6f / (16/9) in double lands one float step above 0.9f; 4:3 and 16:9 are exact.
        EXPECT_FLOAT_EQ(aspectScale, scales[choice]);
        // The exact check repeats the calculation: divide in double, then round once to float.
        // Dividing in float could end one step away.
        EXPECT_EQ(aspectScale, static_cast<float>(static_cast<double>(ratios[choice]) / 1.7777777777777777));
    }
    // The last good choice was 2, so the scale must still be 1.0 after both refusals.
    EXPECT_FALSE(setAspectChoice(3));
    EXPECT_FALSE(setAspectChoice(-1));
    EXPECT_EQ(aspectScale, 1.0f) << "16:9 fills the full height, and a bad choice changes nothing";
}

TEST_F(SettingsTest, RunStoresTheChoices)
{
    struct Case {
        std::vector<Action> actions;
        int fullscreen, loop, antiAlias, modeIndex;
        float ratio;
    };
    // The default modes: 1600x1200 (not listed), 1024x768, 1280x720, 800x600x16 (not
    // listed), 640x480; lines 0, 1, 2 carry mode numbers 1, 2, 4.
    const Case cases[] = {
        {{{Action::Command, ID_RUN}}, 1, 0, 0, 1, 1.3333334f},
        {{{Action::Select, ID_MODE_LIST, 2},
          {Action::Select, ID_ASPECT_LIST, 2},
          {Action::Check, ID_FULLSCREEN, 0},
          {Action::Check, ID_LOOP, 1},
          {Action::Check, ID_ANTI_ALIAS, 1},
          {Action::Command, ID_RUN}},
         0,
         1,
         1,
         4,
         1.7777778f},
        // Each option is read from its own box: Loop on alone, then Anti-alias on alone.
        {{{Action::Check, ID_LOOP, 1}, {Action::Check, ID_ANTI_ALIAS, 0}, {Action::Command, ID_RUN}},
         1,
         1,
         0,
         1,
         1.3333334f},
        {{{Action::Check, ID_FULLSCREEN, 0},
          {Action::Check, ID_LOOP, 0},
          {Action::Check, ID_ANTI_ALIAS, 1},
          {Action::Command, ID_RUN}},
         0,
         0,
         1,
         1,
         1.3333334f},
        // Esc, Enter's plain OK and clicks on the check boxes do not end it.
        {{{Action::Command, DIALOG_ID_CANCEL},
          {Action::Command, DIALOG_ID_OK},
          {Action::Command, ID_LOOP},
          {Action::Select, ID_MODE_LIST, 1},
          {Action::Select, ID_ASPECT_LIST, 1},
          {Action::Command, ID_RUN}},
         1,
         0,
         0,
         2,
         1.6f},
    };
    for (const Case& c : cases) {
        // 7 is a value that no box can give, so a setting that Run fails to write shows up.
        loopDemo = antiAlias = fullscreen = 7;
        EXPECT_EQ(run(c.actions), 1);
        // Run closed the dialog itself; it was not torn down at the end of the script.
        EXPECT_FALSE(headlessDialogState().destroyed);
        EXPECT_EQ(fullscreen, c.fullscreen);
        EXPECT_EQ(loopDemo, c.loop);
        EXPECT_EQ(antiAlias, c.antiAlias);
        EXPECT_EQ(displayModeIndex, c.modeIndex);
        EXPECT_EQ(aspectRatio, c.ratio);
        EXPECT_EQ(aspectScale, static_cast<float>(c.ratio / 1.7777777777777777));
    }
    fullscreen = 0;
}

TEST_F(SettingsTest, ExitStoresNothing)
{
    // The Run after Exit must have no effect: if Exit did not end the dialog, the result would be
    // 1 and the changed choices would be stored.
    EXPECT_EQ(run({{Action::Check, ID_FULLSCREEN, 0},
                   {Action::Select, ID_ASPECT_LIST, 2},
                   {Action::Command, DIALOG_ID_CANCEL},
                   {Action::Command, ID_EXIT},
                   {Action::Command, ID_RUN}}),
              0);
    EXPECT_FALSE(headlessDialogState().destroyed);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(displayModeIndex, -1);
    // Had the selected 16:9 been stored, the scale would be 1.0.
    EXPECT_EQ(aspectScale, 0.75f);
    EXPECT_EQ(aspectRatio, 0.0f);
}

// Each failing call reports its own code first. With the developer variable the dialog goes
// on after the box, on whatever it has, without crashing.
TEST_F(SettingsTest, EveryFailedCallHasItsCode)
{
    // The last number of a fault separates failures of the same call on the same control. The mode
    // list's Item fault gives 7251 with 0 and 9456 with 1, and the aspect list's AddString has a
    // code for each of its three lines.
    struct Case {
        Fault fault;
        const char* code;
    };
    const Case cases[] = {
        {{Fault::Item, ID_MODE_LIST, 0}, "Error 7251"},
        {{Fault::AddString, ID_MODE_LIST, 0}, "Error 5127"},
        {{Fault::SetItemData, ID_MODE_LIST, 0}, "Error 1189"},
        {{Fault::SetCurSel, ID_MODE_LIST, 0}, "Error 8812"},
        {{Fault::Item, ID_ASPECT_LIST, 0}, "Error 6109"},
        {{Fault::AddString, ID_ASPECT_LIST, 0}, "Error 7989"},
        {{Fault::SetItemData, ID_ASPECT_LIST, 0}, "Error 7619"},
        {{Fault::SetCurSel, ID_ASPECT_LIST, 0}, "Error 1231"},
        {{Fault::AddString, ID_ASPECT_LIST, 1}, "Error 8661"},
        {{Fault::SetItemData, ID_ASPECT_LIST, 1}, "Error 6561"},
        {{Fault::AddString, ID_ASPECT_LIST, 2}, "Error 8491"},
        {{Fault::SetItemData, ID_ASPECT_LIST, 2}, "Error 9914"},
        {{Fault::LoadBitmap}, "Error 1299"},
        {{Fault::BitmapSize}, "Error 8162"},
        {{Fault::PaintBitmap}, "Error 1712"},
        {{Fault::Item, ID_MODE_LIST, 1}, "Error 9456"},
        {{Fault::GetCurSel, ID_MODE_LIST, 0}, "Error 7678"},
        {{Fault::GetItemData, ID_MODE_LIST, 0}, "Error 3256"},
        {{Fault::Item, ID_ASPECT_LIST, 1}, "Error 4589"},
        {{Fault::GetCurSel, ID_ASPECT_LIST, 0}, "Error 9822"},
        {{Fault::GetItemData, ID_ASPECT_LIST, 0}, "Error 6123"},
    };
    // Without the variable the first fatal code would end the test process itself, as
    // FatalCodesEndTheProcessWithCodeOne shows.
    setenv("FUCK_PLIX", "", 1);
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const int result = run({{Action::Command, ID_RUN}}, {c.fault});
        const std::string output = ::testing::internal::GetCapturedStderr();
        // Only the first line is compared, because going on after a failed call can bring further
        // errors. If there is no line break, find gives npos and the whole output is compared.
        EXPECT_EQ(output.substr(0, output.find('\n')), std::string("VOXA: Ombravel: error: ") + c.code);
        EXPECT_EQ(result, 1) << c.code << ": Run still ends the dialog";
    }
}

TEST_F(SettingsTest, AspectDataOutsideTheTableIsFatal)
{
    setenv("FUCK_PLIX", "", 1);
    // 0.5 is not a scale of any aspect choice, so finding it again after Run proves that the bad
    // choice wrote nothing.
    aspectScale = 0.5f;
    // The Data action replaces the item data of the first aspect line, which is preselected, with
    // 3. The valid choices are 0 to 2, so Run reads a choice that setAspectChoice refuses.
    EXPECT_EQ(run({{Action::Data, ID_ASPECT_LIST, 0, 3}, {Action::Command, ID_RUN}}), 1);
    EXPECT_STREQ(lastMessage.text, "Error 9218");
    EXPECT_TRUE(lastMessage.fatal);
    EXPECT_EQ(aspectScale, 0.5f);
    fullscreen = 0;
}

TEST_F(SettingsTest, FatalCodesEndTheProcessWithCodeOne)
{
    // EXPECT_EXIT runs its statement in a child process, so the exit and whatever run() changes
    // there do not reach this test.
    EXPECT_EXIT(run({{Action::Command, ID_RUN}}, {{Fault::GetCurSel, ID_MODE_LIST, 0}}), ::testing::ExitedWithCode(1),
                "VOXA: Ombravel: error: Error 7678\n");
    // Neither mode has 32 bits, so the filter leaves the list empty.
    const DisplayMode shallow[] = {{"d", 1024, 768, 16, 60}, {"d", 800, 600, 24, 60}};
    headlessSetModes(shallow, 2, 0);
    EXPECT_EXIT(run({{Action::Command, ID_RUN}}), ::testing::ExitedWithCode(1),
                "VOXA: Ombravel: error: Could not find any suitable display modes\n");
    HeadlessDialogScript unusable;
    unusable.cannotShow = true;
    headlessDialogSetScript(unusable);
    // Calls the dialog directly, because run() would replace the script that cannot be shown with
    // its own.
    EXPECT_EXIT(plixSetupDialog(), ::testing::ExitedWithCode(1), "setup dialog could not be shown");
}

TEST_F(SettingsTest, PresetSettingsAsRunWouldStoreThem)
{
    // The headless display is 1024 x 768 and lists 1024x768, 1280x720 and 640x480 (1600 x
    // 1200 only with the developer variable; 800 x 600 only at 16 bits).
    struct Case {
        // The values are fullscreen, loop, antiAlias, modeWidth, modeHeight and aspect, in that
        // order. An aspect of -1 leaves the choice to the shape of the window.
        PresetSettings preset;
        bool developer;
        bool ok;
        int modeIndex;
        int windowWidth, windowHeight;
        int aspect; // the choice stored
        const char* message;
    };
    // A window gets a mode number only if its size is listed: 640 x 480 stores 4, while 1000 x 700
    // stores -1 and is still accepted. Being listed is not enough either: 1280 x 720 is refused as
    // a window because it is wider than the display. Full screen stores a window size of 0 x 0.
    const Case cases[] = {
        {{}, false, true, 1, 0, 0, 0, ""},
        {{1, 1, 1, 1280, 720, 1}, false, true, 2, 0, 0, 1, ""},
        {{1, 0, 0, 640, 480, 2}, false, true, 4, 0, 0, 2, ""},
        {{1, 0, 0, 1600, 1200, 0}, false, false, -1, 0, 0, 0, "no listed display mode is 1600 x 1200"},
        {{1, 0, 0, 1600, 1200, 0}, true, true, 0, 0, 0, 0, ""},
        {{1, 0, 0, 800, 600, 0}, false, false, -1, 0, 0, 0, "no listed display mode is 800 x 600"},
        {{1, 0, 0, 1000, 700, -1}, false, false, -1, 0, 0, 0, "listed sizes: 1024x768 1280x720 640x480"},
        // Windowed: any size that fits the display, listed or not; the aspect follows the
        // window's shape unless given.
        {{0, 0, 0, 1000, 700, -1}, false, true, -1, 1000, 700, 0, ""},
        {{0, 0, 0, 1000, 600, -1}, false, true, -1, 1000, 600, 1, ""},
        {{0, 0, 0, 960, 540, -1}, false, true, -1, 960, 540, 2, ""},
        {{0, 0, 0, 960, 540, 0}, false, true, -1, 960, 540, 0, ""},
        {{0, 0, 0, 640, 480, -1}, false, true, 4, 640, 480, 0, ""},
        {{0, 0, 0, 1024, 768, 2}, false, true, 1, 1024, 768, 2, ""},
        {{0, 0, 0, 320, 180, -1}, false, true, -1, 320, 180, 2, ""},
        {{0, 0, 0, 0, 0, -1}, false, true, 1, 0, 0, 0, ""}, // the first listed mode, 1024 x 768
        {{0, 0, 0, 1280, 720, -1},
         false,
         false,
         -1,
         0,
         0,
         0,
         "a 1280 x 720 window does not fit the 1024 x 768 display; sizes from 320x180 to 1024x768 fit"},
        {{0, 0, 0, 1000, 769, -1}, false, false, -1, 0, 0, 0, "does not fit the 1024 x 768 display"},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.preset.modeWidth) + "x" + std::to_string(c.preset.modeHeight) +
                                 (c.preset.fullscreen ? " full screen" : " windowed");
        if (c.developer)
            setenv("FUCK_PLIX", "", 1);
        else
            unsetenv("FUCK_PLIX");
        // Values that no case would store, so the checks can tell a setting left alone from one
        // written. A refused preset must leave all of them as they are, including the -1.
        displayModeIndex = -1;
        windowedWidth = windowedHeight = 7;
        fullscreen = loopDemo = antiAlias = 5;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(applyPresetSettings(c.preset), c.ok) << what;
        const std::string output = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(displayModeIndex, c.modeIndex) << what;
        if (!c.ok) {
            // The message is only part of the line, but the line must be the only one: a refusal
            // prints exactly one line break.
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << "one line: " << output;
            EXPECT_EQ(fullscreen, 5) << "nothing is stored";
            EXPECT_EQ(windowedWidth, 7) << "nothing is stored";
            continue;
        }
        EXPECT_EQ(output, "") << what;
        EXPECT_EQ(fullscreen, c.preset.fullscreen) << what;
        EXPECT_EQ(loopDemo, c.preset.loop) << what;
        EXPECT_EQ(antiAlias, c.preset.antiAlias) << what;
        EXPECT_EQ(windowedWidth, c.windowWidth) << what;
        EXPECT_EQ(windowedHeight, c.windowHeight) << what;
        const float ratios[] = {1.3333334f, 1.6f, 1.7777778f};
        EXPECT_EQ(aspectRatio, ratios[c.aspect]) << what;
    }
    // The last case is refused, so the 5 and 7 set in the loop are still there at this point.
    fullscreen = 0;
    windowedWidth = windowedHeight = 0;
}

TEST_F(SettingsTest, WindowOfItsOwnSizeNeedsNoListedMode)
{
    // A display whose one mode the list leaves out, as a 1920 x 1080 screen: a window of
    // its own size opens on the mode in use; anything else still finds no suitable mode.
    const DisplayMode wide = {"wide", 1920, 1080, 32, 60};
    headlessSetModes(&wide, 1, 0);
    PresetSettings window;
    window.fullscreen = 0;
    window.modeWidth = 1280;
    window.modeHeight = 720;
    EXPECT_TRUE(applyPresetSettings(window));
    // -1 means that no listed mode was chosen. The window size is stored all the same, and the
    // aspect comes from 1280 / 720.
    EXPECT_EQ(displayModeIndex, -1);
    EXPECT_EQ(windowedWidth, 1280);
    EXPECT_EQ(aspectRatio, 1.7777778f);
    EXPECT_EQ(lastMessage.count, 0);

    // With no size given, the first listed mode is wanted, and here the list is empty. That is
    // fatal, not a refusal that returns false.
    PresetSettings first;
    first.fullscreen = 0;
    EXPECT_EXIT(applyPresetSettings(first), ::testing::ExitedWithCode(1), "Could not find any suitable display modes");
    windowedWidth = windowedHeight = 0;
}

TEST_F(SettingsTest, AspectChoiceIsTheNearestShape)
{
    struct Case {
        int width, height, choice;
    };
    // Shapes beyond the table go to its ends: 640 x 640 to 4:3 and 2560 x 1080 to 16:9. The last
    // four cases pin the crossovers. 1000 / 685 = 1.4599 is still 4:3 and 1000 / 684 = 1.4620 is
    // 16:10, so the border lies near the geometric mean 1.4606 and not at the plain average
    // 1.4667. Between 16:10 and 16:9 it lies between 1.6863 and 1.6892.
    const Case cases[] = {
        {1024, 768, 0}, {1280, 1024, 0}, {640, 640, 0},  {1440, 900, 1}, {1280, 800, 1}, {1920, 1080, 2},
        {1366, 768, 2}, {2560, 1080, 2}, {1000, 685, 0}, {1000, 684, 1}, {1000, 593, 1}, {1000, 592, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aspectChoiceFor(c.width, c.height), c.choice) << c.width << "x" << c.height;
}
