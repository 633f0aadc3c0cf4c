#pragma once

// The text layer's factories for the graphics system: a yFontSystem_SDL and a yTextCache
// for the process-wide graphics system (yGfx::Instance()). Hand them over with
// yGfx::SetTextHooks(yTextHooks()) before yGfx::Init.

#include "gfx/yGfxTextHooks.h"

const yGfxTextHooks* yTextHooks();
