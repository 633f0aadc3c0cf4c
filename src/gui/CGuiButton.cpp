#include "gui/CGuiButton.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gui/CGui.h"
#include "gui/CGuiTextLine.h"
#include "gui/CGuiTextReach.h"
#include "text/yFontSystem.h"

namespace {

// The layout width while a button has no size.
constexpr int32_t kDefaultLayoutWidth = 1000;

}  // namespace

CGuiButton::CGuiButton(CGuiObject* parent, const char* name, const CGuiStyle* style)
    : CGuiObject(parent, name, style, true) {
    m_type = GUIOT_BUTTON;
    CGui* gui = CGui::Instance();
    if (!gui || !gui->AddObject(this)) yLog("CGuiButton(): GUI->AddObject '%s' failed!", LogName());
}

CGuiButton::~CGuiButton() {
    DeleteLines();
    ReleaseSurface(m_surfaceId);
}

void CGuiButton::DeleteLines() {
    for (void* e = m_lines.First(); e; e = m_lines.Next()) delete static_cast<CGuiTextLine*>(e);
    m_lines.Clear();
}

void CGuiButton::SetText(const yString& text) {
    m_text.Assign(text);
    m_relayout = m_redraw = true;
}

void CGuiButton::AddLine(const yString& text) {
    yFontSystem* fonts = Fonts();
    CGuiTextLine* line = new CGuiTextLine;
    line->text.Assign(text);
    fonts->SetColor(GuiPack(m_style.textColor));
    fonts->SetBackgroundColor(GuiPack(m_style.textBackgroundColor));
    line->normalSurfaceId = fonts->RenderText(&line->text);
    if (ySurface* s = SurfaceOf(line->normalSurfaceId)) {
        line->width = s->width;
        line->height = s->height;
    }
    fonts->SetColor(GuiPack(m_style.highlightTextColor));
    line->highlightSurfaceId = fonts->RenderText(&line->text);
    if (m_style.shadowOn) {
        fonts->SetColor(GuiPack(m_style.shadowColor));
        line->shadowSurfaceId = fonts->RenderText(&line->text);
    }
    if (!m_lines.Append(line)) delete line;
}

void CGuiButton::LayoutText() {
    if (m_style.fontId == -1) {
        yLog("CGuiButton::SetText(%s) gui-element: %s no font id set!", m_text.CStr() ? m_text.CStr() : "",
             LogName());
        return;
    }
    m_relayout = false;
    int32_t available = GetWidth();
    if (available == 0) available = kDefaultLayoutWidth;
    DeleteLines();
    yFontSystem* fonts = Fonts();
    if (!fonts) return;
    fonts->SelectFont(m_style.fontId);
    fonts->SetCurrentSize(m_style.fontSize);
    fonts->SetStyle(m_style.fontStyle);

    const uint32_t n = m_text.Length();
    const char* bytes = m_text.CStr();
    // Spaces before the first character of the first line are skipped.
    uint32_t start = 0;
    while (start < n && bytes[start] == ' ') ++start;

    std::string piece;
    // Whether the count characters from start on measure at least the available width
    // (the width of the line's byte text, as "%s" formats it).
    auto full = [&](size_t count) {
        piece.assign(bytes + start, count);
        return fonts->GetTextWidthF("%s", piece.c_str()) >= available;
    };
    while (start < n) {
        // The line grows character by character until it measures at least the available
        // width or the text ends.
        const uint32_t rest = n - start;
        const uint32_t len = uint32_t(std::min<size_t>(rest, GuiTextReach(rest, 1, true, full)));
        uint32_t last = start + len - 1;  // the line's last character
        uint32_t next = last + 1;         // where the next line begins
        // A line that ends inside a word breaks after the last space that follows its
        // first character, the space staying at its end; without one the word is cut.
        if (next < n && bytes[next] != ' ') {
            for (uint32_t k = last; k > start; --k) {
                if (bytes[k] == ' ') {
                    last = k;
                    next = k + 1;
                    break;
                }
            }
        }
        // One space at the start of a line is dropped.
        const uint32_t from = bytes[start] == ' ' ? start + 1 : start;
        yString line;
        if (last >= from) line.AssignSub(m_text, from, last - from + 1);
        AddLine(line);
        start = next;
    }
}

