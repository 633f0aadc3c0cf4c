#include "app/CGaugeApp.h"

#include <cmath>
#include <new>

#include "app/CArrowCursor.h"
#include "app/CCameraMenu.h"
#include "app/yLine.h"
#include "config/ySettings.h"
#include "core/yLog.h"
#include "core/yString.h"
#include "framework/yAppConfig.h"
#include "framework/yFramework.h"
#include "framework/yTimer.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "gui/CGuiInputHandler.h"
#include "text/yFontSystem.h"
#include "text/yTextCache.h"

namespace {

bool AcceptStart() { return true; }

// The help lines at the top right, right-aligned 5 pixels from the edge (x code -2).
struct HelpLine {
    const char* text;
    int16_t y;
    int32_t pointSize;
};
const HelpLine kHelpLines[3] = {
    {"Mouse Controls", 0, 20},
    {"LEFT: move lines", 25, 15},
    {"RIGHT: change color", 40, 15},
};

// Colours of the right-button cycle, by the step reached: white, black, red.
const uint8_t kCycleColours[3][3] = {{255, 255, 255}, {0, 0, 0}, {200, 50, 50}};

constexpr int16_t kPivotTop = 200;      // highest pivot row
constexpr int16_t kPivotBottomGap = 50; // lowest pivot row is display height - this
constexpr uint32_t kFramePause = 25;    // ms slept at the start of every frame
constexpr int kPictureWidth = 800;      // the area the camera picture covers
constexpr int kPictureHeight = 600;
constexpr yPackedColor kWhite = 0x00FFFFFF;

// ---- the angle scale --------------------------------------------------------------

// Rotates (x, y) about the origin by a degrees; a positive angle turns the right-hand
// part of a line downward on the screen.
yPoint Rotate(int16_t x, int16_t y, float a) {
    const float degree = 0.017453292f;
    double t = static_cast<double>(a) * static_cast<double>(degree);
    yPoint r;
    r.x = yToCoordinate(x * std::cos(t) - y * std::sin(t));
    r.y = yToCoordinate(x * std::sin(t) + y * std::cos(t));
    return r;
}

yPoint Offset(const yPoint& p, const yPoint& d) {
    yPoint r;
    r.x = static_cast<int16_t>(p.x + d.x);
    r.y = static_cast<int16_t>(p.y + d.y);
    return r;
}

// Draws one label, white, at the right end e of its line. Non-negative labels are
// shifted right by the width of a minus sign so that the digits line up.
void DrawLabel(yFontSystem* fonts, ySurface* surface, float a, const yPoint& e) {
    yString text;
    text.Format("%.f", static_cast<double>(a));
    fonts->SelectFont(0);
    fonts->SetColor(kWhite);
    fonts->SetSize(0, 16);
    int16_t d = 0;
    if (a >= 0) {
        yString negated;
        negated.Format("%.f", static_cast<double>(-a));
        int16_t w1 = fonts->GetTextWidth(&negated);
        int16_t w2 = fonts->GetTextWidth(&text);
        if (w1 > w2) d = static_cast<int16_t>(w1 - w2);
    }
    fonts->DrawTextToSurface(surface, static_cast<int16_t>(e.x + d + 10), static_cast<int16_t>(e.y - 10), &text);
}

}  // namespace

// ---- the framework's view of the application ----------------------------------------

const yAppConfig appConfig = {
    true,                            // windowFrame
    AcceptStart,                     // preStart
    "resource.dat",                  // archiveName
    "data\\settings.txt",            // settingsFile
    CGaugeApp::RegisterGameDefaults, // registerGameDefaults
};

yApplication* CreateApplication() {
    CGaugeApp* app = new (std::nothrow) CGaugeApp;
    if (!app) return nullptr;
    // SDL's cursor goes; the system arrow takes its place over the window.
    CArrowCursor::Show();
    return app;
}

CGaugeState& CGaugeApp::State() {
    static CGaugeState state;
    return state;
}

bool CGaugeApp::RegisterGameDefaults(ySettings* settings) {
    if (!settings) return false;
    const yString aviDefault("false");
    const yString resolutionDefault("640");
    settings->RegisterGameKey("avi");
    settings->SetGameValue("avi", &aviDefault);
    settings->RegisterGameKey("resolution");
    settings->SetGameValue("resolution", &resolutionDefault);
    return true;
}

void CGaugeApp::Init() {
    // 1. The cursor filter, chained in front of whatever filter SDL had, and the tools'
    //    filter in front of it.
    CArrowCursor::InstallFilter();
    CGaugeTools::InstallFilter();

    // 2. Fonts: "Arial" becomes font 0; "Courier" falls back to Arial when missing.
    yGfx* gfx = yGfx::Instance();
    yFontSystem* fonts = gfx ? gfx->GetFontSystem() : nullptr;
    if (fonts) {
        fonts->AddSystemFont("Arial", 18, true);
        fonts->AddSystemFont("Courier", 18, true);
    }

    // 3. The GUI; the element under the pointer loses the focus when the pointer leaves.
    CGaugeState& s = State();
    s.gui.reset(new (std::nothrow) CGui);
    if (s.gui) {
        s.gui->Init();
        s.gui->SetStickyFocus(false);
    }

    // 4. The first scale.
    DrawScale();

    // 5. The capture manager: it lists the cameras and runs the first one.
    s.capture.reset(new (std::nothrow) CVideoCapture);

    // 6. The camera menu.
    CCameraMenu::BuildCameraMenu();
}

