#include "gui/CGuiButton.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/yLog.h"
#include "gui/CGui.h"
#include "gui/CGuiTextLine.h"
#include "gui/CGuiTextReach.h"
#include "text/yFontSystem.h"

CGuiButton::CGuiButton(CGuiObject* parent, const char* name, const CGuiStyle* style)
    : CGuiObject(parent, name, style, true) {
    m_type = GUIOT_BUTTON;
    CGui* gui = CGui::Instance();
    if (!gui || !gui->AddObject(this)) yLog("CGuiButton(): GUI->AddObject '%s' failed!", LogName());
}

CGuiButton::~CGuiButton() {
    DeleteLines(m_lines);
    ReleaseSurface(m_surfaceId);
}

void CGuiButton::SetText(const yString& text) {
    m_text.Assign(text);
    m_relayout = m_redraw = true;
}

void CGuiButton::AddLine(const yString& text) {
    CGuiTextLine* line = new CGuiTextLine;
    line->text.Assign(text);
    AddRenderedLine(m_lines, line, m_style.textColor, m_style.textBackgroundColor, &m_style.highlightTextColor,
                    false);
}

void CGuiButton::LayoutText() {
    if (m_style.fontId == -1) {
        yLog("CGuiButton::SetText(%s) gui-element: %s no font id set!", m_text.CStr() ? m_text.CStr() : "",
             LogName());
        return;
    }
    m_relayout = false;
    const int32_t available = LayoutWidth();
    DeleteLines(m_lines);
    yFontSystem* fonts = StyleFonts();
    if (!fonts) return;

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

    SizeToLines(m_lines, 0);
    if (!GetSurface()) {
        yLog("CGuiButton:DrawUpdate() (object: %s) no surface handle !", LogName());
        return;
    }
    FillOwn();
    // The focused button shows its highlight rendering; the first line that rendered
    // nothing ends the text.
    LineRules rules;
    rules.highlight = m_focused;
    rules.stopAtBlank = true;
    if (m_style.fontId != -1 && m_style.fontSize > 0 && !ComposeLines(m_lines, rules))
        yLog("CGuiButton: %s no label of current line!", LogName());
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

void CGuiButton::SetCallback(CGuiCallback callback) {
    m_callback = callback;
    m_contextCallback = nullptr;
    m_context = nullptr;
}

void CGuiButton::SetCallback(CGuiContextCallback callback, void* context) {
    m_callback = nullptr;
    m_contextCallback = callback;
    m_context = callback ? context : nullptr;
}

int CGuiButton::Click() {
    const CGuiCallback callback = m_callback;
    const CGuiContextCallback contextCallback = m_contextCallback;
    void* const context = m_context;
    if (!callback && !contextCallback) return 0;
    // The callback may remove this button: it stays alive until the dispatch ends, and
    // nothing of it is used after the call.
    CGuiDispatch dispatch(CGui::Instance());
    return contextCallback ? contextCallback(context) : callback();
}
