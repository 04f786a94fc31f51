#include "platform/SdlGamepad.h"

#include "core/KeyCodes.h"
#include "shell/InputU.h"

#include <filesystem>
#include <ostream>

namespace {

// A stick counts as pushed beyond half way, and as let go once back within a third.
constexpr int StickPress = 16384;
constexpr int StickRelease = 10923;

struct tButtonKey {
    SDL_GameControllerButton Button;
    int Key;
};
constexpr tButtonKey ButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VkLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VkRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, VkUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VkDown},
    {SDL_CONTROLLER_BUTTON_A, VkSpace},        {SDL_CONTROLLER_BUTTON_B, VkSpace},
    {SDL_CONTROLLER_BUTTON_START, VkP},        {SDL_CONTROLLER_BUTTON_BACK, VkEscape},
};

bool Pushed(int value, int direction, bool before) {
    const int along = value * direction;
    return along > StickPress || (before && along > StickRelease);
}

} // namespace

tSdlGamepads::~tSdlGamepads() {
    for (auto& [id, pad] : FPads)
        SDL_GameControllerClose(pad.Controller);
}

void tSdlGamepads::LoadMappings(const std::string& Path, std::ostream& Log) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Path, ec))
        return;
    if (SDL_GameControllerAddMappingsFromFile(Path.c_str()) < 0)
        Log << Path << ": the controller mappings could not be read (" << SDL_GetError() << ")\n";
}

tPadKeys tSdlGamepads::KeysOf(SDL_GameController* Pad, const tPadKeys& Before) {
    tPadKeys keys;
    for (const tButtonKey& b : ButtonKeys)
        if (SDL_GameControllerGetButton(Pad, b.Button))
            keys.set(static_cast<std::size_t>(b.Key));
    const int x = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTY);
    struct {
        int Value, Direction, Key;
    } const stick[] = {{x, -1, VkLeft}, {x, 1, VkRight}, {y, -1, VkUp}, {y, 1, VkDown}};
    for (const auto& s : stick)
        if (Pushed(s.Value, s.Direction, Before.test(static_cast<std::size_t>(s.Key))))
            keys.set(static_cast<std::size_t>(s.Key));
    return keys;
}

void tSdlGamepads::Open(int DeviceIndex) {
    if (!SDL_IsGameController(DeviceIndex))
        return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(DeviceIndex);
    if (id < 0 || FPads.count(id))
        return;
    if (SDL_GameController* c = SDL_GameControllerOpen(DeviceIndex))
        FPads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = {c, {}};
}

void tSdlGamepads::Update(tGameKeyRouter& Keys) {
    tPadKeys all;
    for (auto& [id, pad] : FPads) {
        pad.Held = KeysOf(pad.Controller, pad.Held);
        all |= pad.Held;
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (all.test(k) && !FHeld.test(k))
            Keys.PadDown(static_cast<int>(k));
        else if (!all.test(k) && FHeld.test(k))
            Keys.PadUp(static_cast<int>(k));
    }
    FHeld = all;
}

void tSdlGamepads::CloseAll(tGameKeyRouter& Keys) {
    for (auto& [id, pad] : FPads)
        SDL_GameControllerClose(pad.Controller);
    FPads.clear();
    Update(Keys);
}

bool tSdlGamepads::HandleEvent(const SDL_Event& e, tGameKeyRouter& Keys) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(e.cdevice.which);
        Update(Keys);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = FPads.find(e.cdevice.which);
        if (it == FPads.end())
            return true;
        SDL_GameControllerClose(it->second.Controller);
        FPads.erase(it);
        Update(Keys);
        if (OnUnplugged)
            OnUnplugged();
        return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        Update(Keys);
        return true;
    default:
        return false;
    }
}

void PauseForLostPad(int State, const tGameKeyRouter& Keys) {
    if (State != 2 && State != 3)
        return;
    InputDevice->KeyPress(VkP);
    if (!Keys.Held(VkP))
        InputDevice->KeyRelease(VkP);
}
