/*
 * Runs gst_init_check in the initialiser of a function-local static, which C++ runs once even when
 * threads arrive together.
 */
#include "capture/CGStreamer.h"

#include <gst/gst.h>

#include "core/yLog.h"

bool CGStreamer::Init() {
    static const bool ok = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error)) return true;
        yLog("CGStreamer:Init, %s", error && error->message ? error->message : "failed");
        g_clear_error(&error);
        return false;
    }();
    return ok;
}
