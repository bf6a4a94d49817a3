// The GTK layer's user-interface calls, on a real display: texts both ways,
// handles, failed dialogs, and message boxes inside a running dialog.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_resource.h"
#include "platform/gtk_windows.h"
#include "platform/text_codec.h"
#include "platform/winapi.h"

namespace {

constexpr WORD kTestDialog = 200;
constexpr WORD kBrokenDialog = 201;
constexpr int kHeading = 20;
constexpr int kFirst = 10;
constexpr int kResult = 21;
constexpr int kSecond = 11;

// The order of the rows is the order in which Tab visits the controls. The statics stand before
// and between the two buttons and lack WS_TABSTOP, so the key test shows that focus skips them.
const DialogControlTemplate kControls[] = {
    {"見出し", kHeading, "Static", SS_LEFT | WS_GROUP, 5, 5, 40, 8},
    {"一", kFirst, "Button", BS_PUSHBUTTON | WS_TABSTOP, 50, 5, 20, 10},
    {"結果出力", kResult, "Static", SS_LEFT | WS_BORDER | WS_GROUP, 5, 20, 100, 30},
    {"二", kSecond, "Button", BS_PUSHBUTTON | WS_TABSTOP, 75, 5, 20, 10},
};

// The button is of a class that the good dialog uses as well, so the ComboBox is what makes this
// template fail.
const DialogControlTemplate kBrokenControls[] = {
    {"一", kFirst, "Button", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 20, 10},
    {"?", 30, "ComboBox", WS_TABSTOP, 5, 20, 40, 12},
};

constexpr DWORD kStyle = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

// The last number of a row is the length of its control array and has to be changed together with
// it: 4 rows in kControls, 2 in kBrokenControls.
const DialogTemplate kTemplates[] = {
    {kTestDialog, "試験", "ＭＳ ゴシック", 10, kStyle, 10, 10, 120, 60, kControls, 4},
    {kBrokenDialog, "壊れ", "ＭＳ ゴシック", 10, kStyle, 10, 10, 60, 40, kBrokenControls, 2},
};

std::vector<WORD> g_commands;                 // WM_COMMAND numbers the test dialog got
unsigned g_initCount;                         // WM_INITDIALOG messages it got
std::function<void(HWND)> g_script;           // run once the dialog is up
std::function<void(HWND, WORD)> g_onCommand;  // what a command does besides being noted
HWND g_window;                                // the test dialog while it runs

// Reads g_script when the idle source fires, not when it is queued, so a test may set a new script
// up to that moment. G_SOURCE_REMOVE makes it run once per g_idle_add.
gboolean RunScript(gpointer) {
    g_script(g_window);
    return G_SOURCE_REMOVE;
}

INT_PTR CALLBACK TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ++g_initCount;
        g_window = window;
        // Queued rather than called here, so that the script runs from the main loop after
        // WM_INITDIALOG has been answered.
        g_idle_add(RunScript, nullptr);
        return TRUE;
    case WM_COMMAND:
        // Noted before the callback runs. If the callback opens a box and a second command arrives
        // meanwhile, the outer command still stands first in g_commands.
        g_commands.push_back(LOWORD(wParam));
        if (g_onCommand) g_onCommand(window, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

// Clears what the last dialog left in the records, then blocks until the dialog ends and returns
// the value given to EndDialog, or -1 when the dialog can't be made. The script or onCommand has
// to end the dialog. g_window is not cleared, so its old value can be used afterwards to test a
// dead handle.
INT_PTR RunDialog(WORD id, std::function<void(HWND)> script,
                  std::function<void(HWND, WORD)> onCommand = nullptr) {
    g_commands.clear();
    g_initCount = 0;
    g_script = std::move(script);
    g_onCommand = std::move(onCommand);
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(id), nullptr, TestProcedure, 0);
}

// The handle has to be that of a living control, since the result of the lookup is used without a
// null check.
GtkWidget* WidgetOf(HWND control) {
    return FindGtkControl(control)->widget;
}

// Gives the text in CP932, as the call returns it. The buffer holds 255 bytes and the terminator,
// so test texts must stay within that length.
std::string TextOf(HWND window) {
    char text[256];
    const int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, static_cast<std::size_t>(n));
}

// The message box on the screen, or null.
GtkWidget* ShownMessageBox() {
    // The list belongs to the caller but its widgets do not, so g_list_free releases the list
    // alone. If several boxes were visible, the last in the list would be returned.
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next) {
        auto* widget = static_cast<GtkWidget*>(item->data);
        if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_visible(widget)) found = widget;
    }
    g_list_free(windows);
    return found;
}

// g_object_get hands out a copy of the string, which is freed here once it is in the std::string.
std::string MessageOf(GtkWidget* box) {
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    std::string message = text != nullptr ? text : "";
    g_free(text);
    return message;
}