CGaugeApp::~CGaugeApp() {
    CGaugeState& s = State();
    // 1. SDL's event filter back as it was.
    CGaugeTools::RemoveFilter();
    CArrowCursor::RemoveFilter();

    // 2. The capture manager: its pipeline stops before its picture surface goes.
    s.capture.reset();

    // 3. The scale surface.
    yGfx* gfx = yGfx::Instance();
    if (gfx && gfx->GetSurfaceManager()) gfx->GetSurfaceManager()->Release(s.scaleSurfaceId);

    // 4. The GUI with every element in it.
    s.gui.reset();

    // The arrow cursor made by CreateApplication goes with the application.
    CArrowCursor::Free();
}

void CGaugeApp::Frame() {
    CGaugeState& s = State();
    yGfx* gfx = yGfx::Instance();
    yFramework* fw = yFramework::Instance();

    // The system arrow again, after SDL put its own cursor on the window.
    CArrowCursor::Refresh();

    // 1. Pacing: at most 40 passes a second.
    if (yTimer::Instance()) yTimer::Instance()->Sleep(kFramePause);
    if (!gfx) return;

    // 2. The pivot follows the held left button, kept between row 200 and 50 rows
    //    above the bottom; x is not limited. A left button that measures leaves it.
    if (fw && fw->leftButtonDown && !CGaugeTools::LeftButtonMeasures()) {
        s.pivotX = fw->mouseX;
        s.pivotY = fw->mouseY;
        if (s.pivotY < kPivotTop) s.pivotY = kPivotTop;
        int16_t bottom = static_cast<int16_t>(gfx->GetHeight() - kPivotBottomGap);
        if (s.pivotY > bottom) s.pivotY = bottom;
        DrawScale();
    }
    // A measuring drag follows the pointer (the GUI takes the motion over its elements,
    // so the pointer comes from the framework, as the pivot's does).
    if (fw) CGaugeTools::Follow(fw->mouseX, fw->mouseY, fw->leftButtonDown);

    // 3. The frame; a failed begin does not stop the drawing calls.
    gfx->Frame_Begin();

    // 4. The camera picture, made or made anew for the format the camera delivers,
    //    stretched over 800 x 600 unless it has exactly that size. Cameras plugged in
    //    or out meanwhile: a new one starts when none was running, and the menu shows
    //    the cameras as they are now.
    int pictureId = -1;
    if (s.capture) {
        if (s.capture->Poll()) {
            if (!s.capture->IsRunning() && s.capture->PluggedDevice() != -1)
                s.capture->SelectDevice(s.capture->PluggedDevice());
            CCameraMenu::BuildCameraMenu();
        }
        if (const CCaptureRenderer* renderer = s.capture->renderer()) {
            pictureId = renderer->pictureSurfaceId();
            if (pictureId != -1 &&
                (renderer->pictureWidth() != kPictureWidth || renderer->pictureHeight() != kPictureHeight))
                gfx->SetTargetRect(0, 0, kPictureWidth, kPictureHeight);
        }
    }

    // 5. The picture at the origin; there is nothing to draw without one.
    if (pictureId != -1) gfx->DrawSurfaceById(pictureId, 0, 0);

    // 6. The scale, unscaled at the origin.
    gfx->DrawSurfaceById(s.scaleSurfaceId, 0, 0);

    // 7. The help lines, white with a shadow, right-aligned; their texts are made once.
    //    Under them the measuring line's readout and the tools' notes.
    if (yTextCache* cache = gfx->GetTextCache()) {
        for (int i = 0; i < 3; ++i) {
            if (s.helpTexts[i].Length() == 0) s.helpTexts[i] = kHelpLines[i].text;
            cache->Print(s.helpTextIds[i], &s.helpTexts[i], -2, kHelpLines[i].y, kHelpLines[i].pointSize, 1, 1,
                         kWhite, -1);
        }
        CGaugeTools::Draw(gfx, cache);
    }

    // 8. The GUI on top: the camera menu.
    if (s.gui) {
        s.gui->Update();
        s.gui->Draw(gfx->GetScreenSurface());
    }

    // 9.
    gfx->Frame_End();

    // A snapshot asked for is taken of the frame just shown.
    CGaugeTools::AfterPresent(gfx);
}

