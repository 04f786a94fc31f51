#include "platform/SdlAudio.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace {

class tSdlAudioOutput final : public tAudioOutput {
public:
    tSdlAudioOutput(SDL_AudioDeviceID device, std::string name) : FDevice(device), FName(std::move(name)) {}
    ~tSdlAudioOutput() override {
        SDL_CloseAudioDevice(FDevice); // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::string Name() const override { return FName; }

private:
    SDL_AudioDeviceID FDevice;
    std::string FName;
};

void SDLCALL Pull(void* userdata, Uint8* stream, int length) {
    static_cast<tAudioSource*>(userdata)->RenderAudio(reinterpret_cast<std::int16_t*>(stream),
                                                      length / static_cast<int>(2 * sizeof(std::int16_t)));
}

/// Opens the default device of the current driver; 0 when it cannot.
SDL_AudioDeviceID OpenDevice(int rate, tAudioSource& source) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Pull;
    want.userdata = &source;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts, so the mixer always sees 44.1 kHz 16-bit stereo.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);
    return device;
}

} // namespace

std::unique_ptr<tAudioOutput> tSdlAudioBackend::Open(tAudioOutputKind kind, int rate, tAudioSource& source) {
    if (kind == tAudioOutputKind::DefaultDevice) {
        FTried.clear();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
            FTried.push_back(asked != nullptr && *asked != 0 ? asked : "the default driver");
            return nullptr;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        FDefaultDriver = driver != nullptr ? driver : "";
        FTried.push_back(FDefaultDriver.empty() ? "the default driver" : FDefaultDriver);
        if (const SDL_AudioDeviceID device = OpenDevice(rate, source))
            return std::make_unique<tSdlAudioOutput>(device, FDefaultDriver);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Someone else holds the audio subsystem: its driver cannot be changed from here.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        return nullptr;
    // Each other available driver in turn, except those that play nothing or write files.
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const char* name = SDL_GetAudioDriver(i);
        if (name == nullptr || FDefaultDriver == name || std::strcmp(name, "disk") == 0 ||
            std::strcmp(name, "dummy") == 0)
            continue;
        FTried.push_back(name);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE);
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!started)
            continue;
        if (const SDL_AudioDeviceID device = OpenDevice(rate, source))
            return std::make_unique<tSdlAudioOutput>(device, name);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return nullptr;
}
