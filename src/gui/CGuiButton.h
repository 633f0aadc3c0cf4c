#pragma once

// A clickable text element.
//
// The button lays its text out into lines that fit its width (1000 pixels while it has
// no size), renders each line three times (text colour, highlight colour, shadow
// colour), and composes them over its background fill, with an optional border, into
// its own surface. While it has the focus it shows the highlight rendering. It calls
// the application's callback when it is clicked: the left mouse button released over
// it (CGuiInputHandler), or Return, Space or keypad Enter pressed while it has the
// focus.
//
// The surface is made at the first DrawUpdate and sized to the text as laid out then;
// later texts are laid out within that width and the surface keeps its size.
//
// The callback may remove and recreate every GUI element, this button included: the
// button stays alive until the event that clicked it has been handled (CGui).

#include <cstdint>

#include "core/yList.h"
#include "core/yString.h"
#include "gui/CGuiObject.h"

struct CGuiTextLine;

// The function a button calls when it is clicked; Click returns its result.
using CGuiCallback = int (*)();
// The same with the context given beside it to SetCallback (the caller's, not owned).
using CGuiContextCallback = int (*)(void* context);

class CGuiButton : public CGuiObject {
public:
    // Registers with the input handler and adds itself to the GUI manager (logged when
    // that fails). Type GUIOT_BUTTON, no text, no callback.
    CGuiButton(CGuiObject* parent, const char* name, const CGuiStyle* style);

    // Stores a copy of text; sets relayout and redraw.
    void SetText(const yString& text) override;
    // Either form replaces the callback set before, of either form.
    void SetCallback(CGuiCallback callback);
    void SetCallback(CGuiContextCallback callback, void* context);
    // Nothing while invisible; null target logged. Runs DrawUpdate when redraw is set,
    // then blits the own surface (logged when there is none). Children are not drawn.
    void Draw(ySurface* target) override;
    // Sets redraw while visible: the next draw shows the new state.
    void OnFocus(bool on) override;
    // Click.
    void Activate() override;
    // Return, Space or keypad Enter pressed (not released) while focused: Click,
    // consumed. Anything else is not consumed.
    bool HandleKey(const SDL_Event* event) override;
    // Lays the text out when relayout is set, makes the surface at the first call, and
    // composes background, lines and border into it.
    virtual void DrawUpdate();
    // The callback's result, or 0 without a callback.
    virtual int Click();

    const yString& GetText() const { return m_text; }
    // The callback of the form last set (null for the other form), and its context.
    CGuiCallback GetCallback() const { return m_callback; }
    CGuiContextCallback GetContextCallback() const { return m_contextCallback; }
    void* GetCallbackContext() const { return m_context; }
    // The laid-out lines (CGuiTextLine pointers, owned by the button).
    const yList& GetLines() const { return m_lines; }

protected:
    // Releases every line's surfaces and the lines.
    ~CGuiButton() override;

private:
    // Lays the text out into lines and renders them.
    void LayoutText();
    // Renders text as one new line and appends it.
    void AddLine(const yString& text);

    yString m_text;                       // the text as last given
    yList m_lines;                        // CGuiTextLine pointers, owned
    CGuiCallback m_callback = nullptr;    // called by Click; null for none
    CGuiContextCallback m_contextCallback = nullptr;  // or this one, with m_context
    void* m_context = nullptr;            // what m_contextCallback is given; not owned
};
