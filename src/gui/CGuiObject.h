#pragma once

// The base of every GUI element.
//
// An element carries a unique name, a type code, a rectangle (its position relative to
// its parent, or to the screen without one), an optional parent and children, its own
// off-screen surface holding its finished image, a style block and the flags that drive
// redrawing and input. The GUI manager (CGui) draws elements through the virtual
// operations below and owns every element: elements are created with new, add
// themselves to the manager in their constructors (CGuiButton, CGuiLabel) and are
// deleted only by the manager (RemoveObject or its shutdown), which is why the
// destructors are not public.
//
// Drawing happens in two stages. Setters that change the look mark the element for
// redrawing (and, when the text must be rendered again, for relayout); the next Draw
// first runs DrawUpdate, which renders the element's whole image into its own surface,
// and from then on only blits that surface. The own surface is filled with magenta
// (255, 0, 255) and keyed on it: whatever an element leaves magenta is not drawn.
//
// Colours are packed values r | g << 8 | b << 16 (yPackedColor).
//
// Main thread only.

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "core/yList.h"
#include "core/yString.h"
#include "gfx/yColor.h"
#include "gfx/yRect.h"

class CGui;
struct CGuiTextLine;
class yFontSystem;
class ySurface;

// Element type codes (the type field).
enum : int32_t {
    GUIOT_OBJECT = 0,
    GUIOT_BUTTON = 1,
    GUIOT_LABEL = 2,
    GUIOT_LINEEDIT = 3,
    GUIOT_SLIDER = 4,
    GUIOT_DIALOG = 5,
    GUIOT_INFODIALOG = 6,
    GUIOT_CHECKBOX = 7,
    GUIOT_CHECKGROUP = 8,
    GUIOT_MENUBASE = 9,
    GUIOT_COUNT = 10,
};

// The names of the type codes, indexed by code: "GUIOT_OBJECT" .. "GUIOT_MENUBASE".
extern const char* const kGuiObjectTypeNames[GUIOT_COUNT];
// The name of a type code, or null for a code outside the table.
const char* GuiObjectTypeName(int32_t type);

// Alignment values of the style block.
enum : int32_t {
    GUI_ALIGN_LEFT = 0,          // lines start at the left edge
    GUI_ALIGN_RIGHT = 1,         // lines end at the right edge
    GUI_ALIGN_CENTER = 2,        // centred horizontally
    GUI_ALIGN_CENTER_BOTH = 3,   // centred horizontally, the block of lines vertically
    GUI_ALIGN_JUSTIFIED = 5,     // words spread over the element's width (labels)
};

// The style block: how an element draws itself. A plain record copied by value; new
// elements start from a copy of the GUI manager's default block.
struct CGuiStyle {
    int32_t fontId = 0;                        // font of the font system; -1 = none
    int32_t fontSize = 16;                     // point size
    int32_t fontStyle = 0;                     // SDL_ttf style bits (1 = bold)
    yRGB textColor = {200, 200, 200};          // text in the normal state
    yRGB highlightTextColor = {255, 255, 255}; // text while the element has the focus
    yRGB textBackgroundColor = {0, 0, 0};      // background given to the font system
    int32_t alignment = GUI_ALIGN_CENTER_BOTH; // GUI_ALIGN_*
    bool shadowOn = false;                     // draw a shadow copy of the text
    yRGB shadowColor = {0, 0, 0};              // colour of the shadow copy
    int32_t shadowOffset = 0;                  // shadow offset right and down, used as 16-bit unsigned
    bool backgroundOn = false;                 // fill the element with backgroundColor
    yRGB backgroundColor = {0, 0, 0};          // fill colour while backgroundOn
    bool borderOn = false;                     // one-pixel outline around the element
    yRGB borderColor = {150, 150, 150};        // outline colour while borderOn
};

// Packed form of an rgb record.
inline yPackedColor GuiPack(const yRGB& c) { return yPackColor(c.r, c.g, c.b); }
// Rgb record of a packed colour.
yRGB GuiUnpack(yPackedColor c);
// Whether list holds element. Walks the list with its own cursor: only where no element
// code runs during the walk.
bool GuiListHolds(yList& list, const void* element);

