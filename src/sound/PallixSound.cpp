#include "sound/PallixSound.h"

#include "core/RandomU.h"
#include "graphics/PallixImages32.h"
#include "package/PackageFiles.h"
#include "sound/FMODErrors.h"

#include <algorithm>
#include <cmath>
#include <iostream>

int SoundVolume = 255;
bool HardwareMasterVolume = true;
bool SoundOn = true;
int ModuleVolume = 128;
bool MusicOn = true;
std::unique_ptr<std::vector<tSong*>> LoadedModules;

namespace {

tAudioBackend* Backend = nullptr;

// The file callbacks: every sound file comes out of the package (or its loose-file override).
void* OpenSoundFile(const std::string& name) {
    try {
        return new tPackageFileStream(name);
    } catch (const EGameError&) {
        return nullptr; // the mixer reports the file as not found
    }
}

void CloseSoundFile(void* handle) {
    delete static_cast<tPackageFileStream*>(handle);
}

int ReadSoundFile(void* buffer, int size, void* handle) {
    if (size <= 0)
        return 0;
    return static_cast<int>(
        static_cast<tPackageFileStream*>(handle)->Read(buffer, static_cast<std::size_t>(size)));
}

void SeekSoundFile(void* handle, int position, int mode) {
    auto* stream = static_cast<tPackageFileStream*>(handle);
    switch (mode) {
    case 0:
        stream->Seek(position, soBeginning);
        break;
    case 1:
        stream->Seek(position, soCurrent);
        break;
    case 2:
        stream->Seek(position, soEnd);
        break;
    default:
        break;
    }
}

int TellSoundFile(void* handle) {
    const std::int64_t position = static_cast<tPackageFileStream*>(handle)->Position();
    return static_cast<int>(std::min<std::int64_t>(position, 0x7FFFFFFF));
}

} // namespace

eFSoundError::eFSoundError(const std::string& text)
    : EGameError(text + "\r" + FMODErrorString(SoundMixer().GetError()) +
                 (SoundMixer().GetErrorDetail().empty() ? "" : ": " + SoundMixer().GetErrorDetail())) {}

eFMusicError::eFMusicError(const std::string& text) : EGameError(text + "\r") {}

tMixer& SoundMixer() {
    // Never destroyed: samples owned by resources and music may be freed during the program's exit, after
    // any ordinary static would be gone. StopSound closes the device and the threads.
    static tMixer* mixer = new tMixer();
    return *mixer;
}

void SetAudioBackend(tAudioBackend* backend) {
    Backend = backend;
}

void RegisterSoundResourceClasses() {
    if (FindResourceClass(tSampleResource::StaticClass().ClassName()) == nullptr)
        RegisterResourceClass<tSampleResource>();
    if (FindResourceClass(tModuleResource::StaticClass().ClassName()) == nullptr)
        RegisterResourceClass<tModuleResource>();
}

void StartSound() {
    RegisterSoundResourceClasses();
    LoadedModules = std::make_unique<std::vector<tSong*>>();
    tMixer& mixer = SoundMixer();
    if (!mixer.Init(tMixerOutput::DefaultDevice, Backend) &&
        !mixer.Init(tMixerOutput::OtherDriver, Backend)) {
        if (!mixer.Init(tMixerOutput::NoSound, Backend))
            throw eFSoundError("Couldn't Initialize FSound");
        if (Backend != nullptr) {
            // Beside the libraries' own lines, one of ours that a player can act on.
            std::string tried;
            for (const std::string& name : Backend->TriedDrivers())
                tried += (tried.empty() ? "" : ", ") + name;
            std::cerr << "Tolvek: no sound device could be opened (drivers tried: "
                      << (tried.empty() ? std::string("none") : tried)
                      << "); the game goes on without sound\n";
        }
    }
    mixer.SetFileCallbacks({OpenSoundFile, CloseSoundFile, ReadSoundFile, SeekSoundFile, TellSoundFile});
}

void UnloadSoundResources() {
    for (tResource* r : AllResources()) {
        if (dynamic_cast<tSampleResource*>(r) != nullptr || dynamic_cast<tModuleResource*>(r) != nullptr)
            r->Unload();
    }
}

