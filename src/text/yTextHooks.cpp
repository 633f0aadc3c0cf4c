/*
 * Supplies plain create and destroy functions through one constant table. Each create call reads
 * yGfx::Instance() at that moment, and the new object keeps that pointer.
 */
#include "text/yTextHooks.h"

#include "gfx/yGfx.h"
#include "text/yFontSystem_SDL.h"
#include "text/yTextCache.h"

namespace {

yFontSystem* CreateFontSystem() {
    yFontSystem* fonts = new yFontSystem_SDL(yGfx::Instance());
    fonts->SetColorRGB(255, 255, 255);
    fonts->SetBackgroundColorRGB(0, 0, 0);
    return fonts;
}

// The destructor is virtual, so deleting through the base also closes the fonts.
void DestroyFontSystem(yFontSystem* fonts) { delete fonts; }

yTextCache* CreateTextCache() { return new yTextCache(yGfx::Instance()); }

void DestroyTextCache(yTextCache* cache) { delete cache; }

const yGfxTextHooks kTextHooks = {CreateFontSystem, DestroyFontSystem, CreateTextCache, DestroyTextCache};

}  // namespace

const yGfxTextHooks* yTextHooks() { return &kTextHooks; }