// Passes a made-up key press straight to GTK. It is handled before the function returns, so a test
// can check the focus on the next line.
void SendKey(HWND dialog, guint keyval, GdkModifierType state) {
    GtkWidget* window = FindGtkDialog(dialog)->window;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own;
    // without it the dialog's window would lose a reference with each key sent.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.keyval = keyval;
    event->key.state = state;
    event->key.time = GDK_CURRENT_TIME;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

GtkWidget* FocusOf(HWND dialog) {
    return gtk_window_get_focus(GTK_WINDOW(FindGtkDialog(dialog)->window));
}

}  // namespace

// Stands outside the unnamed namespace so that other source files can link to it. An unknown
// number such as 999 gives null, which the test of failed dialogs relies on.
const DialogTemplate* FindDialogTemplate(WORD id) {
    for (const DialogTemplate& form : kTemplates) {
        if (form.id == id) return &form;
    }
    return nullptr;
}

TEST(GtkDialogTest, TextsGoInAsCp932AndComeBackByteForByte) {
    const std::string lyrics = Utf8ToCp932("きょ/う\r\nは");
    const INT_PTR result = RunDialog(kTestDialog, [&](HWND dialog) {
        HWND box = GetDlgItem(dialog, kResult);
        EXPECT_EQ(TextOf(box), Utf8ToCp932("結果出力"));
        EXPECT_EQ(TextOf(dialog), Utf8ToCp932("試験"));

        EXPECT_TRUE(SetWindowTextA(box, lyrics.c_str()));
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(FindGtkControl(box)->label)), "きょ/う\r\nは");
        EXPECT_EQ(TextOf(box), lyrics);
        // Three bytes leave room for two and the terminator. The first two bytes of the lyrics are
        // the whole character き, so the cut text is still valid CP932.
        char shortBuffer[3];
        EXPECT_EQ(GetWindowTextA(box, shortBuffer, sizeof shortBuffer), 2);
        EXPECT_EQ(std::string(shortBuffer), lyrics.substr(0, 2));

        const std::string key = Utf8ToCp932("Ｄ♭");
        EXPECT_TRUE(SetWindowTextA(GetDlgItem(dialog, kFirst), key.c_str()));
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(WidgetOf(GetDlgItem(dialog, kFirst)))),
                     "Ｄ♭");
        EXPECT_TRUE(SetWindowTextA(dialog, key.c_str()));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(FindGtkDialog(dialog)->window)), "Ｄ♭");
        // A null text empties the control and counts as success.
        EXPECT_TRUE(SetWindowTextA(box, nullptr));
        EXPECT_EQ(TextOf(box), "");
        EndDialog(dialog, 42);
    });
    EXPECT_EQ(result, 42);
}

