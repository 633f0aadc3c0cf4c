#include "app/CGaugeApp.h"

#include <algorithm>
#include <new>

#include "app/CPictureFit.h"
#include "app/CSetupMemory.h"
#include "capture/CCaptureRenderer.h"
#include "config/ySettings.h"
#include "core/yLog.h"
#include "core/yString.h"
#include "framework/yAppConfig.h"
#include "framework/yFramework.h"
#include "framework/yTimer.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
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

constexpr uint32_t kFramePause = 25;    // ms slept at the start of every frame
constexpr yPackedColor kWhite = 0x00FFFFFF;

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
    app->Cursor().Show();
    return app;
}

bool CGaugeApp::RegisterGameDefaults(ySettings* settings) {
    if (!settings) return false;
    const yString aviDefault("false");
    const yString resolutionDefault("640");
    const yString rememberDefault("false");
    settings->RegisterGameKey("avi");
    settings->SetGameValue("avi", &aviDefault);
    settings->RegisterGameKey("resolution");
    settings->SetGameValue("resolution", &resolutionDefault);
    settings->RegisterGameKey("remember");
    settings->SetGameValue("remember", &rememberDefault);
    return true;
}

// ---- life ---------------------------------------------------------------------------

CGaugeApp::CGaugeApp()
    : m_scale(m_model),
      m_menu(m_parts),
      m_tools(m_model, m_texts, m_scale, m_shift, m_parts),
      m_files(m_model, m_texts, m_parts),
      m_loupe(m_model) {}

CVideoCapture::Start CGaugeApp::StartFor(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return CVideoCapture::Start::Settings();
    if (arguments.size() == 1) return CVideoCapture::Start::File(arguments[0]);
    yLog("CGaugeApp:Init, %u arguments given, one video file at most (pitchgauge [FILE]); nothing plays",
         static_cast<unsigned>(arguments.size()));
    return CVideoCapture::Start::Nothing();
}

void CGaugeApp::Init() {
    // The event filter chain: the cursor's link, and the Shift tracker's in front of it.
    m_cursor.InstallFilter();
    m_shift.InstallFilter();

    // Fonts: "Arial" becomes font 0; "Courier" falls back to Arial when missing.
    yGfx* gfx = yGfx::Instance();
    yFontSystem* fonts = gfx ? gfx->GetFontSystem() : nullptr;
    if (fonts) {
        fonts->AddSystemFont("Arial", 18, true);
        fonts->AddSystemFont("Courier", 18, true);
    }

    // The GUI; the element under the pointer loses the focus when the pointer leaves.
    m_parts.gui.reset(new (std::nothrow) CGui);
    if (m_parts.gui) {
        m_parts.gui->Init();
        m_parts.gui->SetStickyFocus(false);
    }

    m_scale.Draw();
    m_picture.Init();

    // The capture manager: it lists the cameras and runs the first one, or the video
    // file of the command line.
    const yFramework* fw = yFramework::Instance();
    const CVideoCapture::Start start = fw ? StartFor(fw->Arguments()) : CVideoCapture::Start::Settings();
    m_parts.capture.reset(new (std::nothrow) CVideoCapture(start, &CCameraPicture::Placement));
    // More than one file named: nothing plays, and the window says why.
    if (fw && start.kind == CVideoCapture::Start::Kind::kNothing)
        m_notices.RefuseArguments(uint32_t(fw->Arguments().size()));

    m_menu.Build();

    // The set-up of the last normal end, when the settings ask for it.
    ySettings* settings = ySettings::Instance();
    m_remember = settings && settings->GetGameBool("remember");
    if (m_remember) RestoreSetup(start.kind == CVideoCapture::Start::Kind::kSettings);
}

void CGaugeApp::RestoreSetup(bool chooseCamera) {
    CGaugeSetup setup;
    if (!CSetupMemory::Load(CSetupMemory::StatePath(), &setup)) return;
    m_rememberedCamera = setup.camera;
    const yGfx* gfx = yGfx::Instance();
    CSetupMemory::Give(setup, &m_model, gfx ? gfx->GetWidth() : CPictureFit::kAreaWidth,
                       gfx ? gfx->GetHeight() : CPictureFit::kAreaHeight);
    // The camera by its name, when it is there and another one runs, chosen as by its
    // button; a file of the command line plays in its place.
    CVideoCapture* capture = m_parts.capture.get();
    if (chooseCamera && capture && !setup.camera.empty()) {
        const int32_t position = CSetupMemory::CameraPosition(*capture, setup.camera);
        if (position == -1)
            yLog("CGaugeApp:Init, the camera '%s' of the last run is not there", setup.camera.c_str());
        else if (position != capture->selectedDevice())
            m_menu.Choose(uint32_t(position));
    }
    // The zero's note and the scale as the model now is.
    m_tools.Refresh();
}

