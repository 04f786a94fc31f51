/** @file Sound effects: starting and stopping the mixer, samples and their play variants, music modules,
 * the sample and module resources of definition files, and the effect volume. */
#pragma once

#include "core/GameError.h"
#include "resources/PallixResources.h"
#include "sound/Mixer.h"

#include <memory>
#include <string>
#include <vector>

/// A mixer failure: the text, a carriage return and the text of the mixer's last error code.
class eFSoundError : public EGameError {
public:
    explicit eFSoundError(const std::string& text);
};
/// A module failure: the text and a carriage return.
class eFMusicError : public EGameError {
public:
    explicit eFMusicError(const std::string& text);
};

/// Something that can be played; the base plays nothing and reports channel -1.
class tSound {
public:
    virtual ~tSound() = default;
    virtual int Play() { return -1; }
    virtual int PlayVolume(int volume) {
        (void)volume;
        return -1;
    }
    virtual int PlayOnChannel(int channel) {
        (void)channel;
        return -1;
    }
    virtual int PlayAttrib(int frequency, int volume, int pan) {
        (void)frequency, (void)volume, (void)pan;
        return -1;
    }
    virtual int PlayAttribOnChannel(int channel, int frequency, int volume, int pan) {
        (void)channel, (void)frequency, (void)volume, (void)pan;
        return -1;
    }
};

/// A sample held by the mixer. Each play variant returns the channel it started; volume 0-255,
/// pan 0 (left) to 255 (right) or tMixer::StereoPan, frequency in hertz.
class tSample : public tSound {
public:
    tSample() = default;
    ~tSample() override;
    tSample(const tSample&) = delete;
    tSample& operator=(const tSample&) = delete;

    /// Full volume, both speakers at full level. When every channel is reserved or holds a more important
    /// sound, nothing is heard and -1 is returned (the mixer's error says so); other failures raise.
    int Play() override;
    /// The given volume and a pitch raised by 0 to 63 Hz from the sequence generator; the pan stays as
    /// the sample's default. With no channel to be had, as Play (the pitch variation is still drawn).
    int PlayVolume(int volume) override;
    int PlayOnChannel(int channel) override;
    int PlayAttrib(int frequency, int volume, int pan) override;
    int PlayAttribOnChannel(int channel, int frequency, int volume, int pan) override;

    /// Loads a package file (WAV or Ogg Vorbis) through the sound unit's file callbacks.
    virtual void Load(const std::string& fileName);
    /// As Load, from frames already decoded from that file (a copy of them is taken).
    void LoadDecoded(const std::string& fileName, const tMixerSample& decoded);
    /// The same, taking the frames over.
    void LoadDecoded(const std::string& fileName, tMixerSample&& decoded);
    virtual void AllocSample(int length, unsigned mode, int frequency, int volume, int pan, int priority);
    virtual void FreeSample();
    virtual void Upload(const void* data, unsigned mode);
    /// Direct access to the mixer's memory is not offered: both always raise.
    virtual void Lock();
    virtual void UnLock();

    tMixerSample* Handle() const { return FHandle; }

    std::string FileName;

private:
    int Started(int channel, const char* errorText);
    static bool NoChannelFree(int channel);

    tMixerSample* FHandle = nullptr;
};

/// A music module ("song") of the mixer.
class tModule {
public:
    tModule() = default;
    virtual ~tModule();
    tModule(const tModule&) = delete;
    tModule& operator=(const tModule&) = delete;

    virtual bool SetOrder(int order);
    virtual int GetOrder();
    virtual bool SetPaused(bool paused);
    virtual bool GetPaused();
    virtual bool SetMasterVolume(int volume);
    virtual int GetMasterVolume();
    virtual void Load(const std::string& fileName);
    virtual void LoadFromMemory(const void* data, int length);
    virtual void FreeModule();
    virtual void Play();
    virtual bool Stop();
    virtual bool SetZxxCallback(tSongCallback callback);

    tSong* Handle() const { return FSong; }

private:
    tSong* FSong = nullptr;
};

/// A sample declared in a definition file; FileName is looked for beside the definition file first.
class tSampleResource : public tResource {
    PUBLISHED_CLASS(tSampleResource, tResource)
public:
    ~tSampleResource() override;
    std::string FileName;
    std::unique_ptr<tSample> Sample;

    void Load() override;
    void Unload() override;
    static void Publish(tPublisher<tSampleResource>& p);
};

/// A music module declared in a definition file.
class tModuleResource : public tResource {
    PUBLISHED_CLASS(tModuleResource, tResource)
public:
    ~tModuleResource() override;
    std::string FileName;
    std::unique_ptr<tModule> Module;

    void Load() override;
    void Unload() override;
    static void Publish(tPublisher<tModuleResource>& p);
};

// Unit state.
extern int SoundVolume; ///< effect volume set by the options, 0-255
extern bool
    HardwareMasterVolume; ///< true: the volume is the mixer's effect master volume; false: per channel
extern bool SoundOn;      ///< with HardwareMasterVolume, false mutes effects
extern int ModuleVolume;  ///< master volume given to every loaded module
extern bool MusicOn;      ///< false plays modules at volume 0
/// Created by StartSound, freed by StopSound.
extern std::unique_ptr<std::vector<tSong*>> LoadedModules;

/// The mixer the whole game plays through.
tMixer& SoundMixer();
/// Where StartSound opens a device; without one it goes straight to the silent output. Not owned.
void SetAudioBackend(tAudioBackend* backend);

/// Registers tSampleResource and tModuleResource as resource classes (once; StartSound does it too).
void RegisterSoundResourceClasses();

/// Starts the mixer at 44100 Hz with 64 channels: the default device, then another driver, then no sound.
void StartSound();
/// Unloads every sample and module resource, closes the mixer, frees LoadedModules.
void StopSound();
void UnloadSoundResources();

/// The sample resource of that name, loaded. EResourceNotFound "Couldn't find Sample resource " + name.
tSample* FindSample(const std::string& name);

void SetSoundVolume(int volume);
int GetSoundVolume();
/// The one place where effect channels get their volume (scaled by SoundVolume unless HardwareMasterVolume).
void SetChannelVolume(int channel, int volume);
