// A small modal dialog service: a dialog made from a template compiled into the program,
// driven by one procedure that receives its events, with list boxes, check boxes and a
// banner bitmap addressed by control id.
//
// Contract:
// - dialogRunModal(templateId, procedure) shows the dialog centred, with no owner, and
//   runs its own event loop until the procedure calls dialogEnd. It returns the result
//   given to dialogEnd, or DIALOG_CANNOT_SHOW when the dialog cannot be made at all.
// - The procedure gets DIALOG_INIT once before the dialog shows, DIALOG_PAINT whenever the
//   banner area needs drawing (dialogPaintBitmap is valid only then), DIALOG_COMMAND with
//   the id of the control that was activated, and DIALOG_DESTROY when the dialog is torn
//   down from outside before it was ended. Return 1 when handled, 0 when not.
// - Keys and the window manager arrive as commands: Enter gives the default button's id
//   (or that of the push button holding the focus), Esc and a close request give
//   DIALOG_ID_CANCEL. Nothing closes the dialog but dialogEnd.
// - List operations return an index, or DIALOG_LIST_ERR on failure; item data is the
//   value stored with a line. Control lookups return null for ids the dialog lacks.
#pragma once

#include <cstdint>

struct DialogWindow;
struct DialogControl;
struct DialogBitmap;

enum DialogEvent : int { DIALOG_INIT, DIALOG_PAINT, DIALOG_COMMAND, DIALOG_DESTROY };

inline constexpr int DIALOG_ID_OK = 1;
inline constexpr int DIALOG_ID_CANCEL = 2;
inline constexpr int DIALOG_LIST_ERR = -1;
inline constexpr int DIALOG_CANNOT_SHOW = -1;

using DialogProcedure = int (*)(DialogWindow* dialog, DialogEvent event, int id);

int dialogRunModal(int templateId, DialogProcedure procedure);
void dialogEnd(DialogWindow* dialog, int result);

DialogControl* dialogItem(DialogWindow* dialog, int id);

int listAddString(DialogControl* list, const char* text);
int listSetItemData(DialogControl* list, int index, intptr_t data);
int listSetCurSel(DialogControl* list, int index);
int listGetCurSel(DialogControl* list);
intptr_t listGetItemData(DialogControl* list, int index);

void checkSet(DialogControl* box, bool checked);
bool checkIsChecked(DialogControl* box);

// The bitmap resource of that id, or null; free it with dialogFreeBitmap.
DialogBitmap* dialogLoadBitmap(int id);
bool dialogBitmapSize(const DialogBitmap* bitmap, int* width, int* height);
// Copies the bitmap at its own size to (x, y) of the dialog's client area.
bool dialogPaintBitmap(DialogWindow* dialog, const DialogBitmap* bitmap, int x, int y, int width, int height);
void dialogFreeBitmap(DialogBitmap* bitmap);