class CGuiObject {
public:
    // Construction order: empty children, rect (0, 0, 0, 0), style from the manager's
    // default block (the built-in defaults while there is no manager) with style copied
    // over it when given, type GUIOT_OBJECT, visible, focusable and enabled, redraw set,
    // parent stored, name copied (null stays null), no surface, not focused; with
    // registerInput the element registers with the input handler (logged when there is
    // none). The element is not added to the manager here: derived constructors do that.
    CGuiObject(CGuiObject* parent, const char* name, const CGuiStyle* style, bool registerInput);

    CGuiObject(const CGuiObject&) = delete;
    CGuiObject& operator=(const CGuiObject&) = delete;

    // Virtual operations, in slot order (the destructor, which comes first, is below).

    // OnEnable(on), stores the flag; disabling a focused element clears its focused flag
    // and calls OnFocus(false) (the manager's focus reference stays). Sets redraw. An
    // element that OnEnable or OnFocus removes is deleted when this call returns.
    virtual void SetEnabled(bool on);
    // Stores the flag; invisible elements are not drawn (they still take input).
    virtual void SetVisible(bool on);
    // Rect size w x h. With makeSurface the own surface is replaced by a new one of that
    // size, filled with magenta and keyed on it (no surface for a size of 0 or less).
    // Sets redraw; true.
    virtual bool SetSize(int16_t w, int16_t h, bool makeSurface);
    // Base: nothing. Buttons and labels store the text.
    virtual void SetText(const yString& text);
    // Base: draws the children, in order.
    virtual void Draw(ySurface* target);
    // Width of the own surface when it exists; else of the parent's surface when that
    // exists; else rect w.
    virtual int32_t GetWidth();
    // The same for the height.
    virtual int32_t GetHeight();
    // Called by SetEnabled. Base: nothing.
    virtual void OnEnable(bool on);
    // Called by the manager's SetFocus. Base: nothing.
    virtual void OnFocus(bool on);
    // Called by the input handler when the left button is released over the focused
    // element. Base: nothing.
    virtual void Activate();
    // A key event for the element; true when consumed. Base: false.
    virtual bool HandleKey(const SDL_Event* event);

    // Non-virtual operations.

    void SetPosition(int32_t x, int32_t y) { m_rect.x = x; m_rect.y = y; }
    const yRect& GetRect() const { return m_rect; }
    // Position plus the positions of all ancestors, summed exactly and kept within the
    // int32 range; w = GetWidth(), h = GetHeight().
    yRect GetScreenRect();
    void Invalidate() { m_redraw = true; }
    // Appends child; false (logged) for null or a name another child already has.
    bool AddChild(CGuiObject* child);
    // Unlinks child; false while this element is being destroyed, for null (logged) and
    // for an element that is no child.
    bool RemoveChild(CGuiObject* child);

    // Setters of the style: a changed value sets relayout and redraw.
    void SetTextColor(yPackedColor color);
    void SetHighlightTextColor(yPackedColor color);
    void SetFontSize(int32_t size);
    void SetFontStyle(int32_t style);
    // Always: shadow on with offset and colour; sets relayout and redraw.
    void SetShadow(int32_t offset, yPackedColor color);
    // A changed flag or colour sets redraw.
    void SetBackground(bool on, yPackedColor color);
    // Stores flag and colour only: the border shows from the next redraw.
    void SetBorder(bool on, yPackedColor color);

    // Read access.
    const char* GetName() const { return m_name.get(); }
    // The name for log lines: "(null)" when the element has none.
    const char* LogName() const;
    int32_t GetType() const { return m_type; }
    CGuiObject* GetParent() const { return m_parent; }
    const yList& GetChildren() const { return m_children; }
    int32_t GetSurfaceId() const { return m_surfaceId; }
    // The own surface, or null.
    ySurface* GetSurface() const;
    const CGuiStyle& GetStyle() const { return m_style; }
    bool IsEnabled() const { return m_enabled; }
    bool IsVisible() const { return m_visible; }
    bool IsFocusable() const { return m_focusable; }
    bool IsFocused() const { return m_focused; }
    bool IsRegistered() const { return m_registered; }
    bool NeedsRedraw() const { return m_redraw; }
    bool NeedsRelayout() const { return m_relayout; }

protected:
    // Frees the name and the own surface, leaves the input handler and the parent, and
    // has the manager remove every child. Only the manager deletes elements.
    virtual ~CGuiObject();

