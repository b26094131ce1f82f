// SDL events to engine input: coordinates (y up, high-DPI), one pointer for mouse and
// finger, keys and text, gyroscope integration.
#include "backends/sdl/input_adapter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace brivo::sdl {
namespace {

// Feeds hand-made SDL events to an InputAdapter and compares the engine events that come out as
// one short string of kinds, so a whole gesture reads as a line. Translate returns what a single
// event gives, Collect adds to a running batch in which neighbouring moves fold into one, and
// gyroscope readings are fetched with TakeGyro instead. The adapter remembers between calls who
// holds the pointer, so the order of events is part of each test. Positions pass through
// WindowGeometry, which turns them into pixels with y up.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union whose motion and button members are laid out differently, so the member
  // filled must be the one that fits the type.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = button;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 with y down, where the mouse has
// window coordinates.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
  SDL_Event e{};
  e.type = type;
  // One touch device for every finger, so that just the finger id tells them apart.
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Every kind ends with a space and keys and text carry their content, so the strings compare
// exactly; an empty string means that no event came out.
std::string Kinds(const std::vector<InputEvent>& evs) {
  std::string s;
  for (auto& e : evs) {
    switch (e.type) {
      case InputEvent::Type::PointerDown: s += "down "; break;
      case InputEvent::Type::PointerMove: s += "move "; break;
      case InputEvent::Type::PointerUp: s += "up "; break;
      case InputEvent::Type::ExtraPress: s += "extra "; break;
      case InputEvent::Type::Key: s += "key:" + e.text + " "; break;
      case InputEvent::Type::Text: s += "text:" + e.text + " "; break;
      case InputEvent::Type::Backspace: s += "backspace "; break;
      case InputEvent::Type::Gyro: s += "gyro "; break;
      case InputEvent::Type::Quit: s += "quit "; break;
    }
  }
  return s;
}

TEST(WindowGeometry, WindowAndFingerPositionsBecomePixelsFromTheBottomLeft) {
  struct Case {
    WindowGeometry g;
    float x, y;
    bool finger;
    Vec2 want;
  } cases[] = {
      {{1280, 720, 1280, 720}, 0, 719, false, {0, 0}},        // bottom-left pixel
      {{1280, 720, 1280, 720}, 0, 0, false, {0, 719}},        // top-left pixel
      {{1280, 720, 1280, 720}, 1279, 360, false, {1279, 359}},
      {{1280, 720, 2560, 1440}, 640, 359, false, {1280, 720}},  // high-DPI: two pixels a point
      {{1280, 720, 1280, 720}, 0.5f, 0.5f, true, {640, 360}},
      {{1280, 720, 2560, 1440}, 0, 1, true, {0, 0}},
      {{1280, 720, 2560, 1440}, 1, 0, true, {2560, 1440}},
  };
  for (auto& c : cases) {
    // A window position names a pixel, so the flip takes one row off before scaling: (720 - 1 -
    // 359) * 2 = 720 in the high-DPI row. A finger position is a point on a continuous scale: y 0
    // gives the full height, 1440, with no row taken off.
    Vec2 got = c.finger ? c.g.FromNormalised(c.x, c.y) : c.g.FromWindow(c.x, c.y);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.x << "," << c.y;
  }
}

TEST(InputAdapter, MouseLeftButtonIsThePointer) {
  InputAdapter a;
  WindowGeometry g{1280, 720, 1280, 720};
  auto down = a.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 100, 619), g);
  ASSERT_EQ(Kinds(down), "down ");
  EXPECT_EQ(down[0].screen, (Vec2{100, 100}));
  // Pressed while the left button is down, the right one gives nothing and does not end the press:
  // the up below still comes.
  EXPECT_EQ(Kinds(a.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 100, 619, 0, SDL_BUTTON_RIGHT), g)), "");
  EXPECT_EQ(Kinds(a.Translate(Mouse(SDL_MOUSEMOTION, 110, 619), g)), "move ");
  EXPECT_EQ(Kinds(a.Translate(Mouse(SDL_MOUSEBUTTONUP, 110, 619), g)), "up ");
  EXPECT_EQ(Kinds(a.Translate(Mouse(SDL_MOUSEBUTTONUP, 110, 619), g)), "");  // no second up
}

