// The setup dialog's logic, apart from the toolkit that shows it: it talks to the dialog
// only through the control calls of platform/dialog/dialog.h, and reports each failed call with
// its own code so a report from the field says exactly which step broke.
#include "engine/app/shell/settings.h"

#include "engine/base/fatal.h"
#include "engine/base/globals.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Fills the display settings that start-up reads by one of two routes. While this pointer is null,
// plixInit shows the dialog, whose procedure fills the lists on DIALOG_INIT and stores the
// selections on Run; otherwise applyPresetSettings makes the same choices from the record pointed
// to. Both routes share the mode filter and setAspectChoice, and both must finish before
// plixOpenWindow looks up displayModeIndex.
const PresetSettings* presetSettings = nullptr;

namespace
{

bool developerMode()
{
    // Presence alone counts, so an empty value turns it on too. plixToggleFullscreen tests the
    // same variable, which keeps its mode filter in step with this one.
    return std::getenv("FUCK_PLIX") != nullptr;
}

void initDialog(DialogWindow* dialog)
{
    checkSet(dialogItem(dialog, ID_FULLSCREEN), true);

    DialogControl* modes = dialogItem(dialog, ID_MODE_LIST);
    if (!modes)
        plixFatal("Error 7251");

    const bool showAll = developerMode();
    int accepted = 0;
    bool modePreselected = false; // the first accepted line is the one selected
    DisplayMode mode{};
    for (int n = 0; displayGetMode(n, &mode); ++n) {
        if (!dialogAcceptsMode(mode, showAll))
            continue;
        ++accepted;
        char line[128];
        formatModeLine(mode, line, sizeof line);
        const int index = listAddString(modes, line);
        if (index == DIALOG_LIST_ERR)
            plixFatal("Error 5127");
        // The line carries the mode's display index, because the filter makes list positions and
        // indices differ: with modes 0 and 1 rejected, mode 2 is the first line added but holds 2,
        // the number run stores in displayModeIndex.
        if (listSetItemData(modes, index, n) == DIALOG_LIST_ERR)
            plixFatal("Error 1189");
        if (!modePreselected) {
            if (listSetCurSel(modes, index) == DIALOG_LIST_ERR)
                plixFatal("Error 8812");
            modePreselected = true;
        }
    }
    if (accepted == 0)
        plixFatalf("Could not find any suitable display modes");

    DialogControl* aspects = dialogItem(dialog, ID_ASPECT_LIST);
    if (!aspects)
        plixFatal("Error 6109");
    struct AspectLine {
        const char* text;
        const char* addError;
        const char* dataError;
    };
    // A line's position here is its item data and later the argument of setAspectChoice, so the
    // order must match the ratio tables there and in aspectChoiceFor.
    static constexpr AspectLine lines[] = {
        {"4:3", "Error 7989", "Error 7619"},
        {"16:10", "Error 8661", "Error 6561"},
        {"16:9", "Error 8491", "Error 9914"},
    };
    for (int data = 0; data < 3; ++data) {
        const int index = listAddString(aspects, lines[data].text);
        if (index == DIALOG_LIST_ERR)
            plixFatal(lines[data].addError);
        if (listSetItemData(aspects, index, data) == DIALOG_LIST_ERR)
            plixFatal(lines[data].dataError);
        if (data == 0 && listSetCurSel(aspects, index) == DIALOG_LIST_ERR)
            plixFatal("Error 1231");
    }
}

void paintBanner(DialogWindow* dialog)
{
    DialogBitmap* banner = dialogLoadBitmap(SETUP_BANNER);
    if (!banner) {
        plixFatal("Error 1299");
        return;
    }
    int width = 0, height = 0;
    // Painting is tried only once the size is known, so one failure reports one code. The bitmap
    // is loaded anew for each paint event and is freed after a failure as well.
    if (!dialogBitmapSize(banner, &width, &height))
        plixFatal("Error 8162");
    else if (!dialogPaintBitmap(dialog, banner, 2, 2, width, height))
        plixFatal("Error 1712");
    dialogFreeBitmap(banner);
}

// The selected line's item data of a list, or -1 after the fatal box (developer mode).
intptr_t selectedData(DialogControl* list, const char* noSelection, const char* noData)
{
    const int index = listGetCurSel(list);
    if (index == DIALOG_LIST_ERR) {
        plixFatal(noSelection);
        return -1;
    }
    const intptr_t data = listGetItemData(list, index);
    if (data == DIALOG_LIST_ERR)
        plixFatal(noData);
    return data;
}

void run(DialogWindow* dialog)
{
    fullscreen = checkIsChecked(dialogItem(dialog, ID_FULLSCREEN)) ? 1 : 0;
    loopDemo = checkIsChecked(dialogItem(dialog, ID_LOOP)) ? 1 : 0;
    antiAlias = checkIsChecked(dialogItem(dialog, ID_ANTI_ALIAS)) ? 1 : 0;

    DialogControl* modes = dialogItem(dialog, ID_MODE_LIST);
    if (!modes)
        plixFatal("Error 9456");
    displayModeIndex = static_cast<int>(selectedData(modes, "Error 7678", "Error 3256"));

    DialogControl* aspects = dialogItem(dialog, ID_ASPECT_LIST);
    if (!aspects)
        plixFatal("Error 4589");
    const intptr_t aspect = selectedData(aspects, "Error 9822", "Error 6123");
    // The range is tested on the full intptr_t before the cast, so a wide value cannot be narrowed
    // into a valid choice. A -1 from selectedData ends here too.
    if (aspect < 0 || aspect > 2 || !setAspectChoice(static_cast<int>(aspect)))
        plixFatal("Error 9218");

    dialogEnd(dialog, 1);
}

} // namespace

