// SDL events to the game's pointer and keys: coordinates from the bottom-left in drawable
// pixels (high-DPI windows included), one primary pointer, no doubled touch events.
#include <gtest/gtest.h>

#include "app/focus_events.h"
#include "app/frame_clock.h"
#include "app/sdl_input.h"
#include "engine/frame_driver.h"

namespace ss {
namespace {

// Builds SDL events by hand and sends them through SdlInputMapper into Input, so no window or
// device is needed. The fixture's tests send events first, then call Frame to begin an input
// frame, and only then ask Input what happened. The window and drawable sizes are fixture members,
// so a test can imitate a high-DPI window by changing them. FocusChangeOf, which sorts events into
// pause, resume or neither, and FrameClock, which turns time points into frame lengths, are tested
// on their own.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the fields have to be written through the member that belongs to
    // the type.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1 with y pointing down, not in
// pixels like the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL sets repeat to a nonzero value on the downs it sends while a key stays held.
SDL_Event KeyDown(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

SDL_Event KeyUp(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    // Passes the sizes as they are at the moment of the call, so a test may change them between
    // events.
    void Send(const SDL_Event& e) { mapper.Handle(e, window, drawable, input); }
    // Begins a new input frame without ticking a world. A down or an up shows for one such frame,
    // a held key or pointer until it is let go.
    void Frame() { FrameDriver::BeginFrame(input); }

    glm::ivec2 window{540, 960};
    glm::ivec2 drawable{540, 960};
    SdlInputMapper mapper;
    Input input;
};

TEST_F(SdlInputTest, MousePositionsAreDrawablePixelsFromTheBottomLeft) {
    struct Case {
        glm::ivec2 window, drawable, mouse;
        glm::vec2 expected;
    };
    // The expected values are pixel centres: half a pixel is added before scaling, and y is
    // flipped after it. In the high-DPI row x is (270 + 0.5) * 2 = 541 and y is 1920 - (480 + 0.5)
    // * 2 = 959.
    const Case cases[] = {
        {{540, 960}, {540, 960}, {0, 0}, {0.5f, 959.5f}},           // top-left corner
        {{540, 960}, {540, 960}, {539, 959}, {539.5f, 0.5f}},       // bottom-right corner
        {{540, 960}, {1080, 1920}, {270, 480}, {541, 1919 - 960}},  // high DPI: twice the pixels
    };
    for (const Case& c : cases) {
        window = c.window;
        drawable = c.drawable;
        Send(Mouse(SDL_MOUSEBUTTONDOWN, c.mouse.x, c.mouse.y));
        Frame();
        EXPECT_TRUE(input.GetPointerDown());
        EXPECT_FLOAT_EQ(input.pointerPosition().x, c.expected.x);
        EXPECT_FLOAT_EQ(input.pointerPosition().y, c.expected.y);
        // Lifted in every round, so that the next case's down is a new press and not part of the
        // last one.
        Send(Mouse(SDL_MOUSEBUTTONUP, c.mouse.x, c.mouse.y));
        Frame();
        EXPECT_TRUE(input.GetPointerUp());
    }
}

TEST_F(SdlInputTest, OnlyTheLeftButtonAndRealMouseEventsDriveThePointer) {
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    // SDL marks the mouse events it makes from touches with SDL_TOUCH_MOUSEID. Taking them as well
    // as the finger events would press the pointer twice for one touch.
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Frame();
    EXPECT_FALSE(input.GetPointer());
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    Send(Mouse(SDL_MOUSEMOTION, 100, 10));
    Frame();
    EXPECT_TRUE(input.GetPointer());
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 100.5f);
}

TEST_F(SdlInputTest, TheFirstFingerIsThePointerUntilItLifts) {
    Send(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    Send(Finger(SDL_FINGERDOWN, 8, 0.75f, 0.75f));  // a second finger: ignored
    Send(Finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f));
    Frame();
    EXPECT_TRUE(input.GetPointerDown());
    // A quarter of 540 is 135, and y is flipped: (1 - 0.25) * 960 = 720. Had finger 8 moved the
    // pointer, x would be 405 or 486.
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 135.0f);
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 720.0f);
    // Lifting the ignored finger must not end the press that finger 7 still holds.
    Send(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
    Frame();
    EXPECT_TRUE(input.GetPointer());
    Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    Frame();
    EXPECT_TRUE(input.GetPointerUp());
    // The lift brings its own position: (1 - 0.5) * 960 = 480.
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 480.0f);
}

