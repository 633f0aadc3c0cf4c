#include "gui/CGuiInputHandler.h"

#include <cstdlib>
#include <vector>

#include "core/yLog.h"
#include "gui/CGui.h"
#include "gui/CGuiObject.h"

namespace {

CGuiInputHandler* g_input = nullptr;  // the process-wide input handler

// Position, size and horizontal centre of an element as navigation sees it: x and y of
// its rect, width and height as it reports them. Held in 64 bits, so that edges,
// centres and distances of elements anywhere in the int32 range are exact.
struct Box {
    int64_t x, y, w, h;
    int64_t Bottom() const { return y + h; }
    int64_t CenterX() const { return x + w / 2; }
};

Box BoxOf(CGuiObject* e) {
    const yRect& r = e->GetRect();
    return {r.x, r.y, e->GetWidth(), e->GetHeight()};
}

// Whether the point lies in r, the right and bottom edges included (taken in 64 bits).
bool Inside(const yRect& r, int32_t px, int32_t py) {
    return px >= r.x && px <= int64_t(r.x) + r.w && py >= r.y && py <= int64_t(r.y) + r.h;
}

}  // namespace

CGuiInputHandler* CGuiInputHandler::Instance() { return g_input; }

void CGuiInputHandler::SetInstance(CGuiInputHandler* handler) { g_input = handler; }

CGuiInputHandler::~CGuiInputHandler() { m_objects.Clear(); }

bool CGuiInputHandler::AddInputObject(CGuiObject* element) {
    if (!element) {
        yLog("CGuiInputHandler::AddInputObject() Handle not valid!");
        return false;
    }
    if (!m_objects.Append(element)) return false;
    ++m_changes;
    return true;
}

bool CGuiInputHandler::RemoveInputObject(CGuiObject* element) {
    if (!element) {
        yLog("CGuiInputHandler::RemoveInputObject() Handle not valid!");
        return false;
    }
    for (void* e = m_objects.First(); e; e = m_objects.Next()) {
        if (e == element) {
            m_objects.RemoveCurrent();
            ++m_changes;
            return true;
        }
    }
    yLog("CGuiInputHandler::RemoveInputObject() Failed to remove: %s!", element->LogName());
    return false;
}

bool CGuiInputHandler::HandleEvent(const SDL_Event* event) {
    if (!event) return false;
    CGui* gui = CGui::Instance();
    // Elements removed by anything this event sets off stay alive until it is handled.
    CGuiDispatch dispatch(gui);

    const bool isKey = event->type == SDL_KEYDOWN || event->type == SDL_KEYUP;
    const bool isMotion = event->type == SDL_MOUSEMOTION;
    bool consumed = false;
    CGuiObject* candidate = nullptr;

    // The walk goes over a copy of the list, and stops once the list changes: a
    // callback that removed or added elements has made the rest of the walk stale.
    if (isKey || isMotion) {
        std::vector<CGuiObject*> walk;
        walk.reserve(m_objects.Count());
        for (void* e = m_objects.First(); e; e = m_objects.Next()) walk.push_back(static_cast<CGuiObject*>(e));
        const uint32_t changes = m_changes;
        // Pointer positions are read as signed 16-bit values.
        const int32_t px = isMotion ? int16_t(event->motion.x) : 0;
        const int32_t py = isMotion ? int16_t(event->motion.y) : 0;
        for (CGuiObject* e : walk) {
            if (m_changes != changes) break;
            if (!e->IsEnabled()) continue;
            if (isKey) {
                if (e->IsFocusable() && e->HandleKey(event)) {
                    consumed = true;
                    break;
                }
                HandleKeyboardInput(e, event);
            } else if (Inside(e->GetScreenRect(), px, py)) {
                candidate = e;
                consumed = true;
            } else if (gui && e == gui->GetFocus() && !gui->GetStickyFocus()) {
                gui->SetFocus(nullptr);
            }
        }
        if (m_changes != changes) candidate = nullptr;
    }

    if (candidate && gui && candidate != gui->GetFocus()) gui->SetFocus(candidate);

    if (event->type == SDL_MOUSEBUTTONUP && event->button.button == SDL_BUTTON_LEFT && gui) {
        CGuiObject* focus = gui->GetFocus();
        if (focus && focus->IsEnabled() &&
            Inside(focus->GetScreenRect(), int16_t(event->button.x), int16_t(event->button.y))) {
            focus->Activate();
            consumed = true;
        }
    }
    return consumed;
}

bool CGuiInputHandler::HandleKeyboardInput(CGuiObject* element, const SDL_Event* event) {
    if (!element) {
        yLog("CGuiInputHandler::HandleKeyboardInput() no valid object");
        return false;
    }
    CGui* gui = CGui::Instance();
    if (!event || !gui || !element->IsFocusable() || gui->GetFocus() != element || event->type == SDL_KEYDOWN)
        return false;
    const SDLKey key = event->key.keysym.sym;
    if (key != SDLK_UP && key != SDLK_DOWN && key != SDLK_RIGHT && key != SDLK_LEFT) return false;

    std::vector<CGuiObject*> candidates;
    for (void* e = m_objects.First(); e; e = m_objects.Next()) {
        CGuiObject* c = static_cast<CGuiObject*>(e);
        if (c != element && c->IsEnabled() && c->IsFocusable()) candidates.push_back(c);
    }

    const Box me = BoxOf(element);
    const int64_t cx = me.CenterX();
    CGuiObject* best = nullptr;
    Box b{};
    for (CGuiObject* c : candidates) {
        const Box box = BoxOf(c);
        bool take = false;
        switch (key) {
            case SDLK_UP:
            case SDLK_DOWN: {
                const bool side = key == SDLK_UP ? box.y < me.y : box.y > me.y;
                if (!side) break;
                if (!best) {
                    take = true;
                    break;
                }
                // A candidate whose bottom edge passes the best's top edge plus this
                // element's height (above it: lies lower; below it: lies higher) and is
                // not level with the best's; level bottoms go by horizontal distance.
                const int64_t reach = b.y + me.h;
                const bool passes = key == SDLK_UP ? box.Bottom() > reach : box.Bottom() < reach;
                if (passes && box.Bottom() != b.Bottom())
                    take = true;
                else if (box.Bottom() == b.Bottom())
                    take = std::abs(box.CenterX() - cx) < std::abs(b.CenterX() - cx);
                break;
            }
            case SDLK_RIGHT:
            case SDLK_LEFT: {
                const bool band = box.Bottom() >= me.y && box.Bottom() <= me.Bottom();
                const bool side = key == SDLK_RIGHT ? box.x >= me.x : box.x <= me.x;
                if (!band || !side) break;
                take = !best || (key == SDLK_RIGHT ? box.x < b.x : box.x > b.x);
                break;
            }
            default:
                break;
        }
        if (take) {
            best = c;
            b = box;
        }
    }
    if (best) gui->SetFocus(best);
    return false;
}
