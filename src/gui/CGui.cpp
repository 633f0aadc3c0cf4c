#include "gui/CGui.h"

#include <cstring>

#include "core/yLog.h"
#include "gui/CGuiInputHandler.h"
#include "input/yInputDevices.h"

namespace {

CGui* g_gui = nullptr;  // the process-wide manager

bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

CGui* CGui::Instance() { return g_gui; }

CGui::CGui() : m_input(new CGuiInputHandler) {
    g_gui = this;
    CGuiInputHandler::SetInstance(m_input.get());
}

CGui::~CGui() {
    // Elements deleted now must not be reached through the focus, and RemoveObject calls
    // of their destructors leave the deleting to this loop.
    m_shuttingDown = true;
    m_focus = nullptr;
    std::vector<CGuiObject*> all;
    all.reserve(m_elements.Count());
    for (void* e = m_elements.First(); e; e = m_elements.Next()) all.push_back(static_cast<CGuiObject*>(e));
    for (CGuiObject* element : all) delete element;
    m_elements.Clear();
    for (CGuiObject* element : m_retired) delete element;
    m_retired.clear();
    for (CGuiObject* element : m_rejected) delete element;
    m_rejected.clear();
    if (CGuiInputHandler::Instance() == m_input.get()) CGuiInputHandler::SetInstance(nullptr);
    m_input.reset();
    if (g_gui == this) g_gui = nullptr;
}

bool CGui::Init() { return true; }

// The list's own cursor walks it only where no element code runs during the walk, so
// that no walk can be disturbed by another one; walks that call elements go over a copy.

bool CGui::AddObject(CGuiObject* element) {
    if (!element) {
        yLog("CGui::AddObject: no valid object handle!");
        return false;
    }
    const char* name = element->GetName();
    const bool held = GuiListHolds(m_elements, element);
    if (held || (name && FindObject(name))) {
        yLog("CGui::AddObject '%s' already exists! (%s in list)", element->LogName(), element->LogName());
        // An element refused on construction has no other owner: it stays here, never
        // drawn or found, until the shutdown deletes it.
        if (!held) {
            bool known = false;
            for (CGuiObject* r : m_rejected) known = known || r == element;
            if (!known) {
                // It is no child of its parent, so it must not reach the parent either.
                element->m_parent = nullptr;
                m_rejected.push_back(element);
            }
        }
        return false;
    }
    m_elements.Append(element);
    if (CGuiObject* parent = element->GetParent()) parent->AddChild(element);
    return true;
}

void CGui::TakeOut(CGuiObject* element) {
    if (m_focus == element) m_focus = nullptr;
    m_elements.RemoveElement(element);
    if (m_dispatchDepth == 0) {
        delete element;
        return;
    }
    // Out of every list now, so that nothing reaches it and a new element may take its
    // name; deleted when the dispatch that is running ends.
    element->Detach();
    m_retired.push_back(element);
}

bool CGui::RemoveObject(CGuiObject* element) {
    if (m_shuttingDown) return true;
    if (!element) {
        yLog("CGui::RemoveObject(): no object handle");
        return false;
    }
    if (m_focus == element) m_focus = nullptr;
    if (!GuiListHolds(m_elements, element)) return false;
    TakeOut(element);
    return true;
}

bool CGui::RemoveObject(const char* name) {
    if (!name) {
        yLog("CGui::RemoveObject(): no name");
        return false;
    }
    CGuiObject* element = FindObject(name);
    if (!element) return false;
    TakeOut(element);
    return true;
}

CGuiObject* CGui::FindObject(const char* name) {
    if (!name) return nullptr;
    for (void* e = m_elements.First(); e; e = m_elements.Next()) {
        CGuiObject* element = static_cast<CGuiObject*>(e);
        if (SameName(element->GetName(), name)) return element;
    }
    return nullptr;
}

CGuiObject* CGui::SetFocus(CGuiObject* element) {
    if (element && !element->GetName()) return nullptr;
    if (element == m_focus) return m_focus;
    if (element && !GuiListHolds(m_elements, element)) {
        yLog("CGui::SetFocus: '%s' is not held, it cannot take the focus!", element->LogName());
        return nullptr;
    }
    // OnFocus may remove elements, the one it is called on among them, or move the focus
    // itself. Removed elements stay alive until this call is done, each flag changes
    // before its OnFocus runs (so that a move from within sees the state it leaves), and
    // each step looks again at what is left.
    CGuiDispatch dispatch(this);
    CGuiObject* previous = m_focus;
    if (previous && previous->m_focused) {
        previous->m_focused = false;
        previous->OnFocus(false);
        // Moved elsewhere from within: that move stands. Removed: the focus goes on.
        if (m_focus != previous && GuiListHolds(m_elements, previous)) return m_focus;
    }
    // The new holder may have been removed meanwhile: then nothing has the focus.
    m_focus = element && GuiListHolds(m_elements, element) ? element : nullptr;
    if (m_focus && !m_focus->m_focused) {
        CGuiObject* holder = m_focus;
        holder->m_focused = true;
        holder->OnFocus(true);
    }
    return m_focus;
}

void CGui::SendKey(uint8_t type, SDLKey key) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    if (m_input) m_input->HandleEvent(&event);
}

