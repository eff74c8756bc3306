// The dialog service on GTK 3: the template compiled into the program is built with
// GtkBuilder, controls are found by their widget names (the control ids), and a nested
// event loop runs until the procedure ends the dialog. Keys and the window manager's close
// request are turned into commands, so only the procedure decides when the dialog goes.
#include "platform/common/termination.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/resources.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs a modal dialog on GTK by turning widget signals into calls of one procedure. dialogRunModal
// builds the widgets, connects the signals and spins the event loop; the callbacks reach the
// procedure with the DialogWindow they share. The procedure works on controls through handles from
// dialogItem and finishes by calling dialogEnd, which only sets the ended flag that the loop
// watches. Lists keep their text in column 0 and their item data in column 1 of a GtkListStore, so
// a template's stores must have that layout.
struct DialogControl {
    GtkWidget* widget;
};

// Lives for one dialogRunModal call. window turns null if the widget is destroyed from outside,
// and ended both stops the loop and blocks further commands.
struct DialogWindow {
    GtkWidget* window = nullptr;
    GtkWidget* client = nullptr;
    DialogProcedure procedure = nullptr;
    cairo_t* paint = nullptr;   // valid while DIALOG_PAINT is delivered
    int paintX = 0, paintY = 0; // client-area position of the widget being painted
    bool ended = false;
    int result = 0;
    // One handle per control, kept for the dialog's life.
    DialogControl controls[16];
    int controlCount = 0;
};

// Holds one reference to the pixbuf, given up in dialogFreeBitmap.
struct DialogBitmap {
    GdkPixbuf* pixbuf;
};

namespace
{

// The dialog's own look: the compact metrics of a classic 8-point dialog, so the
// controls fit the template's sizes.
constexpr const char* kStyle = R"(
* { font-size: 8pt; }
button { padding: 0 4px; min-height: 0; min-width: 0; }
checkbutton { padding: 0; }
checkbutton check { margin: 0 2px 0 0; min-width: 10px; min-height: 10px; }
treeview { padding: 0 2px; }
)";

// Searches depth first, starting with the widget itself, and returns the first match. A widget
// without a name of its own reports its type name, such as GtkButton, which cannot equal a numeric
// id.
GtkWidget* findByName(GtkWidget* widget, const char* name)
{
    const char* own = gtk_widget_get_name(widget);
    if (own && std::strcmp(own, name) == 0)
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    // The list is a fresh copy that must be freed here, while the widgets in it stay owned by
    // their container.
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = findByName(GTK_WIDGET(child->data), name);
    g_list_free(children);
    return found;
}

// The whole name must be a decimal number: "1005" gives 1005, while "GtkButton" and "12a" give 0.
// Zero therefore means "no id" to the callers.
int idOf(GtkWidget* widget)
{
    const char* name = widget ? gtk_widget_get_name(widget) : nullptr;
    if (!name)
        return 0;
    char* end = nullptr;
    const long id = std::strtol(name, &end, 10);
    return end != name && *end == '\0' ? static_cast<int>(id) : 0;
}

GtkListStore* storeOf(DialogControl* list)
{
    if (!list || !GTK_IS_TREE_VIEW(list->widget))
        return nullptr;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list->widget));
    return GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

// Sets iter to a line of the list, and is the range check shared by the functions that take an
// index. The null parent selects top-level rows, which are the only ones a list store has.
bool nthLine(DialogControl* list, int index, GtkTreeIter* iter)
{
    GtkListStore* store = storeOf(list);
    return store && index >= 0 && gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), iter, nullptr, index);
}

// Clicks and keys can still arrive while dialogRunModal drains pending events after the end; the
// test keeps them from the procedure.
void command(DialogWindow* dialog, int id)
{
    if (!dialog->ended)
        dialog->procedure(dialog, DIALOG_COMMAND, id);
}

void onClicked(GtkButton* button, gpointer data)
{
    command(static_cast<DialogWindow*>(data), idOf(GTK_WIDGET(button)));
}

