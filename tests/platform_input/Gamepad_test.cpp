#include "platform/GameKeyRouter.h"
#include "platform/SdlApplication.h"
#include "platform/SdlGamepad.h"
#include "platform/SdlWindow.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "support/GameState.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Virtual controllers stand in for real ones: SDL gives them a standard mapping, so buttons and axes
// are numbered as SDL's game-controller buttons and axes.
class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        Keys.Down = [this](int k, tShiftState) {
            Held.insert(k);
            Log.push_back("+" + std::to_string(k));
        };
        Keys.Up = [this](int k) {
            Held.erase(k);
            Log.push_back("-" + std::to_string(k));
        };
        Pads.OnUnplugged = [this] { ++Unplugged; };
        Pump();
    }
    void TearDown() override {
        for (int i = static_cast<int>(Attached.size()) - 1; i >= 0; --i)
            Detach(Attached[static_cast<std::size_t>(i)]);
        Pads.CloseAll(Keys);
        SDL_Quit();
    }

    /// Plugs in a virtual controller; returns its instance id.
    SDL_JoystickID Attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        Attached.push_back(id);
        Pump();
        return id;
    }
    void Detach(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        std::erase(Attached, id);
        Pump();
    }
    void Button(SDL_JoystickID id, SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), b, down ? 1 : 0), 0)
            << SDL_GetError();
        Pump();
    }
    void Axis(SDL_JoystickID id, SDL_GameControllerAxis a, int value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), a, static_cast<Sint16>(value)),
                  0)
            << SDL_GetError();
        Pump();
    }
    void Pump() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Pads.HandleEvent(e, Keys);
    }
    std::set<int> Holding(std::set<int> keys) { return keys; }

    tGameKeyRouter Keys;
    tSdlGamepads Pads;
    std::set<int> Held;
    std::vector<std::string> Log;
    int Unplugged = 0;
    std::vector<SDL_JoystickID> Attached;
};

TEST_F(GamepadTest, ButtonsAndDpadAreTheGamesKeys) {
    const SDL_JoystickID pad = Attach();
    ASSERT_EQ(Pads.Count(), 1);
    const struct {
        SDL_GameControllerButton Button;
        int Key;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, VkSpace},        {SDL_CONTROLLER_BUTTON_B, VkSpace},
        {SDL_CONTROLLER_BUTTON_START, VkP},        {SDL_CONTROLLER_BUTTON_BACK, VkEscape},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VkLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VkRight},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, VkUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VkDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.Button));
        Log.clear();
        Button(pad, c.Button, true);
        EXPECT_EQ(Held, std::set<int>{c.Key});
        Button(pad, c.Button, false);
        EXPECT_TRUE(Held.empty());
        EXPECT_EQ(Log, (std::vector<std::string>{"+" + std::to_string(c.Key), "-" + std::to_string(c.Key)}));
    }
    // X, Y, the shoulders and the right stick do nothing.
    Log.clear();
    Button(pad, SDL_CONTROLLER_BUTTON_X, true);
    Button(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_TRUE(Log.empty());
    // A and B together hold Space until both are let go.
    Button(pad, SDL_CONTROLLER_BUTTON_A, true);
    Button(pad, SDL_CONTROLLER_BUTTON_B, true);
    Button(pad, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Held, std::set<int>{VkSpace});
    Button(pad, SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(Log, (std::vector<std::string>{"+32", "-32"}));
}

TEST_F(GamepadTest, LeftStickIsTheArrowsWithAMarginBackToTheMiddle) {
    const SDL_JoystickID pad = Attach();
    const struct {
        SDL_GameControllerAxis Axis;
        int Value;
        std::set<int> Held;
    } steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -12000, {}},       // a little off the middle: nothing yet
        {SDL_CONTROLLER_AXIS_LEFTX, -20000, {VkLeft}}, // past half way
        {SDL_CONTROLLER_AXIS_LEFTX, -12000, {VkLeft}}, // on the way back, still held
        {SDL_CONTROLLER_AXIS_LEFTX, -8000, {}},        // near the middle: let go
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {VkRight}},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, {VkRight, VkUp}}, // diagonals hold both
        {SDL_CONTROLLER_AXIS_LEFTX, 0, {VkUp}},
        {SDL_CONTROLLER_AXIS_LEFTY, 25000, {VkDown}},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Value);
        Axis(pad, s.Axis, s.Value);
        EXPECT_EQ(Held, s.Held);
    }
    // The stick and the d-pad hold Left together.
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(Held, std::set<int>{VkLeft});
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_TRUE(Held.empty());
}

