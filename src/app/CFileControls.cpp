/*
 * Turns key presses into calls on the capture manager's player, and the player's state into model
 * flags and a note. HandleEvent looks the key up in kKeys and calls the bound method; Follow reads
 * the state back once a frame. Both fetch the player afresh through Player, so no pointer to it is
 * kept between calls.
 */
#include "app/CFileControls.h"

#include <cstdio>

#include "app/CGaugeModel.h"
#include "app/CGaugeSubsystems.h"
#include "app/CGaugeTexts.h"
#include "capture/CVideoCapture.h"

namespace {

// Shift and the lock keys are not in the mask, so the file's keys still work with Num Lock or Caps
// Lock on.
constexpr int kChordModifiers = KMOD_CTRL | KMOD_ALT | KMOD_META;

// A time in ns as minutes, seconds and hundredths (cut), hours in front from the first
// hour on.
void FormatTime(int64_t ns, char* out, size_t capacity) {
    const long long cs = ns > 0 ? static_cast<long long>(ns / 10000000) : 0;
    // For 3723040000000 ns, cs is 372304: 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4
    // hundredths, printed as 1:02:03.04.
    const long long hours = cs / 360000, minutes = cs / 6000 % 60, seconds = cs / 100 % 60, hundredths = cs % 100;
    if (hours > 0)
        std::snprintf(out, capacity, "%lld:%02lld:%02lld.%02lld", hours, minutes, seconds, hundredths);
    else
        std::snprintf(out, capacity, "%02lld:%02lld.%02lld", minutes, seconds, hundredths);
}

// text becomes the units of wide when it holds others; a text that stays keeps its
// storage and its rendering in the cache.
void Keep(yString& text, const char16_t* wide) {
    const yWChar* w = text.WStr();
    uint32_t i = 0;
    bool same = w && text.Length() > 0;
    for (; same && wide[i] && i < text.Length(); ++i) same = w[i] == wide[i];
    // Both must end at the same unit, or a prefix would pass as equal: with "paused" held and
    // "paused: 00:04.92" wanted, the loop stops at 6 with same still true, and wide[6] is the
    // colon.
    if (!same || wide[i] != 0 || i != text.Length()) text = wide;
}

}  // namespace

// The file's keys: a key, its action and the action's amount.
const CFileControls::KeyBinding CFileControls::kKeys[] = {
    {SDLK_f, &CFileControls::TogglePause, 0},
    {SDLK_PERIOD, &CFileControls::Step, 1},
    {SDLK_COMMA, &CFileControls::Step, -1},
    {SDLK_PAGEDOWN, &CFileControls::Skip, CFilePlayer::kSkipSeconds},
    {SDLK_PAGEUP, &CFileControls::Skip, -CFilePlayer::kSkipSeconds},
    {SDLK_HOME, &CFileControls::First, 0},
};

CFileControls::CFileControls(CGaugeModel& model, CGaugeTexts& texts, CGaugeSubsystems& parts)
    : m_model(model), m_texts(texts), m_parts(parts) {}

CFilePlayer* CFileControls::Player() const {
    CFilePlayer* player = m_parts.capture ? m_parts.capture->player() : nullptr;
    // A failed player counts as none, so HandleEvent leaves its keys to the next handler and
    // Follow clears both flags.
    return player && !player->Failed() ? player : nullptr;
}

bool CFileControls::HandleEvent(const SDL_Event* event) {
    if (!event || event->type != SDL_KEYDOWN) return false;
    const SDL_keysym& key = event->key.keysym;
    if (key.mod & kChordModifiers) return false;
    CFilePlayer* player = Player();
    if (!player) return false;
    for (const KeyBinding& k : kKeys) {
        if (key.sym != k.key) continue;
        (this->*k.act)(*player, k.amount);
        return true;
    }
    return false;
}

void CFileControls::TogglePause(CFilePlayer& player, int) { player.TogglePause(); }
void CFileControls::Step(CFilePlayer& player, int amount) { player.Step(amount); }
void CFileControls::Skip(CFilePlayer& player, int amount) { player.Skip(amount); }
void CFileControls::First(CFilePlayer& player, int) { player.First(); }

void CFileControls::Follow() {
    CFilePlayer* player = Player();
    m_model.filePlays = player != nullptr;
    m_model.positionShown = player && player->Paused();
    // The old note stays in the text while the flag is off; the call that raises the flag also
    // brings the text up to date.
    if (!m_model.positionShown) return;
    char16_t note[kNoteCapacity];
    FormatPosition(player->Shown(), note, kNoteCapacity);
    Keep(m_texts.position.text, note);
}

void CFileControls::FormatPosition(const CFilePlayer::Position& p, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return;
    char time[32];
    FormatTime(p.time, time, sizeof time);
    char text[kNoteCapacity];
    if (!p.shown)
        std::snprintf(text, sizeof text, "paused");
    else if (p.frame < 0)
        std::snprintf(text, sizeof text, "paused: %s", time);
    else if (p.frames <= 0)
        std::snprintf(text, sizeof text, "paused: frame %lld, %s", static_cast<long long>(p.frame), time);
    else
        std::snprintf(text, sizeof text, "paused: frame %lld of %lld, %s", static_cast<long long>(p.frame),
                      static_cast<long long>(p.frames), time);
    // ASCII, unit for unit.
    size_t i = 0;
    // Stops one unit short of capacity to leave room for the zero; a longer note is cut.
    for (; text[i] && i + 1 < capacity; ++i) out[i] = char16_t(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}
