// The backend's window path on SDL's dummy video driver (no display needed), the headless
// path, and what happens without any display.
#include "backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/widgets.h"
#include "support/engine_fixture.h"

namespace brivo::sdl {
namespace {

// Drives the engine's SDL backend through Init, PumpEvents, Present and Screenshot, and judges it
// mostly by what it leaves elsewhere: Screen's size, the events Input hands out, SDL's cursor and
// text-input state, and files on disk. Every test here starts with no display or driver named in
// the environment, so Init succeeds only when a test asks for headless or names the dummy driver.
// An event pushed into SDL's queue reaches Input at PumpEvents and is handed out by the next
// BeginFrame, while the picture asked for with F12 is looked for after Present.
class BackendTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process: a display or driver set on the machine running
    // the tests would otherwise decide how Init ends.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  void TearDown() override {
    // gtest runs this after a failed ASSERT too, so a test that stops halfway still shuts its
    // backend down.
    SdlBackend::Of(engine_).Shutdown();
    unsetenv("SDL_VIDEODRIVER");
  }
};

TEST_F(BackendTest, WithoutADisplayTheWindowFailsWithOneClearLine) {
  std::string error;
  EXPECT_FALSE(SdlBackend::Of(engine_).Init(BackendOptions{}, &error));
  EXPECT_EQ(error, "No display available: run with --headless");
  EXPECT_FALSE(SdlBackend::Of(engine_).initialised());
}

TEST_F(BackendTest, HeadlessDrawsAtTheChosenSizeWithoutAnyDisplay) {
  BackendOptions o;
  o.headless = true;
  std::string error;
  ASSERT_TRUE(SdlBackend::Of(engine_).Init(o, &error)) << error;
  EXPECT_EQ(SdlBackend::Of(engine_).renderer().width(), 1920);
  // A second Init with no Shutdown between must take the new size; the first one, given no size,
  // drew 1920 wide.
  o.width = 1024;
  o.height = 768;
  ASSERT_TRUE(SdlBackend::Of(engine_).Init(o, &error)) << error;
  EXPECT_EQ(Screen::width(), 1024);
  EXPECT_EQ(Screen::height(), 768);
  EXPECT_TRUE(SdlBackend::Of(engine_).renderer().software());
  SdlBackend::Of(engine_).PumpEvents();  // nothing to pump
  SdlBackend::Of(engine_).Present();     // nothing drawn per frame headless
  EXPECT_EQ(SdlBackend::Of(engine_).renderer().stats().frames, 0u);
  // Named for the process: runs from other build folders may go on at the same time.
  auto path = std::filesystem::temp_directory_path() / ("brivo_headless_shot-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(SdlBackend::Of(engine_).Screenshot(path.string()));
  EXPECT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);
}

TEST_F(BackendTest, WindowEventsReachInputAndF12SavesAScreenshot) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // asked for by name: allowed
  auto dir = std::filesystem::temp_directory_path() / ("brivo_backend_shots-" + std::to_string(::getpid()));
  // A picture left by an earlier run with the same process number would make the check for the
  // saved file pass by itself.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  BackendOptions o;
  o.screenshot_dir = dir.string();
  std::string error;
  ASSERT_TRUE(SdlBackend::Of(engine_).Init(o, &error)) << error;
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);

  Scene& scene = engine_.scenes.SetActiveScene(std::make_unique<Scene>("T"));
  SceneObject* field = scene.AddRoot(std::make_unique<SceneObject>("Field"));
  auto* input = field->AddComponent<TextInput>();

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  // SDL counts y from the top and the engine from the bottom: in a window 720 high, 720 - 1 - 619
  // = 100, the y expected below.
  e.button.y = 619;
  SDL_PushEvent(&e);
  // SDL_PushEvent copies the event, so one variable serves for all three; clearing it removes the
  // fields of the kind before.
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F12;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  Input::Get().cursorVisible = false;
  SdlBackend::Of(engine_).PumpEvents();
  // F12 still arrives as a key although it also asks for a screenshot, so all three events come
  // out, in the order pushed.
  std::vector<InputEvent> got = Input::Get().BeginFrame();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, InputEvent::Type::PointerDown);
  EXPECT_EQ(got[0].screen, (Vec2{100, 100}));
  EXPECT_EQ(got[1].text, "F12");
  EXPECT_EQ(got[2].type, InputEvent::Type::Quit);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_FALSE(SDL_IsTextInputActive());

  input->OnPointerDown({});  // focus: text input goes on with the next pump
  SdlBackend::Of(engine_).PumpEvents();
  EXPECT_TRUE(SDL_IsTextInputActive());
  TextInput::ClearFocus();
  SdlBackend::Of(engine_).PumpEvents();
  EXPECT_FALSE(SDL_IsTextInputActive());

  LogCapture log;
  SdlBackend::Of(engine_).Present();
  EXPECT_TRUE(std::filesystem::exists(dir / "screenshot-0001.png"));
  EXPECT_TRUE(log.Contains("Screenshot saved: "));
  std::filesystem::remove_all(dir);
}

TEST(OpenUrl, OnlyWebAddressesAreOpened) {
  // Must exist before the calls whose log lines it is to hold.
  LogCapture log;
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  EXPECT_FALSE(OpenUrl("javascript:alert(1)"));
  EXPECT_TRUE(log.Contains("Web address refused (not http or https): file:///etc/passwd"));
}

}  // namespace
}  // namespace brivo::sdl