// Returning TRUE keeps GTK from handling the key as well, so Enter does not also activate a button
// by itself. Other keys, such as Tab and the arrows, pass on to GTK.
gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* dialog = static_cast<DialogWindow*>(data);
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        // A focused push button takes Enter itself; anywhere else it goes to the default button.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->window));
        // A check box is a toggle button and so also a GtkButton; without the second test Enter on
        // a check box would send the check box's id instead of the default button's.
        if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) {
            command(dialog, idOf(focus));
        } else {
            GtkWidget* standard = gtk_window_get_default_widget(GTK_WINDOW(dialog->window));
            command(dialog, standard ? idOf(standard) : DIALOG_ID_OK);
        }
        return TRUE;
    }
    case GDK_KEY_Escape:
        command(dialog, DIALOG_ID_CANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    command(static_cast<DialogWindow*>(data), DIALOG_ID_CANCEL);
    return TRUE; // never closed by the window manager
}

void onDestroy(GtkWidget*, gpointer data)
{
    auto* dialog = static_cast<DialogWindow*>(data);
    // Cleared before the procedure runs, so dialogItem returns null instead of searching a dying
    // widget tree, and dialogRunModal does not destroy the window a second time.
    dialog->window = nullptr;
    // ended is set only after this call, so a dialogEnd made while handling DIALOG_DESTROY still
    // stores its result. Otherwise the result stays 0.
    if (!dialog->ended)
        dialog->procedure(dialog, DIALOG_DESTROY, 0);
    dialog->ended = true;
}

// Lends the cairo context to the procedure for the length of one call; dialogPaintBitmap refuses
// to draw once paint is null again. The widget's offset in the client area is noted because
// cairo's origin is the widget's corner, not the client's.
gboolean onDraw(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    auto* dialog = static_cast<DialogWindow*>(data);
    if (dialog->ended)
        return FALSE;
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, dialog->client, 0, 0, &x, &y);
    dialog->paint = cr;
    dialog->paintX = x;
    dialog->paintY = y;
    dialog->procedure(dialog, DIALOG_PAINT, 0);
    dialog->paint = nullptr;
    return TRUE;
}

// SIGTERM or SIGINT while the dialog is up: it ends as Exit does. Looked at a few times a
// second, since the handler itself may do nothing but note the request.
gboolean watchTermination(gpointer data)
{
    auto* dialog = static_cast<DialogWindow*>(data);
    if (terminationRequested())
        dialogEnd(dialog, 0);
    // The timer stays alive even after ending the dialog, because dialogRunModal removes it by id
    // afterwards. Repeated ticks do no harm, since dialogEnd ignores a dialog that has ended.
    return G_SOURCE_CONTINUE;
}

// Walks the whole widget tree once, before the dialog shows. Check boxes are left out, so toggling
// one sends no command and its state is read with checkIsChecked; push buttons without a numeric
// name are left out too.
void connectButtons(GtkWidget* widget, DialogWindow* dialog)
{
    if (GTK_IS_BUTTON(widget) && !GTK_IS_TOGGLE_BUTTON(widget) && idOf(widget) != 0)
        g_signal_connect(widget, "clicked", G_CALLBACK(onClicked), dialog);
    if (GTK_IS_DRAWING_AREA(widget))
        g_signal_connect(widget, "draw", G_CALLBACK(onDraw), dialog);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next)
            connectButtons(GTK_WIDGET(child->data), dialog);
        g_list_free(children);
    }
}

// Tab order is the order in which the template lists the client area's controls.
void setTabOrder(GtkWidget* client)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(client));
    GList* chain = nullptr;
    for (GList* child = children; child; child = child->next) {
        GtkWidget* widget = GTK_WIDGET(child->data);
        // A scrolled window is taken whatever its own focus setting, so that the list inside it
        // can be reached by Tab.
        if (gtk_widget_get_can_focus(widget) || GTK_IS_SCROLLED_WINDOW(widget))
            chain = g_list_append(chain, widget);
    }
    // The focus chain call is deprecated in GTK 3, so its warning is silenced just here.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(client), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
    g_list_free(children);
}

} // namespace

