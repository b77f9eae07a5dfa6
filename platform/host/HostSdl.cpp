// The SDL2 back end: a real window, keyboard, mouse, wheel, clipboard and sound.
#include "platform/host/Host.h"
#include "platform/host/HostSignals.h"
#include "platform/host/HostText.h"
#include "platform/host/HostX11.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

namespace vumo::host {

namespace {

// PC scan codes (set 1) of the keys, by SDL scan code.
uint8_t PcScanCode(SDL_Scancode sc, bool& extended) {
    extended = false;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kLetterScanCodes[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return static_cast<uint8_t>(2 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return static_cast<uint8_t>(59 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_F11:
        return 87;
    case SDL_SCANCODE_F12:
        return 88;
    case SDL_SCANCODE_ESCAPE:
        return 1;
    case SDL_SCANCODE_MINUS:
        return 12;
    case SDL_SCANCODE_EQUALS:
        return 13;
    case SDL_SCANCODE_BACKSPACE:
        return 14;
    case SDL_SCANCODE_TAB:
        return 15;
    case SDL_SCANCODE_LEFTBRACKET:
        return 26;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 27;
    case SDL_SCANCODE_RETURN:
        return 28;
    case SDL_SCANCODE_LCTRL:
        return 29;
    case SDL_SCANCODE_RCTRL:
        extended = true;
        return 29;
    case SDL_SCANCODE_SEMICOLON:
        return 39;
    case SDL_SCANCODE_APOSTROPHE:
        return 40;
    case SDL_SCANCODE_GRAVE:
        return 41;
    case SDL_SCANCODE_LSHIFT:
        return 42;
    case SDL_SCANCODE_BACKSLASH:
        return 43;
    case SDL_SCANCODE_COMMA:
        return 51;
    case SDL_SCANCODE_PERIOD:
        return 52;
    case SDL_SCANCODE_SLASH:
        return 53;
    case SDL_SCANCODE_RSHIFT:
        return 54;
    case SDL_SCANCODE_LALT:
        return 56;
    case SDL_SCANCODE_RALT:
        extended = true;
        return 56;
    case SDL_SCANCODE_SPACE:
        return 57;
    case SDL_SCANCODE_KP_ENTER:
        extended = true;
        return 28;
    case SDL_SCANCODE_KP_7:
        return 71;
    case SDL_SCANCODE_KP_8:
        return 72;
    case SDL_SCANCODE_KP_9:
        return 73;
    case SDL_SCANCODE_KP_MINUS:
        return 74;
    case SDL_SCANCODE_KP_4:
        return 75;
    case SDL_SCANCODE_KP_5:
        return 76;
    case SDL_SCANCODE_KP_6:
        return 77;
    case SDL_SCANCODE_KP_PLUS:
        return 78;
    case SDL_SCANCODE_KP_1:
        return 79;
    case SDL_SCANCODE_KP_2:
        return 80;
    case SDL_SCANCODE_KP_3:
        return 81;
    case SDL_SCANCODE_KP_0:
        return 82;
    case SDL_SCANCODE_KP_PERIOD:
        return 83;
    case SDL_SCANCODE_HOME:
        extended = true;
        return 71;
    case SDL_SCANCODE_UP:
        extended = true;
        return 72;
    case SDL_SCANCODE_PAGEUP:
        extended = true;
        return 73;
    case SDL_SCANCODE_LEFT:
        extended = true;
        return 75;
    case SDL_SCANCODE_RIGHT:
        extended = true;
        return 77;
    case SDL_SCANCODE_END:
        extended = true;
        return 79;
    case SDL_SCANCODE_DOWN:
        extended = true;
        return 80;
    case SDL_SCANCODE_PAGEDOWN:
        extended = true;
        return 81;
    case SDL_SCANCODE_INSERT:
        extended = true;
        return 82;
    case SDL_SCANCODE_DELETE:
        extended = true;
        return 83;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 86;
    default:
        return 0;
    }
}

// Virtual key of an SDL key. Letters follow the layout; the numeric keypad gives navigation
// keys while Num Lock is off.
uint8_t VirtualKeyOf(const SDL_Keysym& ks) {
    SDL_Keycode k = ks.sym;
    if (k >= 'a' && k <= 'z') return static_cast<uint8_t>(k - 'a' + 'A');
    if (k >= '0' && k <= '9') return static_cast<uint8_t>(k);
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<uint8_t>(VkF1 + (k - SDLK_F1));
    const bool numLock = (ks.mod & KMOD_NUM) != 0;
    switch (ks.scancode) {
    case SDL_SCANCODE_KP_7:
        return numLock ? VkNumpad0 + 7 : VkHome;
    case SDL_SCANCODE_KP_8:
        return numLock ? VkNumpad0 + 8 : VkUp;
    case SDL_SCANCODE_KP_9:
        return numLock ? VkNumpad0 + 9 : VkPrior;
    case SDL_SCANCODE_KP_4:
        return numLock ? VkNumpad0 + 4 : VkLeft;
    case SDL_SCANCODE_KP_5:
        return numLock ? VkNumpad0 + 5 : 0x0C;
    case SDL_SCANCODE_KP_6:
        return numLock ? VkNumpad0 + 6 : VkRight;
    case SDL_SCANCODE_KP_1:
        return numLock ? VkNumpad0 + 1 : VkEnd;
    case SDL_SCANCODE_KP_2:
        return numLock ? VkNumpad0 + 2 : VkDown;
    case SDL_SCANCODE_KP_3:
        return numLock ? VkNumpad0 + 3 : VkNext;
    case SDL_SCANCODE_KP_0:
        return numLock ? VkNumpad0 : VkInsert;
    case SDL_SCANCODE_KP_PERIOD:
        return numLock ? 0x6E : VkDelete;
    case SDL_SCANCODE_KP_ENTER:
        return VkReturn;
    default:
        break;
    }
    switch (k) {
    case SDLK_BACKSPACE:
        return VkBack;
    case SDLK_TAB:
        return VkTab;
    case SDLK_RETURN:
        return VkReturn;
    case SDLK_ESCAPE:
        return VkEscape;
    case SDLK_SPACE:
        return VkSpace;
    case SDLK_PAGEUP:
        return VkPrior;
    case SDLK_PAGEDOWN:
        return VkNext;
    case SDLK_END:
        return VkEnd;
    case SDLK_HOME:
        return VkHome;
    case SDLK_LEFT:
        return VkLeft;
    case SDLK_UP:
        return VkUp;
    case SDLK_RIGHT:
        return VkRight;
    case SDLK_DOWN:
        return VkDown;
    case SDLK_INSERT:
        return VkInsert;
    case SDLK_DELETE:
        return VkDelete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VkControl;
    case SDLK_LALT:
    case SDLK_RALT:
        return VkMenu;
    default:
        return VkOther;
    }
}

// The display's connection was lost (the X server ended): nothing may touch the display any more
// (a call that waits for its answer would wait for ever), and the program ends as a request from
// outside makes it end, as File, Exit does.
bool gDisplayLost = false;

void OnDisplayLost() {
    gDisplayLost = true;
    RequestQuit();
}

class SdlBackend : public Backend {
  public:
    SdlBackend() : translator_([this](const Message& m) { PostMessage(m); }) {
        gDisplayLost = false;
    }
    ~SdlBackend() override {
        if (audio_) SDL_CloseAudioDevice(audio_);
        // Without its display, SDL's clean-up would wait for the window's answers for ever.
        if (gDisplayLost) return;
        for (SDL_Cursor* c : cursors_)
            if (c) SDL_FreeCursor(c);
        DestroyWindow();
        if (inited_) SDL_Quit();
    }
    const char* Name() const override { return "sdl"; }

    bool ShowStartFailure(const std::string& titleUtf8, const std::string& textUtf8) override {
        // SDL opens its message window without a window of the program (and before SDL_Init).
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8.c_str(), textUtf8.c_str(),
                                     nullptr) == 0)
            return true;
        return Backend::ShowStartFailure(titleUtf8, textUtf8);
    }

    bool CreateWindow(int x, int y, int width, int height) override {
        if (!inited_) {
            SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
            // The window surface only takes a copy of the framebuffer: the display's own
            // framebuffer does that, without a renderer that would load a (software) OpenGL
            // stack of tens of megabytes at start.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            // SDL's own handlers would make SIGTERM and SIGINT the window's close message, which
            // runs the exit routine with its questions: a request to end asks nothing.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            // SDL_Init may fork (the session bus is started on demand) and the child allocates
            // before it execs: with another thread running, a lock that thread held stays held in
            // the child for ever, and the program waits for the child. So nothing else runs yet,
            // and until SDL_Init is back SIGTERM and SIGINT end the program as they do by default
            // (there is nothing to save), rather than being noted where nobody looks.
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                NoWindow(SDL_GetError());
                return false;
            }
            inited_ = true;
            InstallQuitSignals();
            // The font configuration loads while the window is made: the first frame needs both.
            StartFontSetup();
            // Without a display SDL falls back to drivers that draw into memory only: the
            // program would run on, unseen, waiting for input that cannot come.
            const char* driver = SDL_GetCurrentVideoDriver();
            const char* asked = std::getenv("SDL_VIDEODRIVER");
            if (driver && !(asked && *asked) &&
                (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                 std::strcmp(driver, "evdev") == 0)) {
                SDL_Quit();
                inited_ = false;
                const char* x11 = std::getenv("DISPLAY");
                const char* wayland = std::getenv("WAYLAND_DISPLAY");
                if ((x11 && *x11) || (wayland && *wayland))
                    NoWindow("the display named in DISPLAY or WAYLAND_DISPLAY cannot be opened");
                else
                    NoWindow("there is no display (DISPLAY and WAYLAND_DISPLAY are not set)");
                return false;
            }
        }
        window_ =
            SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            NoWindow(SDL_GetError());
            return false;
        }
        WatchX11Connection(window_, OnDisplayLost);
        SDL_StartTextInput();
        SyncSize();
        return true;
    }
    void ShowWindow(ShowMode mode) override {
        if (!Live()) return;
        if (mode == ShowMode::Hidden) {
            SDL_HideWindow(window_);
            return;
        }
        SDL_ShowWindow(window_);
        if (mode == ShowMode::Maximized) SDL_MaximizeWindow(window_);
        SyncSize();
        RequestPaint();
    }
    void DestroyWindow() override {
        if (Live()) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    bool HasWindow() const override { return window_ != nullptr; }
    void SetTitle(const std::string& utf8) override {
        title_ = utf8;
        if (Live()) SDL_SetWindowTitle(window_, utf8.c_str());
    }
    std::string Title() const override { return title_; }
    void GetWindowOrigin(int& x, int& y) override {
        x = y = 0;
        if (Live()) SDL_GetWindowPosition(window_, &x, &y);
    }
    void SetMousePos(int x, int y) override {
        if (Live()) SDL_WarpMouseGlobal(x, y);
    }
    // Positions outside the window arrive while a button is held (SDL's automatic capture);
    // a permanent grab would take the mouse away from the rest of the desktop.
    void CaptureMouse(bool capture) override { captured_ = capture; }
    void ShowSystemCursor(bool show) override {
        if (Live()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
    void SetPointerShape(PointerShape shape) override {
        static constexpr SDL_SystemCursor kShapes[4] = {
            SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_WAIT, SDL_SYSTEM_CURSOR_CROSSHAIR,
            SDL_SYSTEM_CURSOR_HAND};
        const int i = static_cast<int>(shape);
        if (!inited_ || gDisplayLost || i < 0 || i >= 4) return;
        if (!cursors_[i]) cursors_[i] = SDL_CreateSystemCursor(kShapes[i]);
        if (cursors_[i]) SDL_SetCursor(cursors_[i]);
    }

    bool PollMessage(Message& m) override {
        if (TakeQueued(m)) return true;
        if (gDisplayLost) return false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e);
        if (dirty_) {
            Present();
            dirty_ = false;
            lastPresent_ = Ticks();
        }
        return TakeQueued(m);
    }

    void Present() override {
        if (!Live()) return;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        int w = std::min(surface->w, fb_.width), h = std::min(surface->h, fb_.height);
        if (w > 0 && h > 0) {
            SDL_LockSurface(surface);
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, fb_.pixels.data(), fb_.width * 4,
                              surface->format->format, surface->pixels, surface->pitch);
            SDL_UnlockSurface(surface);
        }
        SDL_UpdateWindowSurface(window_);
    }

    uint32_t Ticks() override { return SDL_GetTicks(); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }
    bool WaitEvent(uint32_t ms) override {
        if (MessageWaiting()) return true;
        // What the program drew since the last poll is shown before it sleeps.
        if (dirty_) {
            Present();
            dirty_ = false;
            lastPresent_ = Ticks();
        }
        // SDL wakes on the display's events only; a request to end from a signal is looked for
        // between slices.
        constexpr uint32_t kSliceMs = 500;
        const uint32_t start = Ticks();
        for (;;) {
            const uint32_t spent = Ticks() - start;
            if (spent >= ms) return false;
            const uint32_t slice = std::min(ms - spent, kSliceMs);
            if (gDisplayLost) {
                SDL_Delay(slice);
            } else if (SDL_WaitEventTimeout(nullptr, static_cast<int>(slice)) != 0) {
                return true;
            }
            if (QuitPending()) return true;
        }
    }
    LocalTime Now() override {
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(ms.count())};
    }

