// The dialog without a toolkit, for tests: the setup template's controls held in memory,
// the user's actions played from a script, and chosen calls made to fail, so the dialog
// procedure runs exactly as it would behind a real dialog.
#include "platform/dialog/dialog_headless.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/resources.h"

#include <cstdlib>

// Runs a dialog procedure against in-memory controls instead of a toolkit. A run resets the state
// and call counters, then sends messages to the procedure on the caller's stack; the procedure
// calls back into the item, list, check and bitmap functions, which read and write the same global
// state that tests inspect later. Fallible calls pass through one counter-based check that decides
// whether the script makes them fail. The script must be set before the run, and since everything
// is shared and unlocked, runs cannot overlap or nest.
struct DialogControl {
    enum Kind { List, Check, Button } kind;
    int id;
    int slot; // index into the state's lists or checks
};

// Lives on the stack of dialogRunModal, so a pointer to it must not be kept after the run returns.
struct DialogWindow {
    bool ended = false;
    int result = 0;
};

struct DialogBitmap {
    DecodedBitmap image;
};

namespace
{

// The setup dialog's controls in template order.
DialogControl controls[] = {
    {DialogControl::List, 1005, 0},  {DialogControl::List, 1006, 1},   {DialogControl::Check, 1003, 0},
    {DialogControl::Check, 1004, 1}, {DialogControl::Button, 1002, 0}, {DialogControl::Button, 1001, 0},
    {DialogControl::Check, 102, 2},
};

// Stays in force until replaced: two runs in a row play the same actions and faults.
HeadlessDialogScript script;
HeadlessDialogState state;
// Sized from PaintBitmap, so that must remain the last enumerator of Call, or a later one would
// index past the end.
int callCounts[HeadlessDialogFault::PaintBitmap + 1][2048];

// Counts the call and says whether the script makes this one fail.
bool fails(HeadlessDialogFault::Call call, int id)
{
    // Ids outside the table share counter 0 rather than index out of bounds.
    const int key = id >= 0 && id < 2048 ? id : 0;
    // The count advances even when the call succeeds. With a fault of nth 1 on control 1005, the
    // first call reads 0 and passes, the second reads 1 and fails, and the third reads 2 and
    // passes.
    const int nth = callCounts[call][key]++;
    for (const HeadlessDialogFault& fault : script.faults) {
        // Relies on the enumerator order: LoadBitmap and those after it have no control to match.
        const bool anyId = call >= HeadlessDialogFault::LoadBitmap;
        if (fault.call == call && (anyId || fault.id == id) && fault.nth == nth)
            return true;
    }
    return false;
}

DialogControl* find(int id)
{
    for (DialogControl& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

// Gives null for a null or non-list control, so the list functions need just one check before they
// use list->id or list->slot.
std::vector<HeadlessListLine>* linesOf(DialogControl* list)
{
    if (!list || list->kind != DialogControl::List)
        return nullptr;
    return &state.lines[list->slot];
}

} // namespace

void headlessDialogSetScript(const HeadlessDialogScript& next)
{
    script = next;
}

// The reference is to the live state, so the next run that shows the dialog overwrites what it
// refers to.
const HeadlessDialogState& headlessDialogState()
{
    return state;
}

int dialogRunModal(int templateId, DialogProcedure procedure)
{
    // Returns before the reset below, so a refused run leaves the previous run's state readable.
    if (script.cannotShow || templateId != 101 || !embeddedDialogTemplate(templateId).data)
        return DIALOG_CANNOT_SHOW;
    // Clearing the counters along with the state makes each fault's nth count from the start of
    // this run.
    state = HeadlessDialogState{};
    state.templateId = templateId;
    for (auto& counts : callCounts)
        for (int& count : counts)
            count = 0;

    DialogWindow dialog;
    procedure(&dialog, DIALOG_INIT, 0);
    procedure(&dialog, DIALOG_PAINT, 0);
    for (const HeadlessDialogAction& action : script.actions) {
        // An action may have ended the dialog, and the remaining ones are then dropped.
        if (dialog.ended)
            break;
        switch (action.kind) {
        case HeadlessDialogAction::Command:
            procedure(&dialog, DIALOG_COMMAND, action.id);
            break;
        case HeadlessDialogAction::Select:
            // User actions change the state directly, without a message to the procedure and
            // without touching the fault counters. A line that does not exist is ignored, so the
            // procedure must have added it first.
            if (std::vector<HeadlessListLine>* lines = linesOf(find(action.id)))
                if (action.value >= 0 && action.value < static_cast<int>(lines->size()))
                    state.selection[find(action.id)->slot] = action.value;
            break;
        case HeadlessDialogAction::Data:
            if (std::vector<HeadlessListLine>* lines = linesOf(find(action.id)))
                if (action.value >= 0 && action.value < static_cast<int>(lines->size()))
                    (*lines)[action.value].data = action.data;
            break;
        case HeadlessDialogAction::Check:
            if (DialogControl* box = find(action.id); box && box->kind == DialogControl::Check)
                state.checks[box->slot] = action.value != 0;
            break;
        }
    }
    // A dialog torn down this way returns 0 unless the procedure calls dialogEnd while handling
    // DIALOG_DESTROY.
    if (!dialog.ended) {
        state.destroyed = true;
        procedure(&dialog, DIALOG_DESTROY, 0);
    }
    return dialog.result;
}

// The first result stands; later calls change nothing.
void dialogEnd(DialogWindow* dialog, int result)
{
    if (dialog && !dialog->ended) {
        dialog->ended = true;
        dialog->result = result;
    }
}

DialogControl* dialogItem(DialogWindow*, int id)
{
    if (fails(HeadlessDialogFault::Item, id))
        return nullptr;
    return find(id);
}

int listAddString(DialogControl* list, const char* text)
{
    std::vector<HeadlessListLine>* lines = linesOf(list);
    // Tested in this order, a call with a bad list or null text is not counted as an AddString
    // call.
    if (!lines || !text || fails(HeadlessDialogFault::AddString, list->id))
        return DIALOG_LIST_ERR;
    lines->push_back({text, 0});
    return static_cast<int>(lines->size()) - 1;
}

int listSetItemData(DialogControl* list, int index, intptr_t data)
{
    std::vector<HeadlessListLine>* lines = linesOf(list);
    // The fault check comes before the range check, so a call with a bad index still uses up one
    // count.
    if (!lines || fails(HeadlessDialogFault::SetItemData, list->id) || index < 0 ||
        index >= static_cast<int>(lines->size()))
        return DIALOG_LIST_ERR;
    (*lines)[index].data = data;
    return 0;
}

int listSetCurSel(DialogControl* list, int index)
{
    std::vector<HeadlessListLine>* lines = linesOf(list);
    if (!lines || fails(HeadlessDialogFault::SetCurSel, list->id) || index < 0 ||
        index >= static_cast<int>(lines->size()))
        return DIALOG_LIST_ERR;
    state.selection[list->slot] = index;
    return index;
}

int listGetCurSel(DialogControl* list)
{
    if (!linesOf(list) || fails(HeadlessDialogFault::GetCurSel, list->id))
        return DIALOG_LIST_ERR;
    // Is -1 until a line is selected, which listGetItemData rejects as an index.
    return state.selection[list->slot];
}

intptr_t listGetItemData(DialogControl* list, int index)
{
    std::vector<HeadlessListLine>* lines = linesOf(list);
    if (!lines || fails(HeadlessDialogFault::GetItemData, list->id) || index < 0 ||
        index >= static_cast<int>(lines->size()))
        return DIALOG_LIST_ERR;
    return (*lines)[index].data;
}

void checkSet(DialogControl* box, bool checked)
{
    if (box && box->kind == DialogControl::Check)
        state.checks[box->slot] = checked;
}

bool checkIsChecked(DialogControl* box)
{
    return box && box->kind == DialogControl::Check && state.checks[box->slot];
}

DialogBitmap* dialogLoadBitmap(int id)
{
    if (fails(HeadlessDialogFault::LoadBitmap, id))
        return nullptr;
    const EmbeddedFile file = embeddedBitmap(id);
    auto* bitmap = new DialogBitmap{};
    // An unknown id arrives here as null data and fails too. A failed decode stores no pixels, so
    // deleting the struct is enough.
    if (!decodeBitmap(file.data, file.size, &bitmap->image)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

bool dialogBitmapSize(const DialogBitmap* bitmap, int* width, int* height)
{
    if (!bitmap || fails(HeadlessDialogFault::BitmapSize, 0))
        return false;
    *width = bitmap->image.width;
    *height = bitmap->image.height;
    return true;
}

bool dialogPaintBitmap(DialogWindow*, const DialogBitmap* bitmap, int x, int y, int width, int height)
{
    if (!bitmap || fails(HeadlessDialogFault::PaintBitmap, 0))
        return false;
    state.bannerPainted = true;
    state.bannerX = x;
    state.bannerY = y;
    state.bannerWidth = width;
    state.bannerHeight = height;
    return true;
}

// The pixels come from malloc inside decodeBitmap and the struct from new, so each is released its
// own way. Null is accepted.
void dialogFreeBitmap(DialogBitmap* bitmap)
{
    if (bitmap)
        std::free(bitmap->image.pixels);
    delete bitmap;
}