TEST_F(SdlInputTest, ReleaseLiftsAHeldPointerOnce) {
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    Frame();
    // Release lifts the pointer without any SDL event. On the second call nothing is held, so no
    // second up may appear.
    mapper.Release(input);
    Frame();
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_FALSE(input.GetPointer());
    mapper.Release(input);
    Frame();
    EXPECT_FALSE(input.GetPointerUp());
}

TEST_F(SdlInputTest, KeysMapToGameKeysWithoutRepeats) {
    Send(KeyDown(SDLK_p));
    // The first down of O was never sent, and even so a repeat must not count as a press.
    Send(KeyDown(SDLK_o, 1));  // auto-repeat
    Send(KeyDown(SDLK_F11));
    Send(KeyDown(SDLK_F1));  // not a game key
    Frame();
    EXPECT_TRUE(input.GetKeyDown(Key::P));
    EXPECT_FALSE(input.GetKeyDown(Key::O));
    EXPECT_TRUE(input.GetKeyDown(Key::F11));
    EXPECT_EQ(KeyFromSdl(SDLK_z), Key::Z);
    EXPECT_EQ(KeyFromSdl(SDLK_5), Key::Num5);
    EXPECT_EQ(KeyFromSdl(SDLK_KP_ENTER), Key::Enter);
    EXPECT_EQ(KeyFromSdl(SDLK_F1), Key::None);
}

TEST_F(SdlInputTest, AKeyIsHeldFromItsDownToItsUpAndTheBackKeyIsEscape) {
    Send(KeyDown(SDLK_LEFT));
    // SDLK_AC_BACK is the key SDL reports for Android's back button.
    Send(KeyDown(SDLK_AC_BACK));
    Frame();
    EXPECT_TRUE(input.GetKey(Key::Left));
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    Send(KeyDown(SDLK_LEFT, 1));  // auto-repeat: still the one press
    Frame();
    EXPECT_TRUE(input.GetKey(Key::Left));
    EXPECT_FALSE(input.GetKeyDown(Key::Left));
    Send(KeyUp(SDLK_LEFT));
    Frame();
    EXPECT_FALSE(input.GetKey(Key::Left));
}

TEST_F(SdlInputTest, ReleaseLetsGoOfHeldKeysSoNoneStaysDownAfterAFocusLoss) {
    Send(KeyDown(SDLK_RIGHT));
    Send(KeyDown(SDLK_d));
    Frame();
    mapper.Release(input);
    Frame();
    EXPECT_FALSE(input.GetKey(Key::Right));
    EXPECT_FALSE(input.GetKey(Key::D));
    // The key's own up, arriving later in another window's keeping, is not sent twice.
    Send(KeyUp(SDLK_RIGHT));
    // A fresh press after the stray up shows that the mapper still follows keys after a release.
    Send(KeyDown(SDLK_LEFT));
    Frame();
    EXPECT_TRUE(input.GetKey(Key::Left));
}

TEST(FocusEvents, FocusLossMinimisingAndTheBackgroundPauseAndTheirOppositesResume) {
    struct Case {
        Uint32 type;
        Uint8 windowEvent;
        FocusChange expected;
    };
    // Entering the background or foreground is an event type of its own, not a window event, so
    // those rows carry 0 as the window event and the type alone decides.
    const Case cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, FocusChange::Pause},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, FocusChange::Pause},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, FocusChange::Pause},
        {SDL_APP_WILLENTERBACKGROUND, 0, FocusChange::Pause},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, FocusChange::Resume},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, FocusChange::Resume},
        {SDL_APP_DIDENTERFOREGROUND, 0, FocusChange::Resume},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED, FocusChange::None},
        {SDL_MOUSEMOTION, 0, FocusChange::None},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.window.event = c.windowEvent;
        // Uint8 would be printed as a character, so the cast makes the message show a number.
        EXPECT_EQ(FocusChangeOf(e), c.expected) << c.type << " " << int(c.windowEvent);
    }
}

TEST(FrameClock, DeltasAreRealTimeClampedToAShortFrame) {
    FrameClock clock;
    // Time points are passed in by hand, so the test can skip five seconds without waiting for
    // them.
    const auto t0 = FrameClock::Clock::now();
    // The first call has no earlier time to measure from; it only sets the starting point, and its
    // result is dropped.
    clock.Next(t0);
    EXPECT_NEAR(clock.Next(t0 + std::chrono::milliseconds(16)), 0.016f, 1e-5f);
    // A long stall comes back as kMaxDelta, so the game never gets the five seconds as one step.
    EXPECT_FLOAT_EQ(clock.Next(t0 + std::chrono::seconds(5)), FrameClock::kMaxDelta);
    EXPECT_FLOAT_EQ(clock.Next(t0), 0.0f);  // a clock that went back gives no negative frame
}

}  // namespace
}  // namespace ss
