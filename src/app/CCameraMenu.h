#pragma once

// The camera menu: the column of GUI elements at the top left of the window, a heading
// and one button per camera of the capture manager, named by the camera's display name.
// Clicking a camera's button switches the picture to that camera and rebuilds the menu,
// so that the button of the camera in use is always the disabled, dark-blue, bold one.
//
// The menu keeps no state of its own: its elements live in the GUI manager under fixed
// names ("label" for the heading, "ButtonCam%02d" of the list position for the buttons)
// and the selection is the capture manager's selectedDevice. The GUI manager and the
// capture manager are the gauge state's (CGaugeApp::State()).
//
// Geometry, in screen pixels: the heading at (5, 0), button n at (5, 25 n + 30).
//
// Main thread only.

#include <cstdint>

class CCameraMenu {
public:
    // Removes "label" and every "ButtonCam00" .. "ButtonCam255", whether they exist or
    // not, then creates the heading "Video Devices:" and a button for each of the first
    // kMaxButtons cameras, the one in use disabled; without a camera only the heading
    // "No Video Devices Found!". An element that cannot be allocated is skipped.
    // Without a GUI manager nothing happens.
    static void BuildCameraMenu();

    // The callback of every camera button; it runs inside the clicked button's Click.
    // The focused element (the clicked button) named "ButtonCam<n>" selects camera n;
    // in every case the menu is rebuilt, the clicked button among its elements (the GUI
    // manager keeps it alive until the event has been handled). Returns 0.
    static int OnCameraButton();

    // Buttons the menu shows at most: the rebuild removes exactly these names.
    static constexpr uint32_t kMaxButtons = 256;
};