void CGuiButton::DrawUpdate() {
    if (m_relayout) LayoutText();
    m_redraw = false;

    const uint32_t count = m_lines.Count();
    const CGuiTextLine* first = count ? static_cast<const CGuiTextLine*>(m_lines.GetAtIndex(0)) : nullptr;
    if (!GetSurface() && first) {
        int32_t widest = 0;
        for (void* e = m_lines.First(); e; e = m_lines.Next())
            widest = std::max(widest, static_cast<const CGuiTextLine*>(e)->width);
        SetSize(ClampSize(widest), ClampSize(int64_t(count) * first->height), true);
    }
    ySurface* own = GetSurface();
    if (!own) {
        yLog("CGuiButton:DrawUpdate() (object: %s) no surface handle !", LogName());
        return;
    }

    const yRGB fill = m_style.backgroundOn ? m_style.backgroundColor : GuiUnpack(yCOLOR_KEY_MAGENTA);
    own->Fill(fill.Bytes());

    if (m_style.fontId != -1 && m_style.fontSize > 0 && first) {
        const int64_t block = int64_t(count) * first->height;
        int32_t top = 0;
        if (m_style.alignment == GUI_ALIGN_CENTER_BOTH && GetHeight() > block) top = int32_t((GetHeight() - block) / 2);
        const int32_t offset = uint16_t(m_style.shadowOffset);
        int32_t x = 0;
        int32_t y = 0;
        uint32_t index = 0;
        for (void* e = m_lines.First(); e; e = m_lines.Next(), ++index) {
            const CGuiTextLine* line = static_cast<const CGuiTextLine*>(e);
            ySurface* normal = SurfaceOf(line->normalSurfaceId);
            if (!normal) {
                yLog("CGuiButton: %s no label of current line!", LogName());
                break;
            }
            switch (m_style.alignment) {
                case GUI_ALIGN_CENTER:
                case GUI_ALIGN_CENTER_BOTH: x = (GetWidth() - normal->width) / 2; break;
                case GUI_ALIGN_LEFT: x = 0; break;
                case GUI_ALIGN_RIGHT: x = GetWidth() - normal->width; break;
                default: break;  // the previous line's x
            }
            if (line->text.Length() > 0) y = int32_t(std::min<int64_t>(int64_t(index) * line->height + top, INT32_MAX));
            if (m_style.shadowOn)
                if (ySurface* shadow = SurfaceOf(line->shadowSurfaceId)) BlitIntoOwn(shadow, x + offset, y + offset);
            BlitIntoOwn(m_focused ? SurfaceOf(line->highlightSurfaceId) : normal, x, y);
        }
    }
    DrawBorder();
}

void CGuiButton::Draw(ySurface* target) {
    if (!m_visible) return;
    if (!target) {
        yLog("CGuiButton::Draw() no vaild surface handle !");
        return;
    }
    if (m_redraw) DrawUpdate();
    if (!GetSurface()) {
        yLog("CGuiButton::Draw() (object:\"%s\") no surface handle! (text or background required!)", LogName());
        return;
    }
    BlitOwnOnto(target);
}

void CGuiButton::OnFocus(bool) {
    if (m_visible) m_redraw = true;
}

void CGuiButton::Activate() { Click(); }

bool CGuiButton::HandleKey(const SDL_Event* event) {
    if (!event || event->type != SDL_KEYDOWN) return false;
    const SDLKey key = event->key.keysym.sym;
    if (key != SDLK_RETURN && key != SDLK_SPACE && key != SDLK_KP_ENTER) return false;
    if (!m_focused) return false;
    Click();
    return true;
}

int CGuiButton::Click() {
    const CGuiCallback callback = m_callback;
    if (!callback) return 0;
    // The callback may remove this button: it stays alive until the dispatch ends, and
    // nothing of it is used after the call.
    CGuiDispatch dispatch(CGui::Instance());
    return callback();
}