int dialogRunModal(int templateId, DialogProcedure procedure)
{
    // The program formats and parses numbers in the C locale; the toolkit must not change it.
    gtk_disable_setlocale();
    // Unlike gtk_init, this returns false without a usable display instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr))
        return DIALOG_CANNOT_SHOW;
    const EmbeddedFile ui = embeddedDialogTemplate(templateId);
    if (!ui.data)
        return DIALOG_CANNOT_SHOW;

    GtkBuilder* builder = gtk_builder_new();
    GError* error = nullptr;
    if (!gtk_builder_add_from_string(builder, reinterpret_cast<const char*>(ui.data), ui.size, &error)) {
        std::fprintf(stderr, "setup dialog template: %s\n", error ? error->message : "unreadable");
        g_clear_error(&error);
        g_object_unref(builder);
        return DIALOG_CANNOT_SHOW;
    }
    GObject* window = gtk_builder_get_object(builder, "dialog");
    GObject* client = gtk_builder_get_object(builder, "client");
    if (!GTK_IS_WINDOW(window) || !GTK_IS_CONTAINER(client)) {
        g_object_unref(builder);
        return DIALOG_CANNOT_SHOW;
    }

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
    // The style applies to the whole screen object, not just this window, so it has to be removed
    // again at the end.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    auto* dialog = new DialogWindow{};
    dialog->window = GTK_WIDGET(window);
    dialog->client = GTK_WIDGET(client);
    dialog->procedure = procedure;
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    connectButtons(dialog->window, dialog);
    setTabOrder(dialog->client);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), dialog);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), dialog);
    // The id is kept so that the teardown below can disconnect this handler first, leaving
    // onDestroy for a destruction that comes from outside.
    const gulong destroyHandler = g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), dialog);

    // Runs before the window is shown, so lists and check boxes are filled when it appears. If the
    // procedure ends the dialog here, the window is not shown and the loop body does not run.
    procedure(dialog, DIALOG_INIT, 0);
    if (!dialog->ended && dialog->window) {
        gtk_widget_show_all(dialog->window);
        // As a dialog starts: the first control of the tab order has the focus.
        if (GtkWidget* first = findByName(dialog->window, "1005"))
            gtk_widget_grab_focus(first);
        gtk_window_present(GTK_WINDOW(dialog->window));
    }
    // gtk_main_iteration sleeps until something happens, so this timer also serves to wake it: a
    // termination request is noticed after about 50 ms even when the user does nothing.
    const guint watch = g_timeout_add(50, watchTermination, dialog);
    while (!dialog->ended)
        gtk_main_iteration();
    g_source_remove(watch);

    // Null here means the window was already destroyed from outside.
    if (dialog->window) {
        g_signal_handler_disconnect(dialog->window, destroyHandler);
        gtk_widget_destroy(dialog->window);
    }
    // Let the window go from the screen before anything else opens.
    while (gtk_events_pending())
        gtk_main_iteration();
    gdk_display_flush(gdk_display_get_default());

    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css));
    g_object_unref(css);
    g_object_unref(builder);
    // Copied out because the dialog object is deleted before the return.
    const int result = dialog->result;
    delete dialog;
    return result;
}

// Only marks the dialog; the widgets remain until the current callback returns and the loop in
// dialogRunModal sees the flag, so the procedure may go on using its controls. The first call
// decides the result and later ones are ignored.
void dialogEnd(DialogWindow* dialog, int result)
{
    if (dialog && !dialog->ended) {
        dialog->ended = true;
        dialog->result = result;
    }
}

// Asking twice for one id gives the same handle, and the pointers stay valid because the array
// never moves. They die with the dialog.
DialogControl* dialogItem(DialogWindow* dialog, int id)
{
    if (!dialog || !dialog->window)
        return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "%d", id);
    GtkWidget* widget = findByName(dialog->window, name);
    if (!widget)
        return nullptr;
    for (int i = 0; i < dialog->controlCount; ++i)
        if (dialog->controls[i].widget == widget)
            return &dialog->controls[i];
    // The limit must match the size of the controls array. A 17th distinct control gets null,
    // while those already handed out can still be found.
    if (dialog->controlCount == 16)
        return nullptr;
    dialog->controls[dialog->controlCount] = {widget};
    return &dialog->controls[dialog->controlCount++];
}

int listAddString(DialogControl* list, const char* text)
{
    GtkListStore* store = storeOf(list);
    if (!store || !text)
        return DIALOG_LIST_ERR;
    // The count before appending is the new line's index: with 3 lines present, the new one gets
    // 3.
    const int index = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr);
    GtkTreeIter iter;
    // The first -1 appends at the end, the last one closes the column list. The data is written as
    // a gint64 because variadic arguments must have exactly the column's width.
    gtk_list_store_insert_with_values(store, &iter, -1, 0, text, 1, gint64{0}, -1);
    return index;
}