// The depth test holds even with showAll: 1920 x 1080 at 32 bits passes only with showAll, while
// 1024 x 768 at 24 bits never does.
bool dialogAcceptsMode(const DisplayMode& mode, bool showAll)
{
    const bool sizeFits = mode.width >= 640 && mode.width <= 1280 && mode.height >= 360 && mode.height <= 1024;
    // Compared unsigned, as the mode record holds the depth: a negative value is huge.
    return (sizeFits || showAll) && static_cast<unsigned>(mode.bitsPerPixel) > 31u;
}

// snprintf cuts the text to size, terminator included, so a long device name costs the end of the
// line and does not overrun the buffer.
void formatModeLine(const DisplayMode& mode, char* line, size_t size)
{
    std::snprintf(line, size, "%s: %d x %d, %d bpp %d Hz", mode.deviceName, mode.width, mode.height, mode.bitsPerPixel,
                  mode.refreshRate);
}

bool setAspectChoice(int choice)
{
    static constexpr float ratios[] = {1.3333334f, 1.6f, 1.7777778f};
    if (choice < 0 || choice > 2)
        return false;
    aspectRatio = ratios[choice];
    // The scale is relative to 16:9: about 0.75 for 4:3, 0.9 for 16:10 and 1 for 16:9.
    aspectScale = static_cast<float>(aspectRatio / 1.7777777777777777);
    return true;
}

int setupDialogProcedure(DialogWindow* dialog, DialogEvent event, int id)
{
    switch (event) {
    case DIALOG_INIT:
        initDialog(dialog);
        return 1;
    case DIALOG_PAINT:
        paintBanner(dialog);
        return 0;
    case DIALOG_COMMAND:
        if (id == ID_RUN)
            run(dialog);
        else if (id == ID_EXIT)
            dialogEnd(dialog, 0);
        // Anything else, Esc and Enter's plain OK included, is taken without effect.
        return 1;
    case DIALOG_DESTROY:
        dialogEnd(dialog, 0);
        return 1;
    }
    return 0;
}

int plixSetupDialog()
{
    const int result = dialogRunModal(SETUP_DIALOG, setupDialogProcedure);
    if (result == DIALOG_CANNOT_SHOW) {
        plixFatal("The setup dialog could not be shown (the GTK toolkit found no usable display); "
                  "start with --no-dialog to run on the default settings");
        // Reached if plixFatal returns; 0 makes plixInit exit as it does for Exit.
        return 0;
    }
    return result;
}