CGaugeApp::~CGaugeApp() {
    // The set-up for the next run, when the settings ask for it: the end is a normal one.
    if (m_remember) {
        CGaugeSetup setup = CSetupMemory::Take(m_model, m_parts.capture.get());
        // No camera in use (a file played, or none was there): the camera of the last
        // run stays the one to choose next time.
        if (setup.camera.empty()) setup.camera = m_rememberedCamera;
        CSetupMemory::Save(CSetupMemory::StatePath(), setup);
    }
    // SDL's event filter back as it was.
    m_shift.RemoveFilter();
    m_cursor.RemoveFilter();
    // The capture manager: its pipeline stops before its picture surface goes.
    m_parts.capture.reset();
    m_scale.Release();
    m_picture.Release();
    m_loupe.Release();
    // The GUI with every element in it.
    m_parts.gui.reset();
    // The arrow cursor made by CreateApplication goes with the application.
    m_cursor.Free();
}

// ---- the frame ------------------------------------------------------------------------

// The drawing steps, in the order in which each covers the ones before it.
const CGaugeApp::DrawStep CGaugeApp::kDrawSteps[] = {
    &CGaugeApp::DrawPicture,
    &CGaugeApp::DrawScale,
    &CGaugeApp::DrawHelpLines,
    &CGaugeApp::DrawNotes,
    &CGaugeApp::DrawLoupe,
    &CGaugeApp::DrawGui,
};

void CGaugeApp::Frame() {
    yGfx* gfx = yGfx::Instance();
    yFramework* fw = yFramework::Instance();

    // The system arrow again, after SDL put its own cursor on the window.
    m_cursor.Refresh();

    // Pacing: at most 40 passes a second.
    if (yTimer::Instance()) yTimer::Instance()->Sleep(kFramePause);
    if (!gfx) return;

    if (fw) FollowPointer(*gfx, *fw);

    // A failed begin does not stop the drawing calls.
    gfx->Frame_Begin();
    FollowCameras();
    m_files.Follow();
    for (const DrawStep step : kDrawSteps) (this->*step)(*gfx);
    gfx->Frame_End();

    // A snapshot asked for is taken of the frame just shown.
    m_tools.AfterPresent(gfx);
}

void CGaugeApp::FollowPointer(yGfx& gfx, const yFramework& fw) {
    // The pivot follows the held left button, within the pivot's limits; a left
    // button that measures leaves it.
    if (fw.leftButtonDown && !m_tools.LeftButtonMeasures()) {
        const yPoint p = CGaugeScale::LimitPivot(fw.mouseX, fw.mouseY, gfx.GetWidth(), gfx.GetHeight(),
                                                 CGaugeScale::PivotMove::kToPointer);
        m_model.pivotX = p.x;
        m_model.pivotY = p.y;
        m_scale.Draw();
    }
    // A measuring drag follows the pointer (the GUI takes the motion over its elements,
    // so the pointer comes from the framework, as the pivot's does).
    m_tools.Follow(fw.mouseX, fw.mouseY, fw.leftButtonDown);
}

void CGaugeApp::FollowCameras() {
    // Cameras plugged in or out meanwhile: a new one starts when none was running, and
    // the menu shows the cameras as they are now.
    CVideoCapture* capture = m_parts.capture.get();
    const bool changed = capture && capture->Poll();
    // What the picture source does, as that poll found it.
    const yTimer* timer = yTimer::Instance();
    m_notices.Follow(capture, timer ? timer->GetTime() : 0);
    if (!changed) return;
    if (!capture->IsRunning() && capture->PluggedDevice() != -1) capture->SelectDevice(capture->PluggedDevice());
    m_menu.Build();
}

void CGaugeApp::DrawPicture(yGfx& gfx) {
    // The camera picture, made or made anew for the format the camera delivers, in its
    // own shape between black bars, or stretched over the 800 x 600 area after A; the
    // pipeline shrinks larger pictures to that place.
    if (m_parts.capture) m_parts.capture->SetStretched(m_model.pictureStretched);
    m_picture.Draw(gfx, m_parts.capture ? m_parts.capture->renderer() : nullptr, m_model.pictureStretched,
                   m_model.pictureTurned);
}

void CGaugeApp::DrawScale(yGfx& gfx) { gfx.DrawSurfaceById(m_scale.SurfaceId(), 0, 0); }

