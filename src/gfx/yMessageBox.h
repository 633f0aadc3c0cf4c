#pragma once

// The start-up error box: a small modal X11 window with a title, a text and an OK
// button, which the user must confirm. The same title and text always go to standard
// error too, so that a start from a terminal shows them.
//
// Without a display (no $DISPLAY, or the server refuses the connection) only standard
// error gets the text. Setting PITCHGAUGE_MESSAGEBOX=stderr in the environment asks for
// standard error only as well: automated runs (the test suite, scripted starts) set it
// so that a failing start-up never waits for a click.
//
// Texts are UTF-8; the box draws them in the core X font "fixed" in ISO 8859-1, which
// covers both languages of the start-up messages. "\n" starts a new line.
//
// Closing: a click on OK, Return, keypad Enter, Space or Escape, or the window
// manager's close button.

class yMessageBox {
public:
    // The title of every box that tells why the program could not start.
    static constexpr char kStartupTitle[] = "Initialisation Error";

    // Shows the box and returns once it is confirmed; returns at once when only
    // standard error is used. True when a window was shown.
    static bool Show(const char* title, const char* text);
};