int aspectChoiceFor(int width, int height)
{
    static constexpr double ratios[] = {4.0 / 3.0, 16.0 / 10.0, 16.0 / 9.0};
    const double shape = static_cast<double>(width) / static_cast<double>(height);
    int best = 0;
    // Logarithms make too wide and too narrow by the same factor count alike. For 1500 x 1000 the
    // shape is 1.5 and the distances are about 0.118, 0.065 and 0.170, so 16:10 wins; a tie keeps
    // the earlier choice.
    for (int i = 1; i < 3; ++i)
        if (std::fabs(std::log(shape / ratios[i])) < std::fabs(std::log(shape / ratios[best])))
            best = i;
    return best;
}

bool applyPresetSettings(const PresetSettings& preset)
{
    const bool showAll = developerMode();
    const bool sized = preset.modeWidth > 0 && preset.modeHeight > 0;
    int first = -1;
    int chosen = -1;
    DisplayMode mode{};
    for (int n = 0; displayGetMode(n, &mode); ++n) {
        if (!dialogAcceptsMode(mode, showAll))
            continue;
        if (first < 0)
            first = n;
        // Without a size the first accepted mode is taken, as the dialog preselects it; with one,
        // the first accepted mode matching both dimensions. No match leaves -1.
        if (chosen < 0 && (!sized || (mode.width == preset.modeWidth && mode.height == preset.modeHeight)))
            chosen = n;
    }

    int windowWidth = 0, windowHeight = 0;
    if (!preset.fullscreen && sized) {
        // A window of its own size needs no listed mode (so none on a display whose every
        // mode the list leaves out), only room on the display. It takes the colour depth
        // of a listed mode of its size, or else of the mode in use.
        DisplayMode desktop{};
        // Either dimension alone can refuse the window: 800 x 1200 fails on a 1920 x 1080 display.
        // If the mode in use cannot be read, the test is skipped.
        if (displayGetMode(-1, &desktop) && (preset.modeWidth > desktop.width || preset.modeHeight > desktop.height)) {
            std::fprintf(stderr,
                         "ombravel: a %d x %d window does not fit the %d x %d display; sizes from %dx%d to %dx%d fit\n",
                         preset.modeWidth, preset.modeHeight, desktop.width, desktop.height, kMinWindowWidth,
                         kMinWindowHeight, desktop.width, desktop.height);
            return false;
        }
        windowWidth = preset.modeWidth;
        windowHeight = preset.modeHeight;
    } else if (first < 0) {
        plixFatalf("Could not find any suitable display modes");
        chosen = -1; // developer mode: go on with the current mode
    } else if (chosen < 0) {
        // Reached only for a full-screen size without a match. Neighbouring modes of equal size,
        // such as those differing in refresh rate, are named once.
        std::string sizes;
        int lastWidth = 0, lastHeight = 0;
        for (int n = 0; displayGetMode(n, &mode); ++n) {
            if (!dialogAcceptsMode(mode, showAll) || (mode.width == lastWidth && mode.height == lastHeight))
                continue;
            sizes += " " + std::to_string(mode.width) + "x" + std::to_string(mode.height);
            lastWidth = mode.width;
            lastHeight = mode.height;
        }
        std::fprintf(stderr, "ombravel: no listed display mode is %d x %d; listed sizes:%s\n", preset.modeWidth,
                     preset.modeHeight, sizes.c_str());
        return false;
    }
    // No setting is written above this point, so a false return leaves them all as they were.
    fullscreen = preset.fullscreen ? 1 : 0;
    loopDemo = preset.loop ? 1 : 0;
    antiAlias = preset.antiAlias ? 1 : 0;
    displayModeIndex = chosen;
    // Both stay 0 unless the window has its own size; windowSize in window.cpp then uses the
    // mode's dimensions.
    windowedWidth = windowWidth;
    windowedHeight = windowHeight;

    int aspect = preset.aspect;
    if (aspect < 0 && !fullscreen) {
        // Windowed without a shape given: the shape of the window itself.
        DisplayMode shown{};
        if (windowWidth > 0)
            aspect = aspectChoiceFor(windowWidth, windowHeight);
        else if (displayGetMode(chosen, &shown))
            aspect = aspectChoiceFor(shown.width, shown.height);
    }
    // A full-screen -1, or any value outside 0 to 2, is refused and becomes 4:3.
    if (!setAspectChoice(aspect))
        setAspectChoice(0);
    return true;
}
