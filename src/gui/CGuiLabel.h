#pragma once

// A passive text element with inline tags.
//
// Tags (each begins and ends with "~"): "~NL~" ends the line; "~AC~", "~AL~", "~AR~"
// and "~AO~" set the alignment of the following lines (centred, left, right, justified
// over the label's width); "~CLrrrgggbbb~" sets the text colour from three groups of
// three decimal characters; "~CLEAR~" puts the style's text colour back. A "~" that
// starts no tag is shown as "?". Every other character, "%" among them, is text.
//
// The label wraps its text at its width (1000 pixels while it has none), renders each
// line and, when the style's shadow is on, a shadow of it, and composes them into its
// own surface, which is made at the first DrawUpdate and sized to the laid-out text
// plus the shadow offset. A label takes no input: it is registered with the input
// handler but is not focusable and starts disabled.

#include <cstdint>
#include <string>

#include "core/yList.h"
#include "core/yString.h"
#include "gfx/yColor.h"
#include "gui/CGuiObject.h"

struct CGuiTextLine;

class CGuiLabel : public CGuiObject {
public:
    // Registers with the input handler, not focusable, disabled, and adds itself to the
    // GUI manager (logged when that fails). Type GUIOT_LABEL, no text.
    CGuiLabel(CGuiObject* parent, const char* name, const CGuiStyle* style);

    // Stores a copy of text; sets relayout and redraw.
    void SetText(const yString& text) override;
    // Nothing while invisible; null target logged. Runs DrawUpdate when redraw is set,
    // blits the own surface when there is one, then draws the children.
    void Draw(ySurface* target) override;
    // Lays the text out when relayout is set, makes the surface at the first call, and
    // composes background, shadows, lines and border into it.
    virtual void DrawUpdate();

    const yString& GetText() const { return m_text; }
    // The laid-out lines (CGuiTextLine pointers, owned by the label).
    const yList& GetLines() const { return m_lines; }

protected:
    // Deletes the lines (releasing their surfaces).
    ~CGuiLabel() override;

private:
    // The state of one layout pass.
    struct Layout {
        int32_t width = 0;       // available width
        int32_t alignment = 0;   // alignment of the next line
        yRGB color;              // text colour of the next line
        yRGB background;         // background colour given to the font system
        std::u16string pending;  // text gathered for the next line
    };

    // Lays the tagged text out into lines and renders them.
    void LayoutText();
    // Reads the tag at the start of text (count characters); applies it and returns its
    // length, or 0 when no tag starts there.
    uint32_t ReadTag(const char16_t* text, uint32_t count, Layout& layout);
    // Ends one line of the pending text (wrapping what does not fit into the next one).
    void EmitLine(Layout& layout);
    // Renders text as one new line with the layout's alignment and colours and appends it.
    void AddLine(const std::u16string& text, const Layout& layout);
    // Width of the first count characters of text.
    int32_t Width(const char16_t* text, size_t count);
    // Whether the first count characters of text are wider than width.
    bool WiderThan(const char16_t* text, size_t count, int32_t width);

    yString m_text;      // the text with its tags, as last given
    yList m_lines;       // CGuiTextLine pointers, owned
    yString m_measure;   // scratch text for measuring
};
