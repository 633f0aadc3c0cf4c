/*
 * Holds what the GUI elements have in common: style and position, the links between parent and
 * children, input registration, and the helpers that turn text into a surface. Setters change the
 * style and raise m_relayout or m_redraw; a derived element acts on these flags at its next draw.
 * It then calls StyleFonts, AddRenderedLine for each line, SizeToLines, FillOwn, ComposeLines and
 * DrawBorder in that order, since each step uses what the one before left behind, and BlitOwnOnto
 * puts the result on the target. Surfaces are held as surface manager ids, with -1 for none.
 */
#include "gui/CGuiObject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "gui/CGui.h"
#include "gui/CGuiInputHandler.h"
#include "gui/CGuiTextLine.h"
#include "text/yFontSystem.h"

// Indexed by the type value, so the order of the names must follow the GUIOT_ constants.
const char* const kGuiObjectTypeNames[GUIOT_COUNT] = {
    "GUIOT_OBJECT",   "GUIOT_BUTTON",   "GUIOT_LABEL",      "GUIOT_LINEEDIT", "GUIOT_SLIDER",
    "GUIOT_DIALOG",   "GUIOT_INFODIALOG", "GUIOT_CHECKBOX", "GUIOT_CHECKGROUP", "GUIOT_MENUBASE",
};

// Null for a type outside the table, negative ones included.
const char* GuiObjectTypeName(int32_t type) {
    return type >= 0 && type < GUIOT_COUNT ? kGuiObjectTypeNames[type] : nullptr;
}

// Red sits in the lowest byte and the top byte is ignored: 0x00FF8040 gives r 0x40, g 0x80, b
// 0xFF.
yRGB GuiUnpack(yPackedColor c) {
    yRGB rgb;
    rgb.r = uint8_t(c & 0xFF);
    rgb.g = uint8_t((c >> 8) & 0xFF);
    rgb.b = uint8_t((c >> 16) & 0xFF);
    return rgb;
}

namespace {

bool SameColor(const yRGB& a, const yRGB& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A position summed in 64 bits, kept within the int32 range.
int32_t Clamp32(int64_t v) { return int32_t(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX)); }

// The layout width while an element has no size.
constexpr int32_t kDefaultLayoutWidth = 1000;

}  // namespace

// Compares addresses only, so element is not dereferenced. The walk moves the list's own cursor,
// so a call from inside another First/Next walk of the same list would disturb that walk.
bool GuiListHolds(yList& list, const void* element) {
    for (void* e = list.First(); e; e = list.Next())
        if (e == element) return true;
    return false;
}

CGuiObject::CGuiObject(CGuiObject* parent, const char* name, const CGuiStyle* style, bool registerInput) {
    // The manager's default style goes in first, so an element built without a style of its own
    // still has one; a given style then replaces it whole.
    if (CGui* gui = CGui::Instance()) m_style = gui->GetDefaultStyle();
    if (style) m_style = *style;
    // Only the link upwards is set here; the parent's child list is filled by AddChild.
    m_parent = parent;
    if (name) {
        const size_t n = std::strlen(name);
        m_name.reset(new char[n + 1]);
        std::memcpy(m_name.get(), name, n + 1);
    }
    m_registered = registerInput;
    if (m_registered) {
        if (CGuiInputHandler* input = CGuiInputHandler::Instance())
            input->AddInputObject(this);
        else
            yLog("CGuiObject::AddToInputHandler() no InputHandler found !");
    }
}

CGuiObject::~CGuiObject() {
    // Set before anything is torn down: from here on RemoveChild returns at once and leaves the
    // child list alone.
    m_destroying = true;
    Detach();
    ReleaseSurface(m_surfaceId);
    m_name.reset();
}