TEST(InputAdapter, AFingerIsNeverAlsoAMouseAndOnlyTheFirstFingerCounts) {
  InputAdapter a;
  WindowGeometry g{1000, 500, 1000, 500};
  std::vector<InputEvent> batch;
  const SDL_Event seq[] = {
      Finger(SDL_FINGERDOWN, 0.25f, 0.5f),
      Mouse(SDL_MOUSEBUTTONDOWN, 250, 250, SDL_TOUCH_MOUSEID),  // SDL's copy of the finger
      Mouse(SDL_MOUSEBUTTONDOWN, 10, 10),                       // a real mouse while touching
      Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2),                    // a second finger
      Finger(SDL_FINGERMOTION, 0.9f, 0.9f, 2),
      Finger(SDL_FINGERMOTION, 0.3f, 0.5f),
      Mouse(SDL_MOUSEMOTION, 300, 250, SDL_TOUCH_MOUSEID),
      Finger(SDL_FINGERUP, 0.9f, 0.9f, 2),
      Finger(SDL_FINGERUP, 0.3f, 0.5f),
      Mouse(SDL_MOUSEBUTTONUP, 300, 250, SDL_TOUCH_MOUSEID),
  };
  // Ten events go in and four come out. SDL's mouse copies, the real mouse and the second finger's
  // move and lift all vanish, because the first finger holds the pointer until it lifts.
  for (const SDL_Event& e : seq) a.Collect(e, g, false, batch);
  ASSERT_EQ(Kinds(batch), "down extra move up ") << "the second finger only presses";
  EXPECT_EQ(batch[0].screen, (Vec2{250, 250}));
  // The extra press carries the second finger's own position, not the pointer's.
  EXPECT_EQ(batch[1].screen, g.FromNormalised(0.9f, 0.9f));
  EXPECT_EQ(batch[3].screen, (Vec2{300, 250}));
  // While the mouse is held, fingers wait.
  a.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), g);
  // The same adapter is used on purpose: the mouse could take the pointer just before this because
  // the first finger's lift had freed it.
  EXPECT_EQ(Kinds(a.Translate(Finger(SDL_FINGERDOWN, 0.5f, 0.5f), g)), "");
}

TEST(InputAdapter, AFingerLeftOnTheScreenAfterTheFirstLiftsNeverDrags) {
  InputAdapter a;
  WindowGeometry g{1000, 500, 1000, 500};
  std::vector<InputEvent> batch;
  const SDL_Event seq[] = {
      Finger(SDL_FINGERDOWN, 0.2f, 0.5f),
      Finger(SDL_FINGERDOWN, 0.6f, 0.5f, 2),
      Finger(SDL_FINGERUP, 0.2f, 0.5f),  // the first lifts, the second stays
      Finger(SDL_FINGERMOTION, 0.7f, 0.5f, 2),
      Finger(SDL_FINGERUP, 0.7f, 0.5f, 2),
      Finger(SDL_FINGERDOWN, 0.4f, 0.5f, 3),  // a new touch is the pointer again
  };
  for (const SDL_Event& e : seq) a.Collect(e, g, false, batch);
  // The second finger does not inherit the pointer when the first lifts, so its move and its own
  // lift give nothing. Without this the up at x 200 would be followed by a move to x 700 from a
  // finger that never pressed as the pointer.
  ASSERT_EQ(Kinds(batch), "down extra up down ");
  EXPECT_EQ(batch[2].screen, (Vec2{200, 250}));
  EXPECT_EQ(batch[3].screen, (Vec2{400, 250}));
}

TEST(InputAdapter, ConsecutiveMovesCollapse) {
  InputAdapter a;
  WindowGeometry g{100, 100, 100, 100};
  std::vector<InputEvent> batch;
  // Just the last place of a run matters, so 1, 2, 3 leave a move to 3. The press ends the run: 4
  // and 5 become a new move after it, which keeps moves on their own side of the press.
  for (int x : {1, 2, 3}) a.Collect(Mouse(SDL_MOUSEMOTION, x, 99), g, false, batch);
  a.Collect(Mouse(SDL_MOUSEBUTTONDOWN, 3, 99), g, false, batch);
  for (int x : {4, 5}) a.Collect(Mouse(SDL_MOUSEMOTION, x, 99), g, false, batch);
  ASSERT_EQ(Kinds(batch), "move down move ");
  EXPECT_EQ(batch[0].screen.x, 3);
  EXPECT_EQ(batch[2].screen.x, 5);
}