    void Beep(int kind) override {
        // Short tones in place of the desktop's event sounds: a higher tone for information.
        double freq = kind == 2 ? 880 : kind == 5 ? 330 : kind == 4 ? 660 : 520;
        QueueTone(freq, 120);
    }
    bool PlayWave(const std::string& path) override {
        if (!OpenAudio()) return false;
        SDL_AudioSpec format;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len)) return false;
        SDL_ClearQueuedAudio(audio_); // play from the start, not after the last sound
        SDL_AudioCVT cvt;
        bool ok = true;
        if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, 1,
                              22050) < 0) {
            ok = false;
        } else if (cvt.needed) {
            std::vector<Uint8> data(static_cast<size_t>(len) * cvt.len_mult);
            std::copy(buf, buf + len, data.begin());
            cvt.buf = data.data();
            cvt.len = static_cast<int>(len);
            ok = SDL_ConvertAudio(&cvt) == 0 &&
                 SDL_QueueAudio(audio_, data.data(), cvt.len_cvt) == 0;
        } else {
            ok = SDL_QueueAudio(audio_, buf, len) == 0;
        }
        SDL_FreeWAV(buf);
        return ok;
    }

    void StopWave() override {
        if (audio_) SDL_ClearQueuedAudio(audio_);
    }

    void SetClipboardText(const std::string& utf8) override {
        if (!gDisplayLost) SDL_SetClipboardText(utf8.c_str());
    }
    std::optional<std::string> ClipboardText() override {
        if (gDisplayLost || !SDL_HasClipboardText()) return std::nullopt;
        char* t = SDL_GetClipboardText();
        if (!t) return std::nullopt;
        std::string s(t);
        SDL_free(t);
        return s;
    }

  private:
    // A window on a display that is still there.
    bool Live() const { return window_ && !gDisplayLost; }

    static void NoWindow(const char* reason) {
        std::fprintf(stderr,
                     "vumo: cannot open a window: %s.\n"
                     "Vumo draws its whole interface in a window on a graphical display: start it "
                     "on a desktop, or name a running display in DISPLAY (X11) or "
                     "WAYLAND_DISPLAY.\nWithout a screen, run it under a virtual X server, for "
                     "example: xvfb-run ./vumo\n",
                     reason);
    }

    void SyncSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w != fb_.width || h != fb_.height) fb_.Resize(w, h, 0xD0D0D0);
    }

    void Translate(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            PostMessage({MsgClose, 0, 0});
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SyncSize();
                RequestPaint();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                dirty_ = true; // present again; no paint message
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                PostMessage({MsgClose, 0, 0});
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyEvent k;
            k.down = e.type == SDL_KEYDOWN;
            k.vk = VirtualKeyOf(e.key.keysym);
            k.scan = PcScanCode(e.key.keysym.scancode, k.extended);
            k.repeat = e.key.repeat != 0;
            const Uint16 mod = e.key.keysym.mod;
            k.shift = (mod & KMOD_SHIFT) != 0;
            k.ctrl = (mod & KMOD_CTRL) != 0;
            k.alt = (mod & KMOD_LALT) != 0; // right Alt is AltGr and types characters
            if (k.alt && !k.ctrl) {
                SDL_Keycode sym = e.key.keysym.sym;
                if (sym >= 32 && sym < 127) {
                    char c = static_cast<char>(sym);
                    if (k.shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                    k.layoutChar = static_cast<uint8_t>(c);
                }
            }
            altHeld_ = k.alt && !k.ctrl && k.down;
            translator_.Key(k);
            break;
        }
        case SDL_TEXTINPUT:
            // Alt+key already became a system character.
            if (!(SDL_GetModState() & KMOD_LALT) || (SDL_GetModState() & KMOD_CTRL))
                translator_.Text(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            Modifiers();
            translator_.MouseMove(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Modifiers();
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            MouseButton b = e.button.button == SDL_BUTTON_LEFT    ? MouseButton::Left
                            : e.button.button == SDL_BUTTON_RIGHT ? MouseButton::Right
                                                                  : MouseButton::Middle;
            if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT ||
                e.button.button == SDL_BUTTON_MIDDLE)
                translator_.MouseButtonEvent(b, down, e.button.x, e.button.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (steps) translator_.Wheel(steps, x, y);
            break;
        }
        default:
            break;
        }
    }

    void Modifiers() {
        SDL_Keymod mod = SDL_GetModState();
        translator_.SetModifiers((mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0);
    }

    bool HasSoundDevice() override { return OpenAudio(); }

    // The sound device is opened on first use, and tried once only: without one the program
    // stays silent. The sound libraries print their own errors when they look for a device that
    // is not there, so they are asked only when a device or a sound server can be found.
    bool OpenAudio() {
        if (audio_) return true;
        if (audioTried_) return false;
        audioTried_ = true;
        if (!SoundDeviceLikely()) return false;
        if (!(SDL_WasInit(SDL_INIT_AUDIO)) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio_) return false;
        SDL_PauseAudioDevice(audio_, 0);
        return true;
    }

    void QueueTone(double freq, int ms) {
        if (!OpenAudio()) return;
        const int n = 22050 * ms / 1000;
        std::vector<int16_t> samples(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            double env = std::min(1.0, std::min(i, n - i) / 200.0);
            samples[static_cast<size_t>(i)] =
                static_cast<int16_t>(6000 * env * std::sin(2 * M_PI * freq * i / 22050.0));
        }
        SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * 2));
    }

    // A sound driver chosen by the user, a sound server's socket or a sound card's playback device.
    static bool SoundDeviceLikely() {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (driver && *driver) return true;
        if (std::getenv("PULSE_SERVER")) return true;
        if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
            std::error_code ec;
            for (const char* socket : {"pulse/native", "pipewire-0"})
                if (std::filesystem::exists(std::filesystem::path(run) / socket, ec)) return true;
        }
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
        }
        return false;
    }

    EventTranslator translator_;
    SDL_Window* window_ = nullptr;
    SDL_AudioDeviceID audio_ = 0;
    bool audioTried_ = false;
    bool inited_ = false;
    SDL_Cursor* cursors_[4] = {};
    bool captured_ = false;
    bool altHeld_ = false;
    std::string title_;
};

} // namespace

std::unique_ptr<Backend> MakeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

} // namespace vumo::host