// Can run more than once: each step clears the flag, pointer or list it worked from, so the
// destructor's call finds nothing left to do after an earlier one.
void CGuiObject::Detach() {
    if (m_registered) {
        if (CGuiInputHandler* input = CGuiInputHandler::Instance())
            input->RemoveInputObject(this);
        else
            yLog("CGuiObject::RemoveFromInputHandler() no InputHandler found !");
        m_registered = false;
    }
    if (m_parent) {
        m_parent->RemoveChild(this);
        m_parent = nullptr;
    }
    // Children live within their parent: each loses its parent (so that nothing reaches
    // this element through it any more) and goes through the manager.
    if (m_children.Count() == 0) return;
    // Copied, and the list emptied, before the first child is removed, so the loop does not depend
    // on the list or its cursor while RemoveObject runs.
    std::vector<CGuiObject*> children;
    for (void* e = m_children.First(); e; e = m_children.Next()) children.push_back(static_cast<CGuiObject*>(e));
    m_children.Clear();
    CGui* gui = CGui::Instance();
    for (CGuiObject* child : children) {
        child->m_parent = nullptr;
        if (gui) gui->RemoveObject(child);
    }
}

// ---- virtual operations ------------------------------------------------------------

void CGuiObject::SetEnabled(bool on) {
    // OnEnable and OnFocus may remove this element: it stays alive until this call is
    // done. The flag is cleared before OnFocus runs, as the manager's SetFocus does.
    CGuiDispatch dispatch(CGui::Instance());
    // Runs before m_enabled changes, so an override still finds the old state there and gets the
    // new one as its argument.
    OnEnable(on);
    m_enabled = on;
    if (!on && m_focused) {
        m_focused = false;
        OnFocus(false);
    }
    m_redraw = true;
}

void CGuiObject::SetVisible(bool on) { m_visible = on; }

// Without makeSurface only the rect changes and an existing surface keeps its size, which GetWidth
// and GetHeight go on reporting. With it the old surface and its contents go first, and a width or
// height of 0 or less leaves the element with none. The result is true in either case.
bool CGuiObject::SetSize(int16_t w, int16_t h, bool makeSurface) {
    m_rect.w = w;
    m_rect.h = h;
    if (makeSurface) {
        ReleaseSurface(m_surfaceId);
        yGfx* gfx = yGfx::Instance();
        ySurfaceManager* manager = gfx ? gfx->GetSurfaceManager() : nullptr;
        ySurface* s = manager && w > 0 && h > 0 ? gfx->CreateSurface() : nullptr;
        if (s && s->Init(uint16_t(w), uint16_t(h), 0)) {
            const yRGB magenta = GuiUnpack(yCOLOR_KEY_MAGENTA);
            // Fill and colour key are the same magenta, so whatever is not painted over later
            // stays see-through when the surface is blitted.
            s->Fill(magenta.Bytes());
            s->SetColorKey(yCOLOR_KEY_MAGENTA);
            m_surfaceId = manager->Add(s);
        } else {
            // s is null here when there was no manager or no positive size, which delete accepts;
            // otherwise Init failed and the surface was not yet handed to the manager.
            delete s;
        }
    }
    m_redraw = true;
    return true;
}

void CGuiObject::SetText(const yString&) {}

void CGuiObject::Draw(ySurface* target) {
    if (m_children.Count() == 0) return;
    // Collected first: a child's Draw may walk this list itself.
    std::vector<CGuiObject*> children;
    for (void* e = m_children.First(); e; e = m_children.Next()) children.push_back(static_cast<CGuiObject*>(e));
    for (CGuiObject* child : children) child->Draw(target);
}

// The own surface counts first, then the parent's, then the rect. An element with a rect 100 wide
// and no surface, inside a parent whose surface is 640 wide, therefore reports 640, and hit tests
// and text layout use that value.
int32_t CGuiObject::GetWidth() {
    if (ySurface* own = GetSurface()) return own->width;
    if (m_parent)
        if (ySurface* parent = m_parent->GetSurface()) return parent->width;
    return m_rect.w;
}

int32_t CGuiObject::GetHeight() {
    if (ySurface* own = GetSurface()) return own->height;
    if (m_parent)
        if (ySurface* parent = m_parent->GetSurface()) return parent->height;
    return m_rect.h;
}

void CGuiObject::OnEnable(bool) {}

void CGuiObject::OnFocus(bool) {}

void CGuiObject::Activate() {}

bool CGuiObject::HandleKey(const SDL_Event*) { return false; }

// ---- non-virtual operations --------------------------------------------------------

yRect CGuiObject::GetScreenRect() {
    int64_t x = m_rect.x;
    int64_t y = m_rect.y;
    for (const CGuiObject* a = m_parent; a; a = a->m_parent) {
        x += a->m_rect.x;
        y += a->m_rect.y;
    }
    return yRect(Clamp32(x), Clamp32(y), GetWidth(), GetHeight());
}

