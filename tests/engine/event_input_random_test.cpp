// Multicast events, input latching and scripts, the random source, log and number text.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "engine/frame_driver.h"
#include "engine/scripted_input.h"
#include "platform/event.h"
#include "platform/float_text.h"
#include "world_fixture.h"

namespace ss {
namespace {

// The tests drive small services directly, most of them without a world. For input, events are
// queued first and take effect when BeginFrame latches them, so every check follows a BeginFrame;
// a script takes the place of the queue calls through Feed. This listener counts its calls, which
// shows who was still subscribed at each raise.
struct Listener {
    int calls = 0;
    void OnRaise(int) { ++calls; }
};

TEST(Event, RaiseWithoutSubscribersDoesNothingAndMembersUnsubscribeByName) {
    Event<int> event;
    event.Raise(1);
    Listener a;
    Listener b;
    event.Subscribe(&a, &Listener::OnRaise);
    event.Subscribe(&b, &Listener::OnRaise);
    event.Raise(1);
    // The object and the method together identify the subscription: b uses the same method and
    // stays subscribed.
    event.Unsubscribe(&a, &Listener::OnRaise);
    event.Raise(2);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(event.subscriberCount(), 1u);
}

TEST(Event, HandlersMayUnsubscribeAndSubscribeDuringARaise) {
    Event<> event;
    std::vector<std::string> calls;
    // Both tokens are declared before the handler that captures them by reference. second is
    // filled in after that handler is subscribed but before the raise, so it is valid when the
    // handler reads it.
    EventToken second;
    EventToken first = event.Subscribe([&] {
        calls.push_back("first");
        event.Unsubscribe(first);   // itself
        event.Unsubscribe(second);  // a later one: skipped in this raise
        event.Subscribe([&] { calls.push_back("added"); });
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    event.Raise();
    // The handler added during the first raise runs from the second raise on, and by then it is
    // the only one left.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Input, DownHeldUpAndKeysLastOneFrame) {
    Input input;
    input.QueuePointerDown({10, 20});
    input.QueueKeyDown(Key::Z);
    FrameDriver::BeginFrame(input);
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointer());
    EXPECT_TRUE(input.GetKeyDown(Key::Z));
    EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 20));

    input.QueuePointerMove({30, 20});
    // The press edge lasts for the frame that latched it, while the held state stays until an up
    // event.
    FrameDriver::BeginFrame(input);
    EXPECT_FALSE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointer());
    EXPECT_FALSE(input.GetKeyDown(Key::Z));
    EXPECT_EQ(input.pointerPosition(), glm::vec2(30, 20));

    // A tap inside one frame reports both edges.
    input.QueuePointerUp({30, 20});
    // The pointer is still held from the first frame, so the queue is up, down, up. Both edges are
    // reported, and the held state follows the last event.
    input.QueuePointerDown({5, 5});
    input.QueuePointerUp({5, 5});
    FrameDriver::BeginFrame(input);
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_FALSE(input.GetPointer());
}

TEST(Input, KeysAreHeldUntilTheirUpAndAPressInOneFrameIsNotHeld) {
    Input input;
    input.QueueKeyDown(Key::Left);
    FrameDriver::BeginFrame(input);
    EXPECT_TRUE(input.GetKeyDown(Key::Left));
    EXPECT_TRUE(input.GetKey(Key::Left));
    // With nothing queued, the edge is cleared but the key stays held.
    FrameDriver::BeginFrame(input);
    EXPECT_FALSE(input.GetKeyDown(Key::Left));
    EXPECT_TRUE(input.GetKey(Key::Left));
    input.QueueKeyUp(Key::Left);
    input.QueueKeyDown(Key::Space);
    input.QueueKeyUp(Key::Space);
    // Losing focus is queued like a key event and is reported in the same frame as the events
    // before it.
    input.QueueFocusLost();
    FrameDriver::BeginFrame(input);
    EXPECT_FALSE(input.GetKey(Key::Left));
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_TRUE(input.GetFocusLost());
    FrameDriver::BeginFrame(input);
    EXPECT_FALSE(input.GetFocusLost()) << "one frame only";
}