void StopSound() {
    UnloadSoundResources();
    SoundMixer().Close();
    LoadedModules.reset();
}

tSample* FindSample(const std::string& name) {
    auto& resource = FindTypedResource<tSampleResource>(name, "Couldn't find Sample resource ");
    resource.Load();
    return resource.Sample.get();
}

void SetSoundVolume(int volume) {
    SoundVolume = volume;
    if (HardwareMasterVolume)
        SoundMixer().SetSFXMasterVolume(SoundOn ? volume : 0);
}

int GetSoundVolume() {
    return SoundVolume;
}

void SetChannelVolume(int channel, int volume) {
    if (!HardwareMasterVolume) // nearest, halves to even
        volume = static_cast<int>(std::nearbyint(static_cast<double>(volume) * SoundVolume / 255.0));
    SoundMixer().SetVolume(channel, volume);
}

// tSample

tSample::~tSample() {
    FreeSample();
}

int tSample::Started(int channel, const char* errorText) {
    if (channel < 0)
        throw eFSoundError(errorText);
    return channel;
}

bool tSample::NoChannelFree(int channel) {
    // Every channel is reserved or holds a more important sound: this effect is simply not heard and the
    // game goes on. The mixer keeps the reason as its last error for whoever asks.
    return channel < 0 && SoundMixer().GetError() == seChannelAlloc;
}

// Every variant starts its channel paused, sets it up and only then lets it sound, so that no block is
// mixed at the sample's default volume.
int tSample::Play() {
    tMixer& m = SoundMixer();
    const int picked = m.PlaySound(tMixer::FreeChannel, FHandle, true);
    if (NoChannelFree(picked))
        return -1;
    const int channel = Started(picked, "tSample.Play");
    m.SetPan(channel, tMixer::StereoPan);
    SetChannelVolume(channel, 255);
    m.SetPaused(channel, false);
    return channel;
}

int tSample::PlayVolume(int volume) {
    tMixer& m = SoundMixer();
    const int picked = m.PlaySound(tMixer::FreeChannel, FHandle, true);
    if (NoChannelFree(picked)) {
        // The pitch variation is drawn all the same, so that the sequence the game goes on with does not
        // depend on whether the effect found a channel.
        (void)LcgRandomInt(64);
        return -1;
    }
    const int channel = Started(picked, "tSample.PlayVolume");
    SetChannelVolume(channel, volume);
    m.SetFrequency(channel, m.GetFrequency(channel) + LcgRandomInt(64));
    m.SetPaused(channel, false);
    return channel;
}

int tSample::PlayOnChannel(int channel) {
    tMixer& m = SoundMixer();
    const int used = Started(m.PlaySound(channel, FHandle, true), "tSample.PlayOnChannel");
    m.SetPan(used, tMixer::StereoPan);
    SetChannelVolume(used, 255);
    m.SetPaused(used, false);
    return used;
}

int tSample::PlayAttrib(int frequency, int volume, int pan) {
    tMixer& m = SoundMixer();
    const int channel = Started(m.PlaySound(tMixer::FreeChannel, FHandle, true), "tSample.PlayAttrib");
    SetChannelVolume(channel, volume);
    m.SetFrequency(channel, frequency);
    m.SetPan(channel, pan);
    m.SetPaused(channel, false);
    return channel;
}

int tSample::PlayAttribOnChannel(int channel, int frequency, int volume, int pan) {
    tMixer& m = SoundMixer();
    const int used = Started(m.PlaySound(channel, FHandle, true), "tSample.PlayAttribOnChannel");
    SetChannelVolume(used, volume);
    m.SetFrequency(used, frequency);
    m.SetPan(used, pan);
    m.SetPaused(used, false);
    return used;
}

void tSample::Load(const std::string& fileName) {
    FreeSample();
    FileName = fileName;
    FHandle = SoundMixer().LoadSample(fileName, smDefaultLoad);
    if (FHandle == nullptr)
        throw eFSoundError("tSample.Load(" + fileName + ")");
}

void tSample::LoadDecoded(const std::string& fileName, const tMixerSample& decoded) {
    FreeSample();
    FileName = fileName;
    FHandle = SoundMixer().AdoptSample(std::make_unique<tMixerSample>(decoded));
}

