/*
 * Gives GUI tests their events, a journal of what happens to elements, counters for rendering
 * work, and a pixel check of the screen. Tracked elements append to one journal shared by the
 * whole process, so the fixture clears it and the static counters before each test. The fixture
 * also installs the counting text hooks and graphics system before the back-end starts. For
 * pictures, a font opened separately through SDL_ttf yields alpha masks, which tests put into an
 * ElementPicture, and ComparePicture works out from these what each pixel on the screen should be.
 */
#include "yGuiTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "gfx/yGLDevice.h"
#include "text/yTextHooks.h"
#include "yFontTestSupport.h"

namespace guitest {

// ---- events --------------------------------------------------------------------------

namespace {

// Zeroes the whole union before setting the type, so fields that a builder leaves alone, such as
// key modifiers or relative motion, read as 0 instead of stack garbage.
SDL_Event Blank(uint8_t type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

}  // namespace

SDL_Event Key(uint8_t type, SDLKey key) {
    SDL_Event e = Blank(type);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

// Coordinates narrow to 16 bits without a check: -1 arrives as 65535.
SDL_Event Motion(int x, int y) {
    SDL_Event e = Blank(SDL_MOUSEMOTION);
    e.motion.x = Uint16(x);
    e.motion.y = Uint16(y);
    return e;
}

SDL_Event MouseButton(uint8_t type, int button, int x, int y) {
    SDL_Event e = Blank(type);
    e.button.button = Uint8(button);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    return e;
}

// ---- the journal -----------------------------------------------------------------------

std::vector<std::string>& Journal() {
    // Built on first use and kept until the process ends, so entries carry over between tests
    // unless someone clears them.
    static std::vector<std::string> journal;
    return journal;
}

int Count(const std::string& entry) { return int(std::count(Journal().begin(), Journal().end(), entry)); }

int CountPrefix(const std::string& prefix) {
    int n = 0;
    // An entry shorter than the prefix compares unequal, and an empty prefix counts every entry.
    // "click:a" as prefix also counts "click:ab", which Count would not.
    for (const std::string& e : Journal()) n += e.compare(0, prefix.size(), prefix) == 0;
    return n;
}

std::string JournalText() {
    std::string s;
    for (const std::string& e : Journal()) s += (s.empty() ? "" : " ") + e;
    return s;
}

namespace {

void Record(const char* what, const CGuiObject* e) { Journal().push_back(std::string(what) + ":" + e->LogName()); }

// Called from the destructors of the tracked classes, where the base part of the element is still
// alive and LogName can still be read. The entry tells whether the element died before or after
// the input handler.
void RecordDestruction(const CGuiObject* e) {
    Record(CGuiInputHandler::Instance() ? "destroy" : "destroy-without-input", e);
}

}  // namespace

// Journalled before the base call, so entries that the base call causes stand after this one.
void TrackedButton::OnFocus(bool on) {
    Record(on ? "focus+" : "focus-", this);
    CGuiButton::OnFocus(on);
}

std::string KeyText(const SDL_Event& event) {
    std::string s = event.type == SDL_KEYDOWN ? "key down " : event.type == SDL_KEYUP ? "key up " : "key ? ";
    switch (event.key.keysym.sym) {
        case SDLK_RETURN: return s + "RETURN";
        case SDLK_SPACE: return s + "SPACE";
        case SDLK_KP_ENTER: return s + "KP_ENTER";
        case SDLK_UP: return s + "UP";
        case SDLK_DOWN: return s + "DOWN";
        case SDLK_LEFT: return s + "LEFT";
        case SDLK_RIGHT: return s + "RIGHT";
        // Keys without a name here appear as their SDL number, so SDLK_a going down gives "key
        // down 97".
        default: return s + std::to_string(int(event.key.keysym.sym));
    }
}

bool TrackedButton::HandleKey(const SDL_Event* event) {
    // A null event leaves no entry but still reaches the base class, whose answer is returned.
    if (event) Record(KeyText(*event).c_str(), this);
    return CGuiButton::HandleKey(event);
}

void TrackedButton::Activate() {
    Record("activate", this);
    CGuiButton::Activate();
}

// Entries made by the callback stand before "click". The button must outlive its callback, because
// the entry takes the name from the button itself.
int TrackedButton::Click() {
    const int result = CGuiButton::Click();
    // Reads the button after its callback has run.
    Record("click", this);
    return result;
}

TrackedButton::~TrackedButton() { RecordDestruction(this); }

TrackedLabel::~TrackedLabel() { RecordDestruction(this); }

void StyleAsMenuHeading(CGuiLabel* label) {
    label->SetPosition(5, 0);
    label->SetText("Video Devices:");
    label->SetFontSize(20);
    label->SetFontStyle(1);
    label->SetShadow(2, yPackColor(10, 10, 10));
}

void StyleAsCameraButton(CGuiButton* button, int n, const char* text, bool selected) {
    button->SetPosition(5, 25 * n + 30);
    button->SetText(text);
    button->SetFontSize(15);
    button->SetBackground(true, yPackColor(150, 150, 150));
    button->SetBorder(true, yPackColor(200, 200, 200));
    button->SetTextColor(yPackColor(0, 0, 0));
    button->SetHighlightTextColor(yPackColor(255, 255, 255));
    // Must follow the general styling: the text colour set here replaces the black one above.
    if (selected) {
        button->SetEnabled(false);
        button->SetTextColor(yPackColor(20, 20, 80));
        button->SetFontStyle(1);
    }
}

std::string Names(CGui& gui) {
    std::string s;
    const yList& list = gui.GetObjects();
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CGuiObject* e = static_cast<const CGuiObject*>(list.GetAtIndex(i));
        s += (s.empty() ? "" : " ") + std::string(e->LogName());
    }
    return s;
}

// The pointers are the list's own entries, not copies, so they are good only as long as the list
// keeps those lines.
std::vector<const CGuiTextLine*> Lines(const yList& lines) {
    std::vector<const CGuiTextLine*> out;
    for (uint32_t i = 0; i < lines.Count(); ++i) out.push_back(static_cast<const CGuiTextLine*>(lines.GetAtIndex(i)));
    return out;
}

std::string LineTexts(const yList& lines) {
    std::string s;
    // A line whose CStr() is null shows as "[]", because building a std::string from a null
    // pointer is undefined.
    for (const CGuiTextLine* l : Lines(lines)) s += "[" + std::string(l->text.CStr() ? l->text.CStr() : "") + "]";
    return s;
}

// ---- counting ------------------------------------------------------------------------------

int CountingFontSystem::renders = 0;
// Static because the font system is made inside a hook, where a test has no object of its own to
// ask.
int CountingFontSystem::justified = 0;

int32_t CountingFontSystem::RenderText(const yString* text) {
    ++renders;
    return yFontSystem_SDL::RenderText(text);
}

int32_t CountingFontSystem::RenderTextJustified(int32_t width, const yString* text) {
    ++justified;
    return yFontSystem_SDL::RenderTextJustified(width, text);
}

namespace {

// The hook gets no arguments and takes the graphics system from yGfx::Instance(), which therefore
// has to be set before the hook runs.
yFontSystem* CreateCountingFonts() {
    yFontSystem* fonts = new CountingFontSystem(yGfx::Instance());
    fonts->SetColorRGB(255, 255, 255);
    fonts->SetBackgroundColorRGB(0, 0, 0);
    return fonts;
}

void DestroyFonts(yFontSystem* fonts) { delete fonts; }

}  // namespace

const yGfxTextHooks* CountingTextHooks() {
    static const yGfxTextHooks hooks = {CreateCountingFonts, DestroyFonts, yTextHooks()->createTextCache,
                                        yTextHooks()->destroyTextCache};
    return &hooks;
}

// Counts the call before making the surface, so a creation that fails is counted too.
ySurface* CountingGfx::CreateSurface() {
    ++created;
    return yGfx_SDL_DirectX::CreateSurface();
}

void GuiScreenTest::SetUp() {
    yDisplayTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    CountingFontSystem::renders = CountingFontSystem::justified = 0;
    Journal().clear();
    yGfx::SetTextHooks(CountingTextHooks());
    counting = new CountingGfx;
    // gfx takes ownership here; counting remains a plain pointer to the same object, kept to reach
    // its counter.
    gfx.reset(counting);
    yGfx::SetInstance(gfx.get());
    ASSERT_TRUE(StartGfx(800, 600, 32));
    fonts = gfx->GetFontSystem();
    ASSERT_NE(fonts, nullptr);
    ASSERT_EQ(fonts->AddSystemFont("Arial", 18, true), 0);
    gui = new CGui;
    ASSERT_TRUE(gui->Init());
    gui->SetStickyFocus(false);
}

// The GUI goes first, while the graphics system still exists, and the hooks are removed only after
// the base class has torn down. If SetUp stopped early, gui is null and the delete does nothing.
void GuiScreenTest::TearDown() {
    delete gui;
    gui = nullptr;
    yDisplayTest::TearDown();
    yGfx::SetTextHooks(nullptr);
}

void GuiScreenTest::GuiFrame() {
    Frame([&] {
        gui->Update();
        gui->Draw(Screen());
    });
}

uint64_t GuiScreenTest::Uploads() const { return gfx->GetDevice() ? gfx->GetDevice()->TextureUploadCount() : 0; }

// ---- the independent measure -------------------------------------------------------------

FontOracle::FontOracle(int pointSize, int style) {
    // SDL_ttf counts its initialisations, so remembering success lets the destructor pair it with
    // exactly one TTF_Quit and leave the library running for other users.
    ttf_ = TTF_Init() == 0;
    const std::string file = pgtest::MatchFontFile("Liberation Sans:style=Regular");
    if (!ttf_ || file.empty()) return;
    font_ = TTF_OpenFont(file.c_str(), pointSize);
    if (font_) TTF_SetFontStyle(font_, style);
}

FontOracle::~FontOracle() {
    if (font_) TTF_CloseFont(font_);
    if (ttf_) TTF_Quit();
}

// Returns 0 for a missing font, an empty text and a failed measurement alike, so check Ok() before
// relying on a width.
int FontOracle::Width(const std::string& text) const {
    int w = 0, h = 0;
    if (!font_ || text.empty() || TTF_SizeText(font_, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

int FontOracle::Height(const std::string& text) const {
    int w = 0, h = 0;
    if (!font_ || text.empty() || TTF_SizeText(font_, text.c_str(), &w, &h) != 0) return 0;
    return h;
}

std::vector<uint8_t> FontOracle::Alpha(const std::string& text, int* w, int* h) const {
    std::vector<uint8_t> alpha;
    *w = *h = 0;
    if (!font_ || text.empty()) return alpha;
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* s = TTF_RenderText_Blended(font_, text.c_str(), white);
    if (!s) return alpha;
    SDL_LockSurface(s);
    *w = s->w;
    *h = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint32_t v = 0;
            // Rows are pitch bytes apart, which can exceed 4 * w. Copying the bytes avoids
            // alignment and aliasing trouble; a pixel 0x80FFFFFF with its alpha in the top byte
            // gives 128.
            std::memcpy(&v, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
            alpha.push_back(uint8_t((v & s->format->Amask) >> s->format->Ashift));
        }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return alpha;
}

// Leaves ownColor off, so the mask takes the element's text colour; for a shadow the caller sets
// ownColor and color afterwards. A text that cannot be rendered gives a 0 x 0 mask that covers no
// pixel.
LineMask Mask(const FontOracle& font, const std::string& text, int x, int y) {
    LineMask m;
    m.x = x;
    m.y = y;
    m.alpha = font.Alpha(text, &m.w, &m.h);
    return m;
}

std::string ComparePicture(const yScreenPicture& screen, const ElementPicture& e) {
    std::ostringstream out;
    int bad = 0;
    auto report = [&](int x, int y, const yTestColor& want, const yTestColor& got) {
        // Every difference is counted, but only the first six are written out.
        if (bad++ < 6) out << "pixel (" << x << ", " << y << "): expected " << ToString(want) << ", got " << ToString(got) << "\n";
    };
    auto near = [](const yTestColor& a, const yTestColor& b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    const yTestColor black{0, 0, 0};
    // Goes two pixels beyond each edge to catch drawing outside the element. Border and
    // surroundings must match exactly; only composed pixels get the tolerance.
    for (int j = -2; j < e.h + 2; ++j)
        for (int i = -2; i < e.w + 2; ++i) {
            const int sx = e.x0 + i, sy = e.y0 + j;
            if (sx < 0 || sy < 0 || sx >= screen.Width() || sy >= screen.Height()) continue;
            const yTestColor got = screen.At(sx, sy);
            if (i < 0 || j < 0 || i >= e.w || j >= e.h) {
                if (!(got == black)) report(sx, sy, black, got);
                continue;
            }
            if (e.border && (i == 0 || j == 0 || i == e.w - 1 || j == e.h - 1)) {
                if (!(got == e.borderColor)) report(sx, sy, e.borderColor, got);
                continue;
            }
            // The element's own surface: the fill, then every rendering whose rectangle
            // covers the pixel composed over it by the graphics system's in-memory blit
            // (a destination without alpha takes the source as it is; otherwise
            // o = ((255 - m) * da) >> 8, d = ((d * o) >> 8) + ((s * m) >> 8) and
            // da = ((da * o) >> 8) + ((m * m) >> 8)).
            unsigned c[3] = {e.fill.r, e.fill.g, e.fill.b};
            unsigned a = e.background ? 255 : 0;
            for (const LineMask& m : e.lines) {
                const int ai = i - m.x, aj = j - m.y;
                if (ai < 0 || aj < 0 || ai >= m.w || aj >= m.h) continue;
                const unsigned sa = m.alpha[size_t(aj) * m.w + ai];
                const yTestColor col = m.ownColor ? m.color : e.text;
                const unsigned sc[3] = {col.r, col.g, col.b};
                // Without a background the first covering mask is copied as it is. Where its alpha
                // is 0, the next mask is copied as well.
                if (a == 0) {
                    for (int k = 0; k < 3; ++k) c[k] = sc[k];
                    a = sa;
                } else {
                    // Fill 150 at alpha 255 under black text with mask 128: o = 126, the colour
                    // becomes 73 and the alpha 125 + 64 = 189, which shows as 54 on the black
                    // screen. Even mask 0 changes the pixel (150 becomes 148, alpha 253), so the
                    // size of a mask's rectangle matters, not just its glyphs.
                    const unsigned o = ((255 - sa) * a) >> 8;
                    for (int k = 0; k < 3; ++k) c[k] = ((c[k] * o) >> 8) + ((sc[k] * sa) >> 8);
                    a = ((a * o) >> 8) + ((sa * sa) >> 8);
                }
            }
            // Drawn over the black screen, blended by its alpha.
            const yTestColor want{uint8_t((c[0] * a + 127) / 255), uint8_t((c[1] * a + 127) / 255),
                                  uint8_t((c[2] * a + 127) / 255)};
            if (!near(got, want)) report(sx, sy, want, got);
        }
    if (bad) out << bad << " pixels differ";
    return out.str();
}

}  // namespace guitest