    // The process-wide graphics system's surface of id, or null.
    static ySurface* SurfaceOf(int32_t id);
    // The process-wide graphics system's font system, or null.
    static yFontSystem* Fonts();
    // A size as SetSize takes it: v kept within 0 .. 32767.
    static int16_t ClampSize(int64_t v);
    // Releases a surface id through the surface manager; id becomes -1.
    static void ReleaseSurface(int32_t& id);
    // Blits the part of source that fits at (x, y) into the own surface.
    void BlitIntoOwn(ySurface* source, int32_t x, int32_t y);
    // Blits the own surface onto target at the rect's position (plus the parent's when
    // the target is the screen surface and there is a parent). Nothing is drawn on the
    // screen at a position beyond its 16-bit range.
    void BlitOwnOnto(ySurface* target);
    // Draws the border into the own surface when it is on.
    void DrawBorder();

    // Laid-out text lines (CGuiTextLine), for the elements that show them: buttons and
    // labels. The layout of text into lines is each element's own; rendering the lines,
    // sizing the own surface to them and composing them into it are shared.

    // How ComposeLines places and picks the lines of one kind of element.
    struct LineRules {
        bool ownAlignment = false;       // each line's alignment (labels), else the style's
        bool rightClearsShadow = false;  // a right-aligned line moves left by the shadow
                                         // offset where it can, leaving the shadow room
        bool highlight = false;          // the highlight renderings, else the normal ones
        bool stopAtBlank = false;        // a line without a normal rendering ends the
                                         // composing; else it is left out, still counted
    };

    // The width text is laid out within: GetWidth(), or 1000 while that is 0.
    int32_t LayoutWidth();
    // The font system with the style's font, point size and style bits selected, or null.
    yFontSystem* StyleFonts();
    // Renders line's text (given by the caller): in color over background, justified over
    // the rect's width when justified (the line is then that wide); then, when highlight
    // is given, in that colour; then, when the style's shadow is on, in the shadow colour.
    // The line's width and height are those of the first rendering. Appends the line to
    // lines, or deletes it when that fails.
    void AddRenderedLine(yList& lines, CGuiTextLine* line, const yRGB& color, const yRGB& background,
                         const yRGB* highlight, bool justified);
    // Deletes every line of lines (releasing their surfaces) and empties the list.
    static void DeleteLines(yList& lines);
    // Without an own surface and with lines: makes the own surface as wide as the widest
    // line and as high as all lines, each counted as high as the first, plus margin both
    // ways.
    void SizeToLines(yList& lines, int32_t margin);
    // Fills the own surface (which must exist) with the background colour when the
    // background is on, else with magenta.
    void FillOwn();
    // Blits the lines into the own surface, one under the other: each at the x of its
    // alignment (centred, left, right; any other alignment keeps the previous line's x),
    // at index * height plus the top (the block of lines centred vertically for
    // GUI_ALIGN_CENTER_BOTH in a surface taller than it), a line without text keeping the
    // previous y; its shadow first, offset right and down, when the style's shadow is on.
    // False when a line without a rendering stopped it (rules.stopAtBlank).
    bool ComposeLines(yList& lines, const LineRules& rules);

    std::unique_ptr<char[]> m_name;  // own copy of the name, null when none
    int32_t m_type = GUIOT_OBJECT;   // GUIOT_* code
    CGuiObject* m_parent = nullptr;  // parent or null; not owned
    yList m_children;                // CGuiObject pointers; owned by the manager
    int32_t m_surfaceId = -1;        // own surface in the surface manager, -1 until made
    yRect m_rect;                    // x, y from SetPosition; w, h from SetSize
    bool m_redraw = true;            // DrawUpdate must run before the next blit
    bool m_relayout = false;         // the text must be laid out and rendered again
    bool m_enabled = true;           // disabled elements get no input
    bool m_visible = true;           // invisible elements are not drawn
    bool m_focusable = true;         // only focusable elements get keys and navigation
    bool m_focused = false;          // set and cleared by the manager's SetFocus
    bool m_registered = false;       // registered with the input handler
    bool m_destroying = false;       // the destructor is running
    CGuiStyle m_style;               // the style block

private:
    friend class CGui;

    // Leaves the input handler and the parent, and hands every child to the manager's
    // RemoveObject (the children lose their parent first). Runs when the manager takes
    // the element out and again, doing nothing more, in the destructor.
    void Detach();
};
