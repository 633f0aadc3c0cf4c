#include "gfx/yNativeWindow.h"

namespace {

// The process-wide handle of the program window.
yNativeWindow g_nativeWindow;

}  // namespace

void yNativeWindow::Set(void* display, unsigned long window) {
    g_nativeWindow.display = display;
    g_nativeWindow.window = window;
}

const yNativeWindow& yNativeWindow::Get() {
    return g_nativeWindow;
}