TEST(ScriptedInput, KeysArePressedOrHeldAndFocusCanBeLost) {
    std::string error;
    auto script = ScriptedInput::Parse(
        "0.1 key space\n0.1 keydown right\n0.2 keyup right\n0.2 focuslost\n", "k.txt", error);
    ASSERT_TRUE(script) << error;
    Input input;
    // Feed takes the time since the start, not the time since the last call, and an event is due
    // when its time equals the one given.
    script->Feed(input, 0.1);
    FrameDriver::BeginFrame(input);
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space)) << "a key line is a press and a release";
    EXPECT_TRUE(input.GetKey(Key::Right));
    // No event lies between 0.1 and 0.15, so the held key must simply carry over.
    script->Feed(input, 0.15);
    FrameDriver::BeginFrame(input);
    EXPECT_TRUE(input.GetKey(Key::Right));
    script->Feed(input, 0.2);
    FrameDriver::BeginFrame(input);
    EXPECT_FALSE(input.GetKey(Key::Right));
    EXPECT_TRUE(input.GetFocusLost());
}

TEST(ScriptedInput, ReplaysEventsAtTheirTimes) {
    std::string error;
    // The line starting with # is skipped as a comment. Key names may be in either case: Z is
    // accepted here and z in the error cases below.
    auto script = ScriptedInput::Parse(
        "# drag\n0.5 down 100 200\n0.6 move 150 200\n0.7 up 150 200\n1 key Z\n", "drag.txt", error);
    ASSERT_TRUE(script) << error;
    Input input;
    // 0.49 is just short of the first event at 0.5, so nothing may be delivered yet.
    script->Feed(input, 0.49);
    FrameDriver::BeginFrame(input);
    EXPECT_FALSE(input.GetPointer());
    script->Feed(input, 0.5);
    FrameDriver::BeginFrame(input);
    EXPECT_TRUE(input.GetPointerDown());
    // Jumping from 0.5 to 1 delivers the move, the up and the key in one frame. The last event has
    // then been fed, so the script is finished.
    script->Feed(input, 1.0);
    FrameDriver::BeginFrame(input);
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_TRUE(input.GetKeyDown(Key::Z));
    EXPECT_TRUE(script->finished());
}

