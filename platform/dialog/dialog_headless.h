// Controls of the headless dialog, for tests: the user's actions to play once the dialog
// is up, calls made to fail, and what the dialog held when it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HeadlessDialogAction {
    enum Kind { Command, Select, Check, Data } kind;
    int id;            // control id (for Command, the id delivered)
    int value = 0;     // Select and Data: line index; Check: 0 or 1
    intptr_t data = 0; // Data: the item data the line gets
};

// Which control call fails: the nth call (from 0) of that kind on that control id.
// For Item the control is missing; for LoadBitmap, BitmapSize and PaintBitmap the id is
// ignored.
struct HeadlessDialogFault {
    enum Call {
        Item,
        AddString,
        SetItemData,
        SetCurSel,
        GetCurSel,
        GetItemData,
        LoadBitmap,
        BitmapSize,
        PaintBitmap
    } call;
    int id = 0;
    int nth = 0;
};

struct HeadlessListLine {
    std::string text;
    intptr_t data;
};

// What the next dialogRunModal does: it sends DIALOG_INIT and one DIALOG_PAINT, plays the
// actions in order, and, if the dialog has not ended by then, tears it down
// (DIALOG_DESTROY). cannotShow makes it return DIALOG_CANNOT_SHOW at once.
struct HeadlessDialogScript {
    std::vector<HeadlessDialogAction> actions;
    std::vector<HeadlessDialogFault> faults;
    bool cannotShow = false;
};
void headlessDialogSetScript(const HeadlessDialogScript& script);

// The state left by the last run.
struct HeadlessDialogState {
    int templateId = 0;
    std::vector<HeadlessListLine> lines[2]; // the two list boxes in template order
    int selection[2] = {-1, -1};
    bool checks[3] = {}; // the three check boxes in template order
    bool bannerPainted = false;
    int bannerWidth = 0, bannerHeight = 0;
    int bannerX = 0, bannerY = 0;
    bool destroyed = false; // torn down before it was ended
};
const HeadlessDialogState& headlessDialogState();
