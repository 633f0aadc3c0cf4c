#pragma once

// Routes SDL events to the GUI elements.
//
// The application hands it every event before doing anything else with it; the result
// says whether the GUI consumed the event. Mouse motion gives the focus to the element
// under the pointer (edges included, the later registered element winning), releasing
// the left button over the focused, enabled element activates it, keys go to the
// focusable elements in registration order, and released arrow keys move the focus
// between elements by their positions. The GUI manager creates the one instance, keeps
// it as the process-wide handler and deletes it at shutdown; it also feeds it the
// synthetic key events it makes from the joysticks.
//
// Elements register themselves in their constructors and leave in their destructors
// (or when the manager takes them out). The list is not owned.
//
// Main thread only.

#include <SDL.h>

#include <cstdint>

#include "core/yList.h"

class CGuiObject;

class CGuiInputHandler {
public:
    // Empty list.
    CGuiInputHandler() = default;
    // Empties the list.
    ~CGuiInputHandler();
    CGuiInputHandler(const CGuiInputHandler&) = delete;
    CGuiInputHandler& operator=(const CGuiInputHandler&) = delete;

    // The process-wide input handler (set by the GUI manager's constructor, cleared by
    // its shutdown), or null.
    static CGuiInputHandler* Instance();
    static void SetInstance(CGuiInputHandler* handler);

    // Appends element (no duplicate check); false (logged) for null.
    bool AddInputObject(CGuiObject* element);
    // Unlinks element; false (logged) for null and for an element not registered.
    bool RemoveInputObject(CGuiObject* element);

    // One event; true when the GUI consumed it. Null is not consumed.
    //  - Key events (down and up) go to each enabled element in order: a focusable
    //    element whose HandleKey consumes the event ends the walk; otherwise the element
    //    is offered HandleKeyboardInput (arrow navigation). An element that moved the
    //    focus does not end the walk, so an element later in the list that has just
    //    received the focus navigates again.
    //  - Mouse motion makes the last enabled element under the pointer the focus
    //    (consumed); with sticky focus off, the focused element loses the focus when the
    //    pointer is not over it.
    //  - Releasing the left button over the focused, enabled element activates it
    //    (consumed).
    // When the list changes while the walk runs (an element removed or added by a
    // callback), the walk stops there. The whole call is one GUI dispatch (CGuiDispatch).
    bool HandleEvent(const SDL_Event* event);
    // Arrow navigation from element: on a key release of an arrow key while element is
    // focusable and has the focus, the focus moves to the best enabled, focusable
    // element in that direction. Null is logged. Always false.
    bool HandleKeyboardInput(CGuiObject* element, const SDL_Event* event);

    // The registered elements, in registration order.
    const yList& GetObjects() const { return m_objects; }

private:
    yList m_objects;          // CGuiObject pointers, not owned, in registration order
    uint32_t m_changes = 0;   // counts every registration and removal
};
