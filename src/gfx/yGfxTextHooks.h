#pragma once

// The graphics system creates the font system and the text output cache when its
// display is up and destroys them when it goes, but text is a layer above graphics.
// The text layer therefore hands the graphics system these four factory functions
// (yGfx::SetTextHooks); graphics never includes a text header.

class yFontSystem;
class yTextCache;

struct yGfxTextHooks {
    // A new font system for the process-wide graphics system (yGfx::Instance()), its text
    // colour white (255, 255, 255) and background black (0, 0, 0); null on failure.
    yFontSystem* (*createFontSystem)();
    // Destroys what createFontSystem returned; accepts null.
    void (*destroyFontSystem)(yFontSystem*);
    // A new text output cache for the process-wide graphics system; null on failure.
    yTextCache* (*createTextCache)();
    // Destroys what createTextCache returned; accepts null.
    void (*destroyTextCache)(yTextCache*);
};