int listSetItemData(DialogControl* list, int index, intptr_t data)
{
    GtkTreeIter iter;
    if (!nthLine(list, index, &iter))
        return DIALOG_LIST_ERR;
    gtk_list_store_set(storeOf(list), &iter, 1, static_cast<gint64>(data), -1);
    return 0;
}

// Moves the keyboard cursor as well as the selection, so the arrow keys carry on from the chosen
// line.
int listSetCurSel(DialogControl* list, int index)
{
    GtkTreeIter iter;
    if (!nthLine(list, index, &iter))
        return DIALOG_LIST_ERR;
    GtkTreeView* view = GTK_TREE_VIEW(list->widget);
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(storeOf(list)), &iter);
    gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), path);
    gtk_tree_path_free(path);
    return index;
}

int listGetCurSel(DialogControl* list)
{
    if (!storeOf(list))
        return DIALOG_LIST_ERR;
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(list->widget)), &model, &iter))
        return DIALOG_LIST_ERR;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    // The index array belongs to the path and must be read before the path is freed. A flat list
    // has one level, so element 0 is the line number.
    const int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

intptr_t listGetItemData(DialogControl* list, int index)
{
    GtkTreeIter iter;
    if (!nthLine(list, index, &iter))
        return DIALOG_LIST_ERR;
    // GTK writes a full 64-bit value through this pointer, so the variable must be a gint64 and is
    // narrowed to intptr_t only on return.
    gint64 data = 0;
    gtk_tree_model_get(GTK_TREE_MODEL(storeOf(list)), &iter, 1, &data, -1);
    return static_cast<intptr_t>(data);
}

void checkSet(DialogControl* box, bool checked)
{
    if (box && GTK_IS_TOGGLE_BUTTON(box->widget))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box->widget), checked);
}

bool checkIsChecked(DialogControl* box)
{
    return box && GTK_IS_TOGGLE_BUTTON(box->widget) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box->widget));
}

DialogBitmap* dialogLoadBitmap(int id)
{
    const EmbeddedFile file = embeddedBitmap(id);
    DecodedBitmap image{};
    if (!decodeBitmap(file.data, file.size, &image))
        return nullptr;
    // The pixbuf uses the decoded pixels in place instead of copying them, and the lambda frees
    // them along with it. Rows are taken as tightly packed RGB: an image 100 pixels wide has rows
    // of 300 bytes.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        image.pixels, GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height, image.width * 3,
        [](guchar* pixels, gpointer) { std::free(pixels); }, nullptr);
    // Without a pixbuf nobody has taken over the pixels, so they are freed here.
    if (!pixbuf) {
        std::free(image.pixels);
        return nullptr;
    }
    return new DialogBitmap{pixbuf};
}

bool dialogBitmapSize(const DialogBitmap* bitmap, int* width, int* height)
{
    if (!bitmap || !bitmap->pixbuf)
        return false;
    *width = gdk_pixbuf_get_width(bitmap->pixbuf);
    *height = gdk_pixbuf_get_height(bitmap->pixbuf);
    return *width > 0 && *height > 0;
}

bool dialogPaintBitmap(DialogWindow* dialog, const DialogBitmap* bitmap, int x, int y, int width, int height)
{
    if (!dialog || !dialog->paint || !bitmap)
        return false;
    cairo_t* cr = dialog->paint;
    cairo_save(cr);
    // Converts client coordinates to the painted widget's own: with the widget at (10, 20), a
    // bitmap meant for (10, 20) is drawn at (0, 0).
    const double left = x - dialog->paintX, top = y - dialog->paintY;
    gdk_cairo_set_source_pixbuf(cr, bitmap->pixbuf, left, top);
    // The rectangle limits what is drawn and does not scale it; a width smaller than the bitmap's
    // cuts off its right side.
    cairo_rectangle(cr, left, top, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    // Cairo keeps the first error in the context, so this one check covers the calls above.
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void dialogFreeBitmap(DialogBitmap* bitmap)
{
    if (bitmap)
        g_object_unref(bitmap->pixbuf);
    delete bitmap;
}
