#pragma once

// The camera menu: the column of GUI elements at the top left of the window, a heading
// and one button per camera of the capture manager, named by the camera's display name.
// Clicking a camera's button switches the picture to that camera and rebuilds the menu,
// so that the button of the camera in use is always the disabled, dark-blue, bold one.
//
// The menu's elements live in the GUI manager under fixed names ("label" for the
// heading, "ButtonCam%02d" of the list position for the buttons), and the selection is
// the capture manager's selectedDevice; both managers are the application's
// (CGaugeSubsystems), given to the menu. Each button's callback is given its camera's
// list position with it (one slot of the menu per button), so a click selects that
// camera whatever the element is named.
//
// Geometry, in screen pixels: the heading at (5, 0), button n at (5, 25 n + 30).
//
// The application owns the menu (CGaugeApp). Main thread only.

#include <cstdint>

struct CGaugeSubsystems;

class CCameraMenu {
public:
    // Buttons the menu shows at most: the rebuild removes exactly these names.
    static constexpr uint32_t kMaxButtons = 256;

    // parts holds the GUI and the capture manager (not owned; it outlives the menu).
    explicit CCameraMenu(CGaugeSubsystems& parts);
    CCameraMenu(const CCameraMenu&) = delete;
    CCameraMenu& operator=(const CCameraMenu&) = delete;

    // Removes "label" and every "ButtonCam00" .. "ButtonCam255", whether they exist or
    // not, then creates the heading "Video Devices:" and a button for each of the first
    // kMaxButtons cameras, the one in use disabled; without a camera only the heading
    // "No Video Devices Found!". An element that cannot be allocated is skipped.
    // Without a GUI manager nothing happens.
    void Build();

    // Selects the camera at list position n, then rebuilds the menu. Runs inside the
    // clicked button's Click: the GUI manager keeps that button alive until the event
    // has been handled. Returns 0.
    int Choose(uint32_t n);

    // The callback of every camera button; context is the button's slot, which names
    // the menu and the camera's position: Choose.
    static int OnCameraButton(void* context);

private:
    // What a camera button's callback is given.
    struct Slot {
        CCameraMenu* menu = nullptr;
        uint32_t position = 0;
    };

    CGaugeSubsystems& m_parts;  // the GUI and the capture manager
    Slot m_slots[kMaxButtons];  // slot n belongs to the button of camera n
};