void CGui::Update() {
    yInputDevices* devices = yInputDevices::Instance();
    if (!devices) {
        m_edgeLeft = m_edgeRight = m_edgeUp = m_edgeDown = m_edgeButton = false;
        return;
    }
    const yInputState state = devices->GetCombinedState(true);
    CGuiDispatch dispatch(this);

    // Directions in this order, each as one arrow key released at the moment it is
    // pressed (navigation acts on releases); the button as Return pressed (buttons act
    // on presses).
    struct Edge {
        bool held;
        bool* sent;
        SDLKey key;
    };
    const Edge directions[] = {{state.left, &m_edgeLeft, SDLK_LEFT},
                               {state.right, &m_edgeRight, SDLK_RIGHT},
                               {state.up, &m_edgeUp, SDLK_UP},
                               {state.down, &m_edgeDown, SDLK_DOWN}};
    for (const Edge& d : directions) {
        if (d.held && !*d.sent) {
            *d.sent = true;
            SendKey(SDL_KEYUP, d.key);
        }
    }
    if (state.button1 && !m_edgeButton) {
        m_edgeButton = true;
        SendKey(SDL_KEYDOWN, SDLK_RETURN);
    }
    for (const Edge& d : directions)
        if (!d.held) *d.sent = false;
    if (!state.button1) m_edgeButton = false;
}

void CGui::Draw(ySurface* target) {
    // Collected first, and drawn as one dispatch: an element's Draw may look at or
    // change the list.
    // The list keeps its storage from frame to frame; a Draw within an element's Draw
    // collects into one of its own.
    CGuiDispatch dispatch(this);
    std::vector<CGuiObject*> nested;
    std::vector<CGuiObject*>& top = m_drawing ? nested : m_drawList;
    const bool outer = !m_drawing;
    m_drawing = true;
    top.clear();
    top.reserve(m_elements.Count());
    for (void* e = m_elements.First(); e; e = m_elements.Next()) {
        CGuiObject* element = static_cast<CGuiObject*>(e);
        if (!element->GetParent()) top.push_back(element);
    }
    for (CGuiObject* e : top) e->Draw(target);
    if (outer) m_drawing = false;
}

void CGui::EndDispatch() {
    if (m_dispatchDepth > 0) --m_dispatchDepth;
    if (m_dispatchDepth == 0 && !m_retired.empty()) DeleteRetired();
}

void CGui::DeleteRetired() {
    // A destructor may take further elements out; at depth 0 they go at once.
    std::vector<CGuiObject*> doomed;
    doomed.swap(m_retired);
    for (CGuiObject* element : doomed) delete element;
}
