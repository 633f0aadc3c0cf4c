#pragma once

// The one GUI manager of the system.
//
// It owns every GUI element, keeps them in the order they were added, knows which one
// has the focus, draws them each frame and turns joystick edges into key events for
// keyboard-style navigation. It creates and owns the one input handler
// (CGuiInputHandler), which routes SDL events to the elements.
//
// The application creates the manager after the graphics system and its fonts exist,
// calls Init and SetStickyFocus(false), then each frame Update and Draw(screen
// surface), hands every SDL event to CGuiInputHandler::Instance()->HandleEvent first,
// and deletes the manager at the end.
//
// Removing elements while an event is being handled: a button's callback may remove and
// recreate every element, the clicked button among them, while its Click runs, while
// the input handler walks its list and while Update sends a synthetic key. While such a
// dispatch is running (see CGuiDispatch), RemoveObject takes the element out at once
// (from this list, the focus, the input handler and its parent), so that a new element
// of the same name can be added, but deletes it only when the outermost dispatch
// returns. Outside a dispatch, RemoveObject deletes at once.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/yList.h"
#include "gui/CGuiObject.h"

class CGuiInputHandler;
class ySurface;

class CGui {
public:
    // The default style block with the built-in defaults, no elements, no focus, sticky
    // focus on; creates the input handler. Both become the process-wide instances.
    CGui();
    // Shuts down: deletes every element, then the input handler; clears both instances.
    ~CGui();
    CGui(const CGui&) = delete;
    CGui& operator=(const CGui&) = delete;

    // The process-wide manager, or null while none exists.
    static CGui* Instance();

    // True.
    bool Init();
    // Off: the element under the pointer loses the focus when the pointer leaves it.
    void SetStickyFocus(bool on) { m_stickyFocus = on; }
    bool GetStickyFocus() const { return m_stickyFocus; }

    // Appends element. False (logged) for null and for a name already held; such an
    // element is never drawn or found, and is deleted at shutdown. An element with a
    // parent becomes the parent's child.
    bool AddObject(CGuiObject* element);
    // Takes element out and deletes it (see above); a focused element leaves no focus.
    // False (logged) for null, false for an element not held. During shutdown: true,
    // nothing done.
    bool RemoveObject(CGuiObject* element);
    // The same for the first element whose name equals name exactly. False (logged) for
    // a null name, false when no element has that name.
    bool RemoveObject(const char* name);
    // The first element whose name equals name exactly, or null.
    CGuiObject* FindObject(const char* name);
    // Number of elements held.
    uint32_t GetObjectCount() const { return m_elements.Count(); }
    // The elements, in the order they were added.
    const yList& GetObjects() const { return m_elements; }

    CGuiObject* GetFocus() const { return m_focus; }
    // Gives element (or null) the focus; the previous holder gets OnFocus(false) when
    // its focused flag was set, the new one OnFocus(true) when its flag was clear.
    // An element without a name, and one the manager does not hold (logged), is refused:
    // null, nothing changes. Returns the focus.
    // OnFocus may remove elements, the one it is called on among them: a holder that
    // removes itself leaves no focus, a new holder removed by the previous one's
    // OnFocus(false) does not take it; removed elements are deleted when SetFocus
    // returns. A focus moved by SetFocus from within OnFocus(false) stays where it was
    // moved.
    CGuiObject* SetFocus(CGuiObject* element);

    // Once per frame, before Draw: one key event per joystick press (an arrow key
    // released for each direction, Return pressed for the first button), from
    // yInputDevices::GetCombinedState(true). Without input devices nothing is sent.
    void Update();
    // Draws every element without a parent onto target, in list order.
    void Draw(ySurface* target);

    // The block new elements start from.
    const CGuiStyle& GetDefaultStyle() const { return m_defaultStyle; }
    CGuiInputHandler* GetInputHandler() const { return m_input.get(); }

    // Event dispatch bracketing (use CGuiDispatch). Removed elements are deleted when
    // the outermost dispatch ends.
    void BeginDispatch() { ++m_dispatchDepth; }
    void EndDispatch();
    bool InDispatch() const { return m_dispatchDepth > 0; }
    // Elements taken out during the running dispatch and not yet deleted.
    uint32_t GetRetiredCount() const { return uint32_t(m_retired.size()); }

private:
    // Unlinks element from the list and the focus, then deletes it or, during a
    // dispatch, detaches it and keeps it for deletion when the dispatch ends.
    void TakeOut(CGuiObject* element);
    // Deletes the elements kept by TakeOut.
    void DeleteRetired();
    // Hands the input handler a key event of type and symbol.
    void SendKey(uint8_t type, SDLKey key);

    CGuiStyle m_defaultStyle;                   // what new elements start from
    yList m_elements;                           // CGuiObject pointers, owned, in order of AddObject
    CGuiObject* m_focus = nullptr;              // focused element or null; not owned
    bool m_stickyFocus = true;                  // false: leaving an element takes its focus
    bool m_shuttingDown = false;                // the destructor is deleting elements
    bool m_edgeLeft = false;                    // joystick edge flags: the press was sent
    bool m_edgeRight = false;
    bool m_edgeUp = false;
    bool m_edgeDown = false;
    bool m_edgeButton = false;
    std::unique_ptr<CGuiInputHandler> m_input;  // the input handler, owned
    int m_dispatchDepth = 0;                    // nesting of running dispatches
    std::vector<CGuiObject*> m_retired;         // taken out during a dispatch, owned until deleted
    std::vector<CGuiObject*> m_rejected;        // AddObject refused them; owned, deleted at shutdown
    std::vector<CGuiObject*> m_drawList;        // Draw's elements to draw, storage kept
    bool m_drawing = false;                     // Draw is under way (m_drawList in use)
};

// Marks an event dispatch for its scope: elements removed meanwhile stay alive until
// the outermost dispatch ends. Accepts a null manager.
class CGuiDispatch {
public:
    explicit CGuiDispatch(CGui* gui) : m_gui(gui) {
        if (m_gui) m_gui->BeginDispatch();
    }
    ~CGuiDispatch() {
        if (m_gui) m_gui->EndDispatch();
    }
    CGuiDispatch(const CGuiDispatch&) = delete;
    CGuiDispatch& operator=(const CGuiDispatch&) = delete;

private:
    CGui* m_gui;
};