// Duplicates are found by name, so a child without a name is not checked. The child's m_parent is
// not set here.
bool CGuiObject::AddChild(CGuiObject* child) {
    if (!child) {
        yLog("CGuiObject::AddChild() no child handle!");
        return false;
    }
    if (child->m_name) {
        for (void* e = m_children.First(); e; e = m_children.Next()) {
            const CGuiObject* other = static_cast<const CGuiObject*>(e);
            if (other->m_name && std::strcmp(other->m_name.get(), child->m_name.get()) == 0) {
                yLog("CGuiObject::AddChild() child %s already in list", child->m_name.get());
                return false;
            }
        }
    }
    return m_children.Append(child) != nullptr;
}

// Unlinks without deleting. A child that is not in the list gives false without a log entry.
bool CGuiObject::RemoveChild(CGuiObject* child) {
    if (m_destroying) return false;
    if (!child) {
        yLog("CGuiObject::RemoveChild() no child handle!");
        return false;
    }
    if (!GuiListHolds(m_children, child)) return false;
    m_children.RemoveElement(child);
    return true;
}

// The colour is rendered into the line surfaces, so a change needs a new layout and not just a
// redraw. Setting the same colour again costs nothing.
void CGuiObject::SetTextColor(yPackedColor color) {
    const yRGB c = GuiUnpack(color);
    if (SameColor(c, m_style.textColor)) return;
    m_style.textColor = c;
    m_relayout = m_redraw = true;
}

void CGuiObject::SetHighlightTextColor(yPackedColor color) {
    const yRGB c = GuiUnpack(color);
    if (SameColor(c, m_style.highlightTextColor)) return;
    m_style.highlightTextColor = c;
    m_relayout = m_redraw = true;
}

void CGuiObject::SetFontSize(int32_t size) {
    if (size == m_style.fontSize) return;
    m_style.fontSize = size;
    m_relayout = m_redraw = true;
}

void CGuiObject::SetFontStyle(int32_t style) {
    if (style == m_style.fontStyle) return;
    m_style.fontStyle = style;
    m_relayout = m_redraw = true;
}

// Relayout is needed because a line's shadow surface is rendered only while the shadow is on, in
// AddRenderedLine.
void CGuiObject::SetShadow(int32_t offset, yPackedColor color) {
    m_style.shadowOn = true;
    m_style.shadowColor = GuiUnpack(color);
    m_style.shadowOffset = offset;
    m_relayout = m_redraw = true;
}

// Redraw is enough: the fill is painted under the lines at composition, and the rendered lines
// stay valid.
void CGuiObject::SetBackground(bool on, yPackedColor color) {
    const yRGB c = GuiUnpack(color);
    if (on == m_style.backgroundOn && SameColor(c, m_style.backgroundColor)) return;
    m_style.backgroundOn = on;
    m_style.backgroundColor = c;
    m_redraw = true;
}

void CGuiObject::SetBorder(bool on, yPackedColor color) {
    m_style.borderOn = on;
    m_style.borderColor = GuiUnpack(color);
}

// ---- helpers for the drawing elements ----------------------------------------------

ySurface* CGuiObject::GetSurface() const { return SurfaceOf(m_surfaceId); }

const char* CGuiObject::LogName() const { return m_name ? m_name.get() : "(null)"; }

yFontSystem* CGuiObject::Fonts() {
    yGfx* gfx = yGfx::Instance();
    return gfx ? gfx->GetFontSystem() : nullptr;
}

// Keeps a size within int16_t: -5 becomes 0 and 40000 becomes 32767.
int16_t CGuiObject::ClampSize(int64_t v) {
    return int16_t(std::min<int64_t>(std::max<int64_t>(v, 0), INT16_MAX));
}

ySurface* CGuiObject::SurfaceOf(int32_t id) {
    if (id == -1) return nullptr;
    yGfx* gfx = yGfx::Instance();
    ySurfaceManager* manager = gfx ? gfx->GetSurfaceManager() : nullptr;
    return manager ? manager->Get(id) : nullptr;
}