TEST(InputAdapter, KeysTextAndQuit) {
  InputAdapter a;
  // Keys and text have no position, so an empty geometry will do.
  WindowGeometry g;
  struct Case {
    SDL_Event e;
    bool text_input;
    const char* want;
  } cases[] = {
      {Key(SDLK_9), false, "key:9 "},
      {Key(SDLK_0), false, "key:0 "},
      {Key(SDLK_SPACE), false, "key:space "},
      {Key(SDLK_F12), false, "key:F12 "},
      {Key(SDLK_ESCAPE), false, "key:Escape "},
      {Key(SDLK_RETURN), false, "key:Return "},
      {Key(SDLK_a), false, ""},
      {Key(SDLK_9, true), false, ""},           // auto-repeat is not a new press
      {Key(SDLK_9), true, ""},                  // typed into the field, not a scene key
      {Key(SDLK_SPACE), true, ""},
      {Key(SDLK_ESCAPE), true, "key:Escape "},
      {Key(SDLK_BACKSPACE), true, "backspace key:Backspace "},
      {Key(SDLK_BACKSPACE, true), true, "backspace "},  // held: keeps erasing
  };
  // While a text field has the input, keys that type a character are held back from the scene, but
  // Escape still comes through. Backspace gives two events, one for the field and one as a key,
  // and its repeats just the first. No key is let go between rows: Escape counts again because its
  // event is not marked as a repeat.
  for (auto& c : cases) EXPECT_EQ(Kinds(a.Translate(c.e, g, c.text_input)), c.want) << c.e.key.keysym.sym;

  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // Letters of more than one byte must come through whole; snprintf keeps within SDL's fixed array
  // and ends the string.
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "ção");
  auto typed = a.Translate(t, g, true);
  ASSERT_EQ(Kinds(typed), "text:ção ");
  // The same text is dropped when no field has the input.
  EXPECT_EQ(Kinds(a.Translate(t, g, false)), "");
  SDL_Event q{};
  q.type = SDL_QUIT;
  EXPECT_EQ(Kinds(a.Translate(q, g)), "quit ");
}

TEST(GyroIntegrator, ConstantRateTurnsAboutThatAxis) {
  GyroIntegrator gi;
  const float rate[3] = {0, 0, static_cast<float>(M_PI / 2)};  // 90 degrees a second about z
  // Timestamps are in microseconds. 101 readings 10,000 apart have 100 gaps between them, which
  // makes exactly one second and so a quarter turn.
  for (int i = 0; i <= 100; i++) gi.Add(rate, 1'000'000 + static_cast<uint64_t>(i) * 10'000);
  Quat q = gi.attitude();
  EXPECT_NEAR(q.x, 0, 1e-5);
  EXPECT_NEAR(q.y, 0, 1e-5);
  // A quaternion holds the sine and cosine of half the angle: for 90 degrees both are those of 45,
  // the square root of 0.5.
  EXPECT_NEAR(q.z, std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-4);
  // A long gap (the app was paused) is not integrated over.
  gi.Add(rate, 10'000'000);
  EXPECT_NEAR(gi.attitude().z, std::sqrt(0.5), 1e-4);
}

TEST(InputAdapter, GyroReadingsGiveOneAttitudeEventPerFrame) {
  InputAdapter a;
  // Readings count only when their sensor id matches this one.
  a.SetGyroSensor(3);
  SDL_Event e{};
  e.type = SDL_SENSORUPDATE;
  e.sensor.which = 3;
  e.sensor.data[0] = 1;
  EXPECT_FALSE(a.TakeGyro());
  // Readings give no events of their own but add up inside the adapter. The first has no earlier
  // time to measure from, so the turn comes from the two gaps of a millisecond after it.
  for (uint64_t t : {1000u, 2000u, 3000u}) {
    e.sensor.timestamp_us = t;
    EXPECT_TRUE(a.Translate(e, {}).empty());
  }
  auto g = a.TakeGyro();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->type, InputEvent::Type::Gyro);
  EXPECT_GT(g->attitude.x, 0);  // turned about x
  // Taking the attitude uses it up: until another reading arrives there is nothing to send.
  EXPECT_FALSE(a.TakeGyro());
  e.sensor.which = 4;  // another sensor (an accelerometer) is not the gyroscope
  a.Translate(e, {});
  EXPECT_FALSE(a.TakeGyro());
}

}  // namespace
}  // namespace brivo::sdl