void tSample::LoadDecoded(const std::string& fileName, tMixerSample&& decoded) {
    FreeSample();
    FileName = fileName;
    FHandle = SoundMixer().AdoptSample(std::make_unique<tMixerSample>(std::move(decoded)));
}

void tSample::AllocSample(int length, unsigned mode, int frequency, int volume, int pan, int priority) {
    FreeSample();
    FHandle = SoundMixer().AllocSample(length, mode, frequency, volume, pan, priority);
    if (FHandle == nullptr)
        throw eFSoundError("tSample.AllocSample");
}

void tSample::FreeSample() {
    if (FHandle != nullptr)
        SoundMixer().FreeSample(FHandle);
    FHandle = nullptr;
}

void tSample::Upload(const void* data, unsigned mode) {
    if (!SoundMixer().UploadSample(FHandle, data, mode))
        throw eFSoundError("Fsound.Upload");
}

void tSample::Lock() {
    throw eFSoundError("tSample.Lock");
}

void tSample::UnLock() {
    throw eFSoundError("tSample.UnLock");
}

// tModule: the mixer plays no module format, so every load reports its error and the song
// operations have nothing to act on.

tModule::~tModule() {
    FreeModule();
}

bool tModule::SetOrder(int) {
    return FSong != nullptr;
}
int tModule::GetOrder() {
    return 0;
}
bool tModule::SetPaused(bool) {
    return FSong != nullptr;
}
bool tModule::GetPaused() {
    return false;
}
bool tModule::SetMasterVolume(int) {
    return FSong != nullptr;
}
int tModule::GetMasterVolume() {
    return 0;
}
bool tModule::Stop() {
    return FSong != nullptr;
}
bool tModule::SetZxxCallback(tSongCallback) {
    return FSong != nullptr;
}

void tModule::Load(const std::string& fileName) {
    FreeModule();
    FSong = SoundMixer().LoadSong(fileName);
    if (FSong == nullptr)
        throw eFMusicError("tModule.Load");
    SetMasterVolume(ModuleVolume);
    if (LoadedModules)
        LoadedModules->push_back(FSong);
}

void tModule::LoadFromMemory(const void* data, int length) {
    FreeModule();
    FSong = SoundMixer().LoadSongFromMemory(data, length);
    if (FSong == nullptr)
        throw eFMusicError("tModule.LoadFromMemory");
    SetMasterVolume(ModuleVolume);
    if (LoadedModules)
        LoadedModules->push_back(FSong);
}

void tModule::FreeModule() {
    if (FSong != nullptr && LoadedModules)
        LoadedModules->erase(std::remove(LoadedModules->begin(), LoadedModules->end(), FSong),
                             LoadedModules->end());
    FSong = nullptr;
}

void tModule::Play() {
    if (FSong == nullptr)
        throw eFMusicError("tModule.Play");
    SetMasterVolume(MusicOn ? ModuleVolume : 0);
}

// Resources

tSampleResource::~tSampleResource() {
    Unload();
}

void tSampleResource::Publish(tPublisher<tSampleResource>& p) {
    p.String("FileName", &tSampleResource::FileName);
}

void tSampleResource::Load() {
    if (Loaded)
        return;
    // Marked loaded only once the file has loaded, so a failure is reported again on the next look-up
    // instead of handing out a sample with nothing in it.
    auto sample = std::make_unique<tSample>();
    sample->Load(ResolveMediaPath(*this, FileName));
    Sample = std::move(sample);
    Loaded = true;
}

void tSampleResource::Unload() {
    Sample.reset();
    Loaded = false;
}

tModuleResource::~tModuleResource() {
    Unload();
}

void tModuleResource::Publish(tPublisher<tModuleResource>& p) {
    p.String("FileName", &tModuleResource::FileName);
}

void tModuleResource::Load() {
    if (Loaded)
        return;
    auto module = std::make_unique<tModule>();
    module->Load(FileName);
    Module = std::move(module);
    Loaded = true;
}

void tModuleResource::Unload() {
    Module.reset();
    Loaded = false;
}