// Resets the caller's id to -1, so a second release of the same variable does nothing.
void CGuiObject::ReleaseSurface(int32_t& id) {
    if (id == -1) return;
    yGfx* gfx = yGfx::Instance();
    ySurfaceManager* manager = gfx ? gfx->GetSurfaceManager() : nullptr;
    if (manager) manager->Release(id);
    id = -1;
}

void CGuiObject::BlitIntoOwn(ySurface* source, int32_t x, int32_t y) {
    ySurface* own = GetSurface();
    yGfx* gfx = yGfx::Instance();
    if (!own || !source || !gfx) return;
    // The source rectangle is cut to what lands inside the own surface.
    yRect src(0, 0, source->width, source->height);
    yRect place(x, y, own->width, own->height);
    src.ClipForBlit(&place);
    if (src.w <= 0 || src.h <= 0) return;
    gfx->Blit(source, &src, own, &place);
}

void CGuiObject::BlitOwnOnto(ySurface* target) {
    ySurface* own = GetSurface();
    yGfx* gfx = yGfx::Instance();
    if (!own || !target || !gfx) return;
    const bool screen = target == gfx->GetScreenSurface();
    int64_t x = m_rect.x;
    int64_t y = m_rect.y;
    // The parent's position counts only on the screen. With the parent at (100, 50) and this
    // element at (10, 5), it lands at (110, 55) on the screen and at (10, 5) on another surface.
    if (m_parent && screen) {
        x += m_parent->m_rect.x;
        y += m_parent->m_rect.y;
    }
    // The screen takes 16-bit positions. An element placed beyond them lies wholly off
    // every screen (its size is 16-bit too): it is not drawn, rather than drawn where
    // the position would wrap.
    if (screen && (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX)) return;
    yRect place(Clamp32(x), Clamp32(y), own->width, own->height);
    gfx->Blit(own, nullptr, target, &place);
}

void CGuiObject::DrawBorder() {
    ySurface* own = GetSurface();
    if (!m_style.borderOn || !own) return;
    if (!own->Lock(YLOCK_WRITE)) return;
    own->DrawRect(yRect(0, 0, own->width, own->height), m_style.borderColor.Bytes());
    own->Unlock();
}

// ---- text lines --------------------------------------------------------------------

int32_t CGuiObject::LayoutWidth() {
    // Once the element has a surface, that surface's width is the limit: if the first text was
    // laid out at 1000 and gave a surface 180 wide, later texts wrap at 180.
    const int32_t width = GetWidth();
    return width == 0 ? kDefaultLayoutWidth : width;
}

// The font system is shared, so font, size and style are set again before each layout. On null the
// caller must stop, because AddRenderedLine uses the font system without checking it.
yFontSystem* CGuiObject::StyleFonts() {
    yFontSystem* fonts = Fonts();
    if (!fonts) return nullptr;
    fonts->SelectFont(m_style.fontId);
    fonts->SetCurrentSize(m_style.fontSize);
    fonts->SetStyle(m_style.fontStyle);
    return fonts;
}

// Takes over line: it ends up in lines or, if the append fails, is deleted. Each rendering uses
// the colour set last, so every SetColor must come before its render call. Without a highlight
// colour no highlight surface is made.
void CGuiObject::AddRenderedLine(yList& lines, CGuiTextLine* line, const yRGB& color, const yRGB& background,
                                 const yRGB* highlight, bool justified) {
    yFontSystem* fonts = Fonts();
    auto render = [&]() {
        return justified ? fonts->RenderTextJustified(m_rect.w, &line->text) : fonts->RenderText(&line->text);
    };
    fonts->SetColor(GuiPack(color));
    fonts->SetBackgroundColor(GuiPack(background));
    line->normalSurfaceId = render();
    if (ySurface* s = SurfaceOf(line->normalSurfaceId)) {
        // A justified line counts as wide as the rect it was spread over, whatever the width of
        // its surface.
        line->width = justified ? m_rect.w : s->width;
        line->height = s->height;
    } else if (justified) {
        line->width = m_rect.w;
    }
    if (highlight) {
        fonts->SetColor(GuiPack(*highlight));
        line->highlightSurfaceId = render();
    }
    if (m_style.shadowOn) {
        fonts->SetColor(GuiPack(m_style.shadowColor));
        line->shadowSurfaceId = render();
    }
    if (!lines.Append(line)) delete line;
}