void CGaugeApp::HandleEvent(SDL_Event* event) {
    if (!event) return;
    CGaugeState& s = State();
    // The Shift keys as they go down and up, for the measuring press.
    CGaugeTools::TrackModifiers(event);

    // 1. Quit keys: Escape with any modifiers, 'q' with left Alt (right Alt does not).
    if (event->type == SDL_KEYDOWN) {
        const SDL_keysym& key = event->key.keysym;
        if (key.sym == SDLK_ESCAPE || (key.sym == SDLK_q && (key.mod & KMOD_LALT))) {
            if (yFramework::Instance()) yFramework::Instance()->quit = true;
            return;
        }
    }

    // The release that ends a measuring drag is the drag's: it clicks no camera button.
    if (CGaugeTools::EndDrag(event)) return;

    // 2. The GUI: what it consumes goes no further. It never consumes the right
    //    button, so a right click on a camera button still cycles the colour.
    if (CGuiInputHandler* input = CGuiInputHandler::Instance()) {
        if (input->HandleEvent(event)) return;
    }

    // 3. The right button cycles the line colour: white, black, red, white, ...
    if (event->type == SDL_MOUSEBUTTONDOWN && event->button.button == SDL_BUTTON_RIGHT) {
        s.colourStep = static_cast<uint16_t>(s.colourStep + 1);
        if (s.colourStep > 2) s.colourStep = 0;
        for (int c = 0; c < 3; ++c) s.lineColour[c] = kCycleColours[s.colourStep][c];
        DrawScale();
    }

    // 4. The tools: their keys and the press of a measuring drag.
    CGaugeTools::HandleEvent(event);
}

void CGaugeApp::DrawScale() {
    yGfx* gfx = yGfx::Instance();
    ySurfaceManager* surfaces = gfx ? gfx->GetSurfaceManager() : nullptr;
    if (!surfaces) return;
    CGaugeState& s = State();

    // 1. The scale surface, created on first use; without one nothing is drawn.
    ySurface* surface = surfaces->Get(s.scaleSurfaceId);
    if (!surface) {
        s.scaleSurfaceId = surfaces->Create(kScaleSize, kScaleSize);
        surface = surfaces->Get(s.scaleSurfaceId);
        if (!surface) return;
    }

    // 2. Every pixel transparent. ClearTransparent writes every pixel, so a black
    //    Fill before it would change nothing but cost as much again, and on a
    //    texture surface it would also throw the textures away (black is the
    //    surface's key colour) and make the next draw create them anew.
    surface->ClearTransparent(255);

    // 3. Ten lines from -10 to +8 degrees through the pivot, each with its label.
    const int16_t w = static_cast<int16_t>(gfx->GetWidth());
    const int16_t h = static_cast<int16_t>(gfx->GetHeight());
    const yLine leftEdge(0, -200, 0, static_cast<int16_t>(h + 200));
    const yLine rightEdge(w, -200, w, static_cast<int16_t>(h + 200));
    yFontSystem* fonts = gfx->GetFontSystem();
    yPoint pivot;
    pivot.x = s.pivotX;
    pivot.y = s.pivotY;

    // With a zero reference the fan turns by it; without one every angle is its label's.
    const float zero = static_cast<float>(s.tools.zero);
    float a = -10.0f;
    for (int i = 0; i < 10; ++i, a += 2.0f) {
        const float turned = s.tools.zeroSet ? a + zero : a;
        // 3.1, 3.2 The ends: 100 pixels left of the screen and x 770 at 0 degrees.
        yPoint start = Offset(pivot, Rotate(static_cast<int16_t>(-100 - s.pivotX), 0, turned));
        yPoint end = Offset(pivot, Rotate(static_cast<int16_t>(770 - s.pivotX), 0, turned));
        // 3.3, 3.4 Clipped at the display's edges; both tests use the unclipped ends.
        const yLine line(start.x, start.y, end.x, end.y);
        yPoint left = start, right = end, crossing;
        if (line.Intersect(leftEdge, &crossing)) left = crossing;
        if (line.Intersect(rightEdge, &crossing)) right = crossing;
        // 3.5-3.7 The line, only the pixels inside the surface.
        if (surface->Lock(0)) {
            surface->DrawLineInside(left.x, left.y, right.x, right.y, s.lineColour);
            surface->Unlock();
        }
        // 3.8 The label at the unclipped right end.
        if (fonts) DrawLabel(fonts, surface, a, end);
    }

    // The measuring line over the fan. Straight lines leave out the end with the larger
    // coordinate; both ends belong to the measuring line all the same.
    const CGaugeToolState& t = s.tools;
    if (t.lineShown && surface->Lock(0)) {
        const yPoint& p = t.line.start;
        const yPoint& q = t.line.end;
        surface->DrawLineInside(p.x, p.y, q.x, q.y, s.lineColour);
        if (p.x == q.x || p.y == q.y) {
            for (const yPoint* e : {&p, &q})
                if (surface->Inside(e->x, e->y)) surface->SetPixel24(e->x, e->y, s.lineColour);
        }
        surface->Unlock();
    }
}