TEST(ScriptedInput, BadLinesNameTheSourceAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0.1 down 1\n", "s.txt:1: expected: <time> down <x> <y> in pixels"},
        {"0.1 down 1 2\nx up 1 2\n", "s.txt:2: expected a time in seconds, got \"x\""},
        {"0.5 key z\n0.4 key z\n", "s.txt:2: times must not decrease"},
        {"0.1 key f99\n", "s.txt:1: unknown key \"f99\""},
        {"0.1 jump\n",
         "s.txt:1: unknown event \"jump\" (down, move, up, key, keydown, keyup or focuslost)"},
        {"0.1 keyup\n", "s.txt:1: expected: <time> keyup <name>"},
        {"0.1 focuslost now\n", "s.txt:1: expected: <time> focuslost"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptedInput::Parse(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Random, RealDrawsIncludeBothBoundsAndWholeDrawsExcludeTheUpper) {
    Random random(7);
    std::set<int> seen;
    // Each tracker starts at the opposite end of the range, so the first draws replace it.
    float lo = 1.0f;
    float hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const int n = random.Range(2, 5);
        ASSERT_GE(n, 2);
        ASSERT_LT(n, 5);
        seen.insert(n);
        const float f = random.Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    // Of 20000 even draws, about 20 fall within 0.001 of each end, so both limits are reached with
    // room to spare. The fixed seed makes the outcome repeatable.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    // With equal bounds the upper one cannot be excluded, and the draw returns that value.
    EXPECT_EQ(random.Range(3, 3), 3);
    EXPECT_EQ(Random(1).Range(0, 1000), Random(1).Range(0, 1000)) << "seeded draws repeat";
}

// Whichever bound is larger, a whole draw includes the first and excludes the second: the
// coins' paths between 3 and -3 scatter over -2..3.
TEST(Random, WholeDrawWithTheLargerBoundFirstIsUniformBetweenThem) {
    Random random(11);
    std::map<int, int> counts;
    for (int i = 0; i < 6000; ++i) ++counts[random.Range(3, -3)];
    // The six whole numbers are 3, 2, 1, 0, -1 and -2; -3 is the excluded second bound.
    ASSERT_EQ(counts.size(), 6u);
    // A std::map is sorted by key, so its first and last entries are the smallest and largest
    // values drawn.
    EXPECT_EQ(counts.begin()->first, -2);
    EXPECT_EQ(counts.rbegin()->first, 3);
    for (const auto& [value, count] : counts) {
        // The standard deviation of each count is about 29, so the margin of 200 is wide for an
        // even draw yet still catches a skewed one.
        EXPECT_GT(count, 800) << value;  // 1000 each on average
        EXPECT_LT(count, 1200) << value;
    }
}

// A real draw never leaves its bounds, even where the arithmetic rounds past them: seed
// 3138459's first draw is the top of the 24-bit range.
TEST(Random, RealDrawsAtTheEndOfTheRangeStayInsideTheBounds) {
    constexpr uint64_t kTopDrawSeed = 3138459;
    struct Case {
        float a;
        float b;
        float expected;
    };
    // A top draw must land exactly on the second bound, whether that is the larger or the smaller
    // one.
    const Case cases[] = {{-0.3f, 0.9f, 0.9f}, {0.9f, -0.3f, -0.3f}, {0.1f, 0.7f, 0.7f}};
    for (const Case& c : cases) {
        // The seed gives the top value on its first draw, so each case needs a new generator.
        Random random(kTopDrawSeed);
        // The comparison is exact, because a result one rounding step past the bound is just what
        // must not happen and a tolerance would hide it.
        EXPECT_EQ(random.Range(c.a, c.b), c.expected) << c.a << ", " << c.b;
    }
}

TEST(Random, GuidsAreLowerCaseHyphenatedAndDistinct) {
    Random random(1);
    // The fixed 4 is the version digit of a random GUID, and the group that starts with 8, 9, a or
    // b carries the variant bits.
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string a = random.NewGuid();
    EXPECT_TRUE(std::regex_match(a, shape)) << a;
    EXPECT_NE(a, random.NewGuid());
}

TEST(Log, RecorderCapturesUtf8LinesExactly) {
    Log log;
    test::LogRecorder recorder(log);
    log.Warning("士兵已经死亡");
    log.Info("new  ");
    EXPECT_TRUE(recorder.Contains(LogLevel::Warning, "士兵已经死亡"));
    // The trailing spaces must survive, and the warning must not appear among the info lines.
    EXPECT_EQ(recorder.Lines(LogLevel::Info), (std::vector<std::string>{"new  "}));
}

TEST(FloatToText, GeneralFormatSevenDigits) {
    EXPECT_EQ(FloatToText(300.0f), "300");
    EXPECT_EQ(FloatToText(1.5f), "1.5");
    EXPECT_EQ(FloatToText(0.1f), "0.1");
    // Seven digits still fit the plain form; 1.0e7 below needs eight and switches to an exponent.
    EXPECT_EQ(FloatToText(1234567.0f), "1234567");
    EXPECT_EQ(FloatToText(-2.25f), "-2.25");
    // The exponent form reads like the rest of the game's numbers.
    EXPECT_EQ(FloatToText(1.0e7f), "1E+07");
    // The value is rounded to seven significant digits: 1.23456789 becomes 1.234568. The exponent
    // has a sign and at least two digits.
    EXPECT_EQ(FloatToText(123456789.0f), "1.234568E+08");
    EXPECT_EQ(FloatToText(1.0e-5f), "1E-05");
    EXPECT_EQ(FloatToText(-2.5e-7f), "-2.5E-07");
}

}  // namespace
}  // namespace ss