TEST_F(GamepadTest, PlugAndUnplugAtAnyMoment) {
    const SDL_JoystickID first = Attach();
    Button(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    // A second pad plugged in while the first holds Right; both hold it, then the first goes.
    const SDL_JoystickID second = Attach();
    EXPECT_EQ(Pads.Count(), 2);
    Button(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Button(second, SDL_CONTROLLER_BUTTON_A, true);
    Log.clear();
    Detach(first);
    EXPECT_EQ(Pads.Count(), 1);
    EXPECT_EQ(Unplugged, 1);
    EXPECT_EQ(Held, (std::set<int>{VkRight, VkSpace}));
    EXPECT_TRUE(Log.empty());
    // The last one pulled out while it holds keys lets go of them.
    Detach(second);
    EXPECT_EQ(Pads.Count(), 0);
    EXPECT_EQ(Unplugged, 2);
    EXPECT_TRUE(Held.empty());
    // And a pad plugged in again works at once.
    const SDL_JoystickID again = Attach();
    Button(again, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(Held, std::set<int>{VkP});
}

TEST_F(GamepadTest, MappingsFromTheSettingsFolder) {
    // SDL maps its virtual pads itself, so a made-up pad's mapping shows that the file was read.
    const char* guid = "03000000aabb0000ccdd000000000000";
    const SDL_JoystickGUID id = SDL_JoystickGetGUIDFromString(guid);
    ASSERT_EQ(SDL_GameControllerMappingForGUID(id), nullptr);
    const auto folder =
        std::filesystem::temp_directory_path() / ("tolvek-pads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string db = (folder / "gamecontrollerdb.txt").string();
    std::ostringstream log;
    tSdlGamepads::LoadMappings(db, log); // none there: nothing happens
    {
        std::ofstream out(db);
        out << "# my pad\n"
            << guid << ",Tolvek Test Pad,a:b0,b:b1,start:b4,back:b6,leftx:a0,lefty:a1,platform:Linux,\n";
    }
    tSdlGamepads::LoadMappings(db, log);
    EXPECT_EQ(log.str(), "");
    char* mapping = SDL_GameControllerMappingForGUID(id);
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("Tolvek Test Pad,a:b0,b:b1,start:b4"), std::string::npos) << mapping;
    SDL_free(mapping);
    std::filesystem::remove_all(folder);
}

TEST_F(GamepadTest, KeyboardAndPadShareAKey) {
    const SDL_JoystickID pad = Attach();
    Keys.KeyboardDown(VkLeft, 0, false);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(Held, std::set<int>{VkLeft});
    Keys.KeyboardUp(VkLeft);
    EXPECT_TRUE(Held.empty());
}

TEST_F(GamepadTest, PullingAPadOutPausesOnlyAGameInPlay) {
    const struct {
        int State;
        bool Paused;
    } cases[] = {{2, true}, {3, true}, {1, false}, {5, false}, {11, false}, {10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        InputDevice->Reset();
        PauseForLostPad(c.State, Keys);
        InputDevice->Tick();
        EXPECT_EQ(InputDevice->Pressed[VkP] != 0, c.Paused);
        EXPECT_EQ(InputDevice->AnyKey != 0, c.Paused);
        EXPECT_FALSE(InputDevice->Held[VkP]);
    }
    InputDevice->Reset();
}

// Through the application as the game runs it: Keys.txt and a controller reach the input device
// as key codes.
class FormInput : public tGameInterface {
public:
    void Update(int) override {}
    void Draw(tBitmap32&) override {}
    int State() const override { return GameState; }
    bool CanClose() const override { return GameState == 9; }
    void FadeTo(int, int) override {}
    int GameState = 2;
};

TEST_F(GamepadTest, KeysAndPadsReachTheInputDeviceThroughTheApplication) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::string error;
    auto window = tSdlWindow::Create(TForm1::Caption, 800, 600, error);
    ASSERT_TRUE(window) << error;
    ResetGameState();
    tMessageQueue queue;
    tSdlApplication app(*window, queue);
    tStartUpHooks hooks;
    hooks.Log = [](const std::string&) {};
    Video.FullScreen = false;
    TForm1 form(*window, queue, hooks);
    form.FinishLoading();
    form.Game = std::make_unique<FormInput>();
    Keys.Down = [&form](int k, tShiftState s) { form.FormKeyDown(k, s); };
    Keys.Up = [&form](int k) { form.FormKeyUp(k); };
    std::ostringstream log;
    ASSERT_EQ(Keys.Bindings.Read("W = Up\nJ = Space\n", "Keys.txt", log), 2);
    Pads.OnUnplugged = [&form, this] { PauseForLostPad(form.Game->State(), Keys); };
    app.SetGameInput(&Keys, &Pads);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_w;
    app.HandleEvent(form, e);
    EXPECT_TRUE(InputDevice->KeyDown[VkUp]);
    EXPECT_FALSE(InputDevice->KeyDown['W']);
    e.type = SDL_KEYUP;
    app.HandleEvent(form, e);
    EXPECT_FALSE(InputDevice->KeyDown[VkUp]);

    const SDL_JoystickID pad = Attach();
    ASSERT_EQ(SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(pad), SDL_CONTROLLER_BUTTON_A, 1), 0);
    SDL_JoystickUpdate();
    while (SDL_PollEvent(&e))
        app.HandleEvent(form, e);
    EXPECT_TRUE(InputDevice->KeyDown[VkSpace]);
    InputDevice->Tick();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == pad)
            SDL_JoystickDetachVirtual(i);
    std::erase(Attached, pad);
    while (SDL_PollEvent(&e))
        app.HandleEvent(form, e);
    InputDevice->Tick();
    EXPECT_FALSE(InputDevice->Held[VkSpace]); // the pad's keys were let go
    EXPECT_TRUE(InputDevice->Pressed[VkP]);   // and the level was paused
    app.SetGameInput(nullptr, nullptr);
    InputDevice->Reset();
}

} // namespace
