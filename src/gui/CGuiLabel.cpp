#include "gui/CGuiLabel.h"

#include <algorithm>
#include <cstring>

#include "core/yLog.h"
#include "gui/CGui.h"
#include "gui/CGuiTextLine.h"
#include "gui/CGuiTextReach.h"
#include "text/yFontSystem.h"

namespace {

// Whether text (count characters) begins with the byte text tag.
bool BeginsWith(const char16_t* text, size_t count, const char* tag) {
    const size_t n = std::strlen(tag);
    if (count < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] != char16_t(static_cast<unsigned char>(tag[i]))) return false;
    return true;
}

// A yString holding the count characters of text.
yString ToString(const char16_t* text, size_t count) {
    const std::u16string copy(text, count);
    yString s;
    s = copy.c_str();
    return s;
}

void TrimLeft(std::u16string& s) { s.erase(0, std::min(s.size(), s.find_first_not_of(u' '))); }

void TrimRight(std::u16string& s) {
    const size_t last = s.find_last_not_of(u' ');
    s.erase(last == std::u16string::npos ? 0 : last + 1);
}

}  // namespace

CGuiLabel::CGuiLabel(CGuiObject* parent, const char* name, const CGuiStyle* style)
    : CGuiObject(parent, name, style, true) {
    m_type = GUIOT_LABEL;
    m_focusable = false;
    SetEnabled(false);
    CGui* gui = CGui::Instance();
    if (!gui || !gui->AddObject(this)) yLog("CGuiLabel(): GUI->AddObject '%s' failed!", LogName());
}

CGuiLabel::~CGuiLabel() { DeleteLines(m_lines); }

void CGuiLabel::SetText(const yString& text) {
    m_text.Assign(text);
    m_relayout = m_redraw = true;
}

// ---- measuring ---------------------------------------------------------------------

int32_t CGuiLabel::Width(const char16_t* text, size_t count) {
    if (count == 0) return 0;
    const std::u16string copy(text, count);
    m_measure = copy.c_str();
    yFontSystem* fonts = Fonts();
    return fonts ? fonts->GetTextWidth(&m_measure) : 0;
}

bool CGuiLabel::WiderThan(const char16_t* text, size_t count, int32_t width) {
    // Measured from a start of 64 characters on, doubling, without halving: a text much
    // wider than width is told by a short measure.
    return GuiTextReach(count, 64, false, [&](size_t n) { return Width(text, n) > width; }) <= count;
}

// ---- layout ------------------------------------------------------------------------

uint32_t CGuiLabel::ReadTag(const char16_t* text, uint32_t count, Layout& layout) {
    struct Simple {
        const char* tag;
        int32_t alignment;  // -1: the line break
    };
    // Each entry is four characters long, which the fixed return value below relies on.
    static const Simple kSimple[] = {{"~NL~", -1},
                                     {"~AC~", GUI_ALIGN_CENTER},
                                     {"~AL~", GUI_ALIGN_LEFT},
                                     {"~AR~", GUI_ALIGN_RIGHT},
                                     {"~AO~", GUI_ALIGN_JUSTIFIED}};
    for (const Simple& s : kSimple) {
        if (!BeginsWith(text, count, s.tag)) continue;
        // The line break loop runs once even with nothing pending, so "A~NL~~NL~B" gives three
        // lines, the middle one empty.
        if (s.alignment >= 0) {
            // Alignment and colour are read when a line is emitted, not when its characters are
            // gathered, so a tag in mid-line also applies to the words pending before it.
            layout.alignment = s.alignment;
        } else {
            // The line ends here, and so does every line still pending (one at least).
            do EmitLine(layout);
            while (!layout.pending.empty());
        }
        return 4;
    }
    if (count >= 13 && text[1] == u'C' && text[2] == u'L' && text[12] == u'~') {
        // "~CLrrrgggbbb~": each group read as the string type's first integer field.
        uint8_t rgb[3];
        // Group i starts at index 3 + 3 * i, so "~CL255128000~" gives 255, 128 and 0. The mask
        // keeps the low byte: 300 becomes 44.
        for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(ToString(text + 3 + 3 * i, 3).GetIntField(0) & 0xFF);
        layout.color.r = rgb[0];
        layout.color.g = rgb[1];
        layout.color.b = rgb[2];
        return 13;
    }
    if (BeginsWith(text, count, "~CLEAR~")) {
        layout.color = m_style.textColor;
        return 7;
    }
    return 0;
}

