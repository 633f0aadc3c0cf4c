/*
 * Gives a text line's rendered surfaces back to the surface manager when the line is destroyed.
 */
#include "gui/CGuiTextLine.h"

#include "gfx/yGfx.h"
#include "gfx/ySurfaceManager.h"

CGuiTextLine::~CGuiTextLine() {
    yGfx* gfx = yGfx::Instance();
    ySurfaceManager* manager = gfx ? gfx->GetSurfaceManager() : nullptr;
    // Without a graphics system or manager, the ids are dropped with no release call.
    if (!manager) return;
    manager->Release(normalSurfaceId);
    manager->Release(highlightSurfaceId);
    manager->Release(shadowSurfaceId);
}