void CGuiObject::DeleteLines(yList& lines) {
    // Deleting during the walk works because the list holds bare pointers and Next does not read
    // the line just deleted.
    for (void* e = lines.First(); e; e = lines.Next()) delete static_cast<CGuiTextLine*>(e);
    lines.Clear();
}

void CGuiObject::SizeToLines(yList& lines, int32_t margin) {
    // The size is fixed by the first text that has lines; later texts must fit the surface made
    // then.
    if (GetSurface() || lines.Count() == 0) return;
    const CGuiTextLine* first = static_cast<const CGuiTextLine*>(lines.GetAtIndex(0));
    int32_t widest = 0;
    for (void* e = lines.First(); e; e = lines.Next())
        widest = std::max(widest, static_cast<const CGuiTextLine*>(e)->width);
    SetSize(ClampSize(int64_t(widest) + margin), ClampSize(int64_t(lines.Count()) * first->height + margin), true);
}

// Needs an existing surface, so callers check GetSurface first. With the background off, the fill
// is the colour key and only text and border show.
void CGuiObject::FillOwn() {
    const yRGB fill = m_style.backgroundOn ? m_style.backgroundColor : GuiUnpack(yCOLOR_KEY_MAGENTA);
    GetSurface()->Fill(fill.Bytes());
}

bool CGuiObject::ComposeLines(yList& lines, const LineRules& rules) {
    const uint32_t count = lines.Count();
    if (count == 0) return true;
    const CGuiTextLine* first = static_cast<const CGuiTextLine*>(lines.GetAtIndex(0));
    const int64_t block = int64_t(count) * first->height;
    int32_t top = 0;
    // Centres the block vertically when there is room: three lines of 20 in a height of 100 start
    // at 20. A block that is too tall starts at 0.
    if (m_style.alignment == GUI_ALIGN_CENTER_BOTH && GetHeight() > block) top = int32_t((GetHeight() - block) / 2);
    const int32_t offset = uint16_t(m_style.shadowOffset);
    int32_t x = 0;
    int32_t y = 0;
    uint32_t index = 0;
    for (void* e = lines.First(); e; e = lines.Next(), ++index) {
        const CGuiTextLine* line = static_cast<const CGuiTextLine*>(e);
        ySurface* normal = SurfaceOf(line->normalSurfaceId);
        // A skipped line still advances index, so its row stays empty and the lines below keep
        // their places. With stopAtBlank, false tells the caller that the remaining lines were not
        // composed.
        if (!normal) {
            if (rules.stopAtBlank) return false;
            continue;
        }
        switch (rules.ownAlignment ? line->alignment : m_style.alignment) {
            case GUI_ALIGN_CENTER:
            // A line wider than the element gets a negative x, and BlitIntoOwn cuts off what falls
            // outside.
            case GUI_ALIGN_CENTER_BOTH: x = (GetWidth() - normal->width) / 2; break;
            case GUI_ALIGN_LEFT: x = 0; break;
            case GUI_ALIGN_RIGHT: {
                x = GetWidth() - normal->width;
                // Moves the text left so that its shadow ends at the edge: 200 wide, text 180 and
                // offset 2 give x 18, with the shadow from 20 to 200. If x is smaller than the
                // offset, the text stays at the edge.
                if (rules.rightClearsShadow && m_style.shadowOn && x >= offset) x -= offset;
                break;
            }
            default: break;  // the previous line's x (justified lines among them)
        }
        // Index 2 at height 20 with top 20 gives y 60. A line with empty text keeps the y of the
        // line before.
        if (line->text.Length() > 0) y = int32_t(std::min<int64_t>(int64_t(index) * line->height + top, INT32_MAX));
        // The shadow goes down first so that the text covers it.
        if (m_style.shadowOn)
            if (ySurface* shadow = SurfaceOf(line->shadowSurfaceId)) BlitIntoOwn(shadow, x + offset, y + offset);
        // Placement comes from the normal rendering even when the highlight is shown, so the text
        // does not shift with the focus. A missing highlight surface is null, which BlitIntoOwn
        // ignores.
        BlitIntoOwn(rules.highlight ? SurfaceOf(line->highlightSurfaceId) : normal, x, y);
    }
    return true;
}