void CGuiLabel::AddLine(const std::u16string& text, const Layout& layout) {
    CGuiTextLine* line = new CGuiTextLine;
    line->alignment = layout.alignment;
    line->color = layout.color;
    line->backgroundColor = layout.background;
    line->text = ToString(text.data(), text.size());
    AddRenderedLine(m_lines, line, layout.color, layout.background, nullptr,
                    layout.alignment == GUI_ALIGN_JUSTIFIED);
}

void CGuiLabel::EmitLine(Layout& layout) {
    std::u16string& pending = layout.pending;
    const int32_t width = layout.width;
    std::u16string carry;

    TrimLeft(pending);
    const bool endedWithSpace = !pending.empty() && pending.back() == u' ';
    TrimRight(pending);

    // A line keeps at least one character: a character wider than the whole width gets
    // a line of its own, and the layout moves on.
    while (pending.size() > 1 && WiderThan(pending.data(), pending.size(), width)) {
        const size_t space = pending.rfind(u' ');
        if (space != std::u16string::npos &&
            !WiderThan(pending.data() + space + 1, pending.size() - space - 1, width)) {
            // The last word moves to the next line.
            std::u16string word = pending.substr(space + 1);
            if (!carry.empty()) word += u' ';
            carry.insert(0, word);
            pending.erase(space);
        } else {
            if (!carry.empty()) {
                pending += u' ';
                pending += carry;
                carry.clear();
            }
            // Characters move from the end to the next line, at least one, until the
            // rest fits or one character is left. The whole text is wider (the loop's
            // condition): only its shorter starts are measured.
            const size_t size = pending.size();
            const size_t wider = GuiTextReach(size, 1, true, [&](size_t n) {
                return n == size || WiderThan(pending.data(), n, width);
            });
            const size_t fits = wider - 1;  // the longest start that fits
            const size_t keep = std::max<size_t>(1, std::min(fits, size - 1));
            carry = pending.substr(keep);
            pending.erase(keep);
        }
        TrimRight(pending);
    }

    AddLine(pending, layout);
    pending.swap(carry);
    if (!pending.empty() && endedWithSpace) pending += u' ';
}

void CGuiLabel::LayoutText() {
    if (m_style.fontId == -1) return;
    DeleteLines(m_lines);
    m_redraw = true;
    if (m_text.Length() == 0 || !m_text.WStr()) return;
    m_relayout = false;
    if (!StyleFonts()) return;

    Layout layout;
    layout.width = LayoutWidth();
    layout.alignment = m_style.alignment;
    layout.color = m_style.textColor;
    layout.background = m_style.textBackgroundColor;

    // The rest of the text is rest[r..]; characters move from it into the pending text.
    std::u16string rest;
    rest.reserve(m_text.Length());
    for (uint32_t i = 0; i < m_text.Length(); ++i) rest.push_back(char16_t(m_text.WStr()[i]));
    size_t r = 0;
    for (;;) {
        const size_t p = rest.find_first_of(u"~ ", r);
        if (p == std::u16string::npos) break;
        if (p > r) {
            layout.pending.append(rest, r, p - r);
            r = p;
            if (rest[r] == u' ') layout.pending += rest[r++];
        } else if (rest[r] == u' ') {
            layout.pending += rest[r++];
        }
        if (r < rest.size() && rest[r] == u'~') {
            const uint32_t taken = ReadTag(rest.data() + r, uint32_t(std::min<size_t>(rest.size() - r, UINT32_MAX)), layout);
            if (taken)
                r += taken;
            else
                rest[r] = u'?';  // not a tag: shown as text
        }
        // width + 2 >= available, asked without measuring more than needed.
        if (WiderThan(layout.pending.data(), layout.pending.size(), layout.width - 3)) EmitLine(layout);
    }
    layout.pending.append(rest, r, std::u16string::npos);
    while (!layout.pending.empty()) EmitLine(layout);
}

void CGuiLabel::DrawUpdate() {
    if (m_relayout) LayoutText();
    m_redraw = false;

    SizeToLines(m_lines, m_style.shadowOn ? uint16_t(m_style.shadowOffset) : 0);
    if (!GetSurface()) return;
    FillOwn();
    // Each line at its own alignment, a right-aligned one leaving room for its shadow; a
    // line that rendered nothing is left out.
    LineRules rules;
    rules.ownAlignment = true;
    rules.rightClearsShadow = true;
    ComposeLines(m_lines, rules);
    DrawBorder();
}

void CGuiLabel::Draw(ySurface* target) {
    if (!m_visible) return;
    if (!target) {
        yLog("CGuiLabel::Draw() no vaild surface handle !");
        return;
    }
    // Relayout alone does not lead to DrawUpdate, so code that sets it must set redraw as well.
    if (m_redraw) DrawUpdate();
    if (!GetSurface()) return;
    BlitOwnOnto(target);
    CGuiObject::Draw(target);
}