void CGaugeApp::DrawHelpLines(yGfx& gfx) {
    // White with a shadow, right-aligned; their texts are made once.
    yTextCache* cache = gfx.GetTextCache();
    if (!cache) return;
    ySurfaceManager* surfaces = gfx.GetSurfaceManager();
    yRect area;
    for (int i = 0; i < 3; ++i) {
        CGaugeText& line = m_texts.help[i];
        if (line.text.Length() == 0) line.text = kHelpLines[i].text;
        cache->Print(line.id, &line.text, -2, kHelpLines[i].y, kHelpLines[i].pointSize, 1, 1, kWhite, -1);
        // Where it stands, for the pointer that shows the panel of keys.
        const ySurface* shown = surfaces ? surfaces->Get(cache->SurfaceId(line.id)) : nullptr;
        if (!shown) continue;
        const yRect r(yTextCache::Place(-2, gfx.GetWidth(), shown->width), kHelpLines[i].y, shown->width, shown->height);
        if (area.w == 0) {
            area = r;
            continue;
        }
        const int32_t right = std::max(area.x + area.w, r.x + r.w), bottom = std::max(area.y + area.h, r.y + r.h);
        area.x = std::min(area.x, r.x);
        area.y = std::min(area.y, r.y);
        area.w = right - area.x;
        area.h = bottom - area.y;
    }
    m_texts.helpArea = area;
}

void CGaugeApp::DrawNotes(yGfx& gfx) {
    // The measuring line's readout, the notes band (the tools' notes and the picture
    // source's notice) and the panel of keys.
    yTextCache* cache = gfx.GetTextCache();
    if (!cache) return;
    m_notices.Show(m_tools.Notes());
    m_tools.Draw(&gfx, cache);
}

void CGaugeApp::DrawLoupe(yGfx& gfx) {
    // Over everything but the menu: the loupe at the pointer, while L shows it; a drag
    // of the pivot or of a measuring line holds the button.
    if (const yFramework* fw = yFramework::Instance())
        m_loupe.Draw(gfx, fw->mouseX, fw->mouseY, fw->leftButtonDown || m_tools.State().dragging);
}

void CGaugeApp::DrawGui(yGfx& gfx) {
    // On top: the camera menu.
    if (!m_parts.gui) return;
    m_parts.gui->Update();
    m_parts.gui->Draw(gfx.GetScreenSurface());
}

// ---- events ---------------------------------------------------------------------------

// The way of an event, step by step, until a step takes it.
const CGaugeApp::EventStep CGaugeApp::kEventSteps[] = {
    &CGaugeApp::TrackShift,
    &CGaugeApp::QuitKeys,
    &CGaugeApp::EndMeasuringDrag,
    &CGaugeApp::OfferToGui,
    &CGaugeApp::CycleColour,
    &CGaugeApp::FileKeys,
    &CGaugeApp::ToolsInput,
};

void CGaugeApp::HandleEvent(SDL_Event* event) {
    if (!event) return;
    for (const EventStep step : kEventSteps)
        if ((this->*step)(*event)) return;
}

bool CGaugeApp::TrackShift(const SDL_Event& event) {
    // The Shift keys as they go down and up, and Shift at a left press; takes nothing.
    m_shift.Track(&event);
    return false;
}

bool CGaugeApp::QuitKeys(const SDL_Event& event) {
    // Escape with any modifiers, 'q' with left Alt (right Alt does not).
    if (event.type != SDL_KEYDOWN) return false;
    const SDL_keysym& key = event.key.keysym;
    if (key.sym != SDLK_ESCAPE && !(key.sym == SDLK_q && (key.mod & KMOD_LALT))) return false;
    if (yFramework::Instance()) yFramework::Instance()->quit = true;
    return true;
}

bool CGaugeApp::EndMeasuringDrag(const SDL_Event& event) {
    // The release that ends a measuring drag is the drag's: it clicks no camera button.
    return m_tools.EndDrag(&event);
}

bool CGaugeApp::OfferToGui(const SDL_Event& event) {
    // What the GUI consumes goes no further. It never consumes the right button, so a
    // right click on a camera button still cycles the colour.
    CGuiInputHandler* input = CGuiInputHandler::Instance();
    return input && input->HandleEvent(&event);
}

bool CGaugeApp::CycleColour(const SDL_Event& event) {
    // The right button cycles the line colour: white, black, red, white, ...; the
    // tools see the press as well.
    if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_RIGHT) return false;
    m_model.colourStep = static_cast<uint16_t>(m_model.colourStep + 1);
    if (m_model.colourStep > 2) m_model.colourStep = 0;
    for (int c = 0; c < 3; ++c) m_model.lineColour[c] = kLineColours[m_model.colourStep][c];
    m_scale.Draw();
    return false;
}

bool CGaugeApp::FileKeys(const SDL_Event& event) {
    // While a file plays: F pauses it, and its keys step and seek it.
    return m_files.HandleEvent(&event);
}

bool CGaugeApp::ToolsInput(const SDL_Event& event) {
    // Their keys and the press of a measuring drag.
    m_tools.HandleEvent(&event);
    return true;
}