TEST(GtkDialogTest, HandlesOfNoControlAreRefusedAndDieWithTheDialog) {
    HWND box = nullptr;
    RunDialog(kTestDialog, [&](HWND dialog) {
        box = GetDlgItem(dialog, kResult);
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
        EXPECT_EQ(GetDlgItem(nullptr, kResult), nullptr);
        EXPECT_EQ(GetDlgItem(box, kResult), nullptr);  // a control is no dialog
        EXPECT_FALSE(EndDialog(box, 1));
        EndDialog(dialog, IDOK);
    });
    // From here both handles are dead, as RunDialog has returned. The old content shows that a
    // failed read still empties the buffer instead of leaving it as it was.
    char text[8] = "old";
    EXPECT_FALSE(SetWindowTextA(box, "x"));
    EXPECT_EQ(GetWindowTextA(box, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(EndDialog(g_window, IDOK));
}

TEST(GtkDialogTest, MissingTemplateOrUnknownControlClassFailsBeforeTheProcedure) {
    struct Case {
        const char* name;
        WORD id;
    };
    const Case cases[] = {{"no such template", 999}, {"a combo box", kBrokenDialog}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script would end the dialog with 1, so -1 together with no WM_INITDIALOG shows that
        // the procedure was never reached.
        EXPECT_EQ(RunDialog(c.id, [](HWND dialog) { EndDialog(dialog, 1); }), -1);
        EXPECT_EQ(g_initCount, 0u);
    }
    // The template is good here, so the missing procedure alone causes the failure.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTestDialog), nullptr, nullptr, 0), -1);
}

TEST(GtkDialogTest, KeysMoveOverTheTabStopsAndEscapeSendsCancel) {
    const INT_PTR result = RunDialog(
        kTestDialog,
        [](HWND dialog) {
            GtkWidget* first = WidgetOf(GetDlgItem(dialog, kFirst));
            GtkWidget* second = WidgetOf(GetDlgItem(dialog, kSecond));
            EXPECT_EQ(FocusOf(dialog), first);
            SendKey(dialog, GDK_KEY_Tab, static_cast<GdkModifierType>(0));
            EXPECT_EQ(FocusOf(dialog), second);
            SendKey(dialog, GDK_KEY_Tab, static_cast<GdkModifierType>(0));
            EXPECT_EQ(FocusOf(dialog), first);  // the statics are passed over
            // Shift+Tab arrives from GTK as ISO_Left_Tab. Going back from the first button wraps
            // round to the second.
            SendKey(dialog, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
            EXPECT_EQ(FocusOf(dialog), second);
            // Moving the focus must not press a button; the IDCANCEL expected at the end is then
            // the sole command.
            EXPECT_TRUE(g_commands.empty());
            SendKey(dialog, GDK_KEY_Escape, static_cast<GdkModifierType>(0));
        },
        [](HWND dialog, WORD command) {
            if (command == IDCANCEL) EndDialog(dialog, IDCANCEL);
        });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(g_commands, std::vector<WORD>{IDCANCEL});
}

// A command that shows a box: the dialog still takes commands meanwhile, and
// EndDialog given then ends the dialog once the box is gone and the command
// has returned.
TEST(GtkMessageBoxTest, DialogRunsWhileABoxIsShownAndEndsAfterIt) {
    std::vector<std::string> events;
    // Runs in the message box's own loop, while the command that opened the box is still waiting
    // for its answer.
    auto duringBox = [&](HWND dialog) {
        GtkWidget* box = ShownMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Error");
        EXPECT_EQ(MessageOf(box), "death");
        // A modal box or a GTK grab would keep the click below from reaching the dialog.
        EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(box)));
        EXPECT_EQ(gtk_grab_get_current(), nullptr);
        gtk_button_clicked(GTK_BUTTON(WidgetOf(GetDlgItem(dialog, kSecond))));
        EndDialog(dialog, 5);
        // EndDialog hides the window at once, but the dialog call returns later, when the waiting
        // command is done.
        EXPECT_FALSE(gtk_widget_get_visible(FindGtkDialog(dialog)->window));
        events.push_back("ended");
        gtk_window_close(GTK_WINDOW(box));  // the close box of the message box
    };
    const INT_PTR result = RunDialog(
        kTestDialog,
        [](HWND dialog) { gtk_button_clicked(GTK_BUTTON(WidgetOf(GetDlgItem(dialog, kFirst)))); },
        [&](HWND dialog, WORD command) {
            // The click on the second button comes back through this same callback; without this
            // return it would open another box.
            if (command != kFirst) return;
            // The script has to be queued before MessageBoxA, which blocks until the box is
            // closed. The reference to dialog stays valid, because this callback is still waiting
            // in MessageBoxA when the script runs.
            g_script = [&](HWND) { duringBox(dialog); };
            g_idle_add(RunScript, nullptr);
            const int answer = MessageBoxA(nullptr, "death", nullptr, MB_OK);
            events.push_back(answer == IDOK ? "box returned IDOK" : "box returned other");
        });
    events.push_back("dialog returned");
    EXPECT_EQ(result, 5);
    EXPECT_EQ(g_commands, (std::vector<WORD>{kFirst, kSecond}));
    // The order is the point of the test: EndDialog is called first, then the box returns, and the
    // dialog returns last.
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "box returned IDOK", "dialog returned"}));
    EXPECT_EQ(ShownMessageBox(), nullptr);
}

TEST(GtkMessageBoxTest, CaptionAndTextAreShownAndOkReturned) {
    struct Case {
        const char* name;
        std::string text;     // CP932
        const char* caption;  // CP932, or null for the default caption
        const char* shownText;
        const char* shownCaption;
    };
    // Kept in a variable of its own because the case below stores a pointer into it.
    const std::string failure = Utf8ToCp932("source.txt読み込み失敗");
    const Case cases[] = {
        {"no caption", "death", nullptr, "death", "Error"},
        {"empty message", "", failure.c_str(), "", "source.txt読み込み失敗"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shownText;
        std::string shownCaption;
        // No dialog runs in this test, so the script ignores the window it is given and finds the
        // box among the top-level windows.
        g_script = [&](HWND) {
            GtkWidget* box = ShownMessageBox();
            ASSERT_NE(box, nullptr);
            shownText = MessageOf(box);
            shownCaption = gtk_window_get_title(GTK_WINDOW(box));
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        };
        g_idle_add(RunScript, nullptr);
        EXPECT_EQ(MessageBoxA(nullptr, c.text.c_str(), c.caption, MB_OK), IDOK);
        EXPECT_EQ(shownText, c.shownText);
        EXPECT_EQ(shownCaption, c.shownCaption);
        EXPECT_EQ(ShownMessageBox(), nullptr);
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // gtk_init_check reports a missing display instead of ending the process, so the run can fail
    // with a message and code 1.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "gtk_ui_test needs a display\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
