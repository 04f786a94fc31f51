#include "SoundFixtures.h"

#include "core/RandomU.h"
#include "package/PackageFiles.h"
#include "platform/SdlAudio.h"
#include "sound/FMODErrors.h"
#include "sound/PallixSound.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

// Trying ALSA on a machine without a sound card leaks a few bytes inside libasound; not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libasound.so\n";
}

namespace {

/// The sound unit started on a hand-driven output, with a few sound files on disk.
class PallixSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAudioBackend(&Backend);
        StartSound();
        ASSERT_EQ(SoundMixer().OutputName(), "manual default");
        HardwareMasterVolume = false;
        SoundVolume = 255;
        Tone = Folder.Write("tone.wav", MakeWav(ToPcm16(Sine(44100, 440.0, 44100, 1)), 1, 44100, 16));
    }
    void TearDown() override {
        StopSound();
        SetAudioBackend(nullptr);
        HardwareMasterVolume = true;
        SoundOn = true;
        SoundVolume = 255;
    }

    std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const EGameError& e) {
            return e.what();
        }
        return "(nothing raised)";
    }

    tManualBackend Backend;
    tTempFolder Folder;
    std::string Tone;
};

TEST_F(PallixSoundTest, ChannelVolumesAreScaledByTheEffectVolume) {
    tSample sample;
    sample.Load(Tone);
    tMixer& m = SoundMixer();
    SoundVolume = 128;
    const int played = sample.Play();
    EXPECT_EQ(m.GetVolume(played), 128); // Round(255 x 128 / 255)
    const int quiet = sample.PlayVolume(100);
    EXPECT_EQ(m.GetVolume(quiet), 50); // Round(50.196...)
    SoundVolume = 0;
    const int silent = sample.PlayVolume(200);
    EXPECT_EQ(m.GetVolume(silent), 0);
    EXPECT_TRUE(m.IsPlaying(silent)) << "still takes a channel";

    // With the master volume in charge, channels keep their own volume and the mixer's master follows.
    HardwareMasterVolume = true;
    SetSoundVolume(77);
    EXPECT_EQ(GetSoundVolume(), 77);
    EXPECT_EQ(m.GetSFXMasterVolume(), 77);
    EXPECT_EQ(m.GetVolume(sample.Play()), 255);
    SoundOn = false;
    SetSoundVolume(90);
    EXPECT_EQ(m.GetSFXMasterVolume(), 0);
}

TEST_F(PallixSoundTest, PlayVariantsSetPitchPanAndChannel) {
    tSample sample;
    sample.Load(Tone);
    tMixer& m = SoundMixer();

    const int plain = sample.Play();
    EXPECT_EQ(m.GetFrequency(plain), 44100);
    EXPECT_EQ(m.GetPan(plain), tMixer::StereoPan);
    EXPECT_FALSE(m.GetPaused(plain));

    // The pitch rise comes from the sequence generator, not the twister.
    SetLcgSeed(12345);
    const int rise = LcgRandomInt(64);
    SetLcgSeed(12345);
    const int varied = sample.PlayVolume(255);
    EXPECT_EQ(m.GetFrequency(varied), 44100 + rise);
    EXPECT_EQ(m.GetPan(varied), 128) << "a new channel's pan";

    EXPECT_EQ(sample.PlayOnChannel(40), 40);
    EXPECT_EQ(m.GetPan(40), tMixer::StereoPan);
    const int attrib = sample.PlayAttrib(22050, 200, 10);
    EXPECT_EQ(m.GetFrequency(attrib), 22050);
    EXPECT_EQ(m.GetVolume(attrib), 200);
    EXPECT_EQ(m.GetPan(attrib), 10);
    EXPECT_EQ(sample.PlayAttribOnChannel(63, 11025, 20, 250), 63);
    EXPECT_EQ(m.GetFrequency(63), 11025);
    EXPECT_EQ(m.GetPan(63), 250);

    tSound nothing;
    EXPECT_EQ(nothing.Play(), -1);
    EXPECT_EQ(nothing.PlayAttribOnChannel(1, 2, 3, 4), -1);
}

TEST_F(PallixSoundTest, FailuresCarryTheOperationAndTheMixerErrorText) {
    tSample sample;
    const std::string missing = Folder.Path("nothing.wav");
    EXPECT_EQ(ErrorOf([&] { sample.Load(missing); }), "tSample.Load(" + missing + ")\rFile not found");
    EXPECT_EQ(sample.FileName, missing);
    const std::string text =
        Folder.Write("text.wav", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '!'});
    EXPECT_EQ(ErrorOf([&] { sample.Load(text); }),
              "tSample.Load(" + text + ")\rUnknown file format: neither WAV nor Ogg Vorbis");
    auto wav = MakeWav(std::vector<std::int16_t>(1000, 5), 1, 44100, 16);
    wav.resize(wav.size() / 2);
    const std::string cut = Folder.Write("cut.wav", wav);
    EXPECT_EQ(ErrorOf([&] { sample.Load(cut); }), "tSample.Load(" + cut + ")\rError loading file");
    auto ogg = MakeOgg(Sine(8000, 500.0, 44100, 1), 1, 44100);
    ogg.resize(ogg.size() - 100);
    const std::string cutOgg = Folder.Write("cut.ogg", ogg);
    EXPECT_EQ(ErrorOf([&] { sample.Load(cutOgg); }), "tSample.Load(" + cutOgg + ")\rError loading file");

    EXPECT_EQ(ErrorOf([&] { sample.Lock(); }).rfind("tSample.Lock\r", 0), 0u);
    EXPECT_EQ(ErrorOf([&] { sample.UnLock(); }).rfind("tSample.UnLock\r", 0), 0u);

    sample.Load(Tone);
    for (int i = 0; i < tMixer::ChannelCount; ++i)
        SoundMixer().SetReserved(i, true);
    // Effects with every channel reserved go unheard (see below); the other variants still raise.
    EXPECT_EQ(ErrorOf([&] { sample.PlayAttrib(22050, 3, 128); }),
              "tSample.PlayAttrib\rFailed to allocate a new channel");
    EXPECT_EQ(ErrorOf([&] { sample.PlayOnChannel(70); }),
              "tSample.PlayOnChannel\rAn invalid parameter was passed to this function");

    EXPECT_EQ(ErrorOf([&] { sample.AllocSample(10, sm8Bits | sm16Bits, 44100, 255, 128, 128); }),
              "tSample.AllocSample\rAn invalid parameter was passed to this function");
    sample.AllocSample(4, sm16Bits | smMono, 8000, 255, 128, 128);
    EXPECT_EQ(ErrorOf([&] { sample.Upload(nullptr, sm16Bits); }).rfind("Fsound.Upload\r", 0), 0u);
}

TEST_F(PallixSoundTest, AnEffectWithNoChannelToBeHadIsNotHeardAndTheGameGoesOn) {
    // Every channel busy with a more important looping sound, two of them reserved besides.
    tMixer& m = SoundMixer();
    tSample loud;
    loud.AllocSample(64, sm16Bits | smMono | smLoopNormal, 22050, 255, 128, 255);
    m.SetReserved(7, true);
    m.SetReserved(40, true);
    for (int i = 0; i < tMixer::ChannelCount; ++i)
        ASSERT_EQ(loud.PlayOnChannel(i), i);
    tSample effect;
    effect.Load(Tone);
    ASSERT_LT(effect.Handle()->Priority, 255);

    // The sequence generator moves on as it does when the effect is heard.
    SetLcgSeed(77);
    (void)LcgRandomInt(64);
    const std::uint32_t afterOneDraw = GetLcgSeed();

    for (int round = 0; round < 2; ++round) { // no time passes between the attempts
        SetLcgSeed(77);
        EXPECT_EQ(effect.PlayVolume(200), -1);
        EXPECT_EQ(m.GetError(), seChannelAlloc);
        EXPECT_EQ(GetLcgSeed(), afterOneDraw);
        EXPECT_EQ(effect.Play(), -1);
        EXPECT_EQ(m.GetError(), seChannelAlloc);
        EXPECT_EQ(GetLcgSeed(), afterOneDraw);
    }
    for (int i = 0; i < tMixer::ChannelCount; ++i) {
        EXPECT_TRUE(m.IsPlaying(i)) << i;
        EXPECT_EQ(m.GetVolume(i), 255) << i;
    }
    EXPECT_TRUE(m.GetReserved(7) && m.GetReserved(40));

    // A given channel is still taken over, and once one is free the effect sounds there again.
    EXPECT_EQ(effect.PlayOnChannel(7), 7);
    m.StopSound(12);
    SetLcgSeed(77);
    EXPECT_EQ(effect.PlayVolume(100), 12);
    EXPECT_EQ(GetLcgSeed(), afterOneDraw);
}

TEST_F(PallixSoundTest, ModulesReportThatTheirFormatIsNotSupported) {
    tModule module;
    const std::string song = Folder.Write("song.xm", std::vector<std::uint8_t>(64, 1));
    EXPECT_EQ(ErrorOf([&] { module.Load(song); }), "tModule.Load\r");
    EXPECT_EQ(SoundMixer().GetError(), seFileFormat);
    EXPECT_EQ(ErrorOf([&] { module.Load(Folder.Path("none.xm")); }), "tModule.Load\r");
    EXPECT_EQ(SoundMixer().GetError(), seFileNotFound);
    EXPECT_EQ(ErrorOf([&] { module.LoadFromMemory("xm", 2); }), "tModule.LoadFromMemory\r");
    EXPECT_EQ(ErrorOf([&] { module.Play(); }), "tModule.Play\r");
    EXPECT_EQ(module.Handle(), nullptr);
    EXPECT_TRUE(LoadedModules->empty());
}

TEST(FMODErrorText, CoversTheTableAndUnknownCodes) {
    EXPECT_EQ(FMODErrorString(0), "No errors");
    EXPECT_EQ(FMODErrorString(1), "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first");
    EXPECT_EQ(FMODErrorString(6),
              "Soundcard does not support the features needed for this soundsystem (16bit stereo output)");
    EXPECT_EQ(FMODErrorString(18), "Required Mediaplayer codec is not installed");
    EXPECT_EQ(FMODErrorString(19), "Unknown error");
    EXPECT_EQ(FMODErrorString(-1), "Unknown error");
}

TEST_F(PallixSoundTest, SampleResourcesLoadBesideTheirDefinitionFileFirst) {
    // A definition file in Media/Sounds naming "boing.wav": that folder's file wins over the bare name.
    const std::string media = Folder.Path("Media/Sounds");
    Folder.Write("Media/Sounds/boing.wav", MakeWav(std::vector<std::int16_t>(300, 11), 1, 22050, 16));
    const std::string bare =
        Folder.Write("boing.wav", MakeWav(std::vector<std::int16_t>(200, 22), 1, 11025, 16));

    auto* beside = new tSampleResource();
    beside->SetName("  BoingSound ");
    beside->SourceFile = media + "/sounds.dukres";
    beside->FileName = "boing.wav";
    auto* asGiven = new tSampleResource();
    asGiven->SetName("BareSound");
    asGiven->SourceFile = Folder.Path("elsewhere/other.dukres");
    asGiven->FileName = bare;
    auto* module = new tModuleResource();
    module->SetName("SomeSong");

    tSample* found = FindSample("boingsound");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->FileName, media + "/boing.wav");
    EXPECT_EQ(found->Handle()->Frequency, 22050);
    EXPECT_EQ(FindSample("BoingSound"), found) << "loaded once";
    EXPECT_EQ(FindSample("BareSound")->FileName, bare);

    EXPECT_EQ(ErrorOf([] { FindSample("NoSuchSound"); }), "Couldn't find Sample resource NoSuchSound");
    EXPECT_THROW(FindSample("SomeSong"), EInvalidCast);

    UnloadSoundResources();
    EXPECT_FALSE(beside->Loaded);
    EXPECT_EQ(beside->Sample, nullptr);

    // A file that fails to load is reported again on the next look-up, not handed out empty.
    asGiven->FileName = Folder.Path("gone.wav");
    EXPECT_THROW(FindSample("BareSound"), eFSoundError);
    EXPECT_THROW(FindSample("BareSound"), eFSoundError);
    delete beside;
    delete asGiven;
    delete module;
}

TEST_F(PallixSoundTest, DefinitionFilesDeclareSamplesAndModules) {
    Folder.Write("Media/Sfx/pop.wav", MakeWav(std::vector<std::int16_t>(100, 3), 1, 32000, 16));
    const std::string definitions = Folder.Write("Media/Sfx/sounds.dukres", [] {
        const std::string text =
            "tSampleResource\r\nbegin\r\n  Name = PopSound\r\n  FileName = pop.wav\r\nend\r\n"
            "tModuleResource\r\nbegin\r\n  Name = Tune\r\n  FileName = tune.xm\r\nend\r\n";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    ReadDefinitionFile(definitions);
    tSample* pop = FindSample("popsound");
    EXPECT_EQ(pop->Handle()->Frequency, 32000);
    EXPECT_EQ(pop->FileName, Folder.Path("Media/Sfx") + "/pop.wav");
    auto* tune = dynamic_cast<tModuleResource*>(FindResource("Tune"));
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->FileName, "tune.xm");
    EXPECT_EQ(ErrorOf([&] { tune->Load(); }), "tModule.Load\r");
    EXPECT_FALSE(tune->Loaded);
    delete FindResource("PopSound");
    delete tune;
}

TEST(SoundStart, FallsBackToTheOtherDriverAndThenToNoSound) {
    tManualBackend backend;
    backend.DefaultWorks = false;
    SetAudioBackend(&backend);
    StartSound();
    EXPECT_EQ(SoundMixer().OutputName(), "manual other");
    ASSERT_NE(LoadedModules, nullptr);
    StopSound();
    EXPECT_EQ(LoadedModules, nullptr);
    backend.OtherWorks = false;
    testing::internal::CaptureStderr();
    StartSound();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SoundMixer().OutputName(), "no sound");
    // One line of the game's own says so, naming the drivers that were tried.
    EXPECT_EQ(said, "Tolvek: no sound device could be opened (drivers tried: manual default, manual other); "
                    "the game goes on without sound\n");
    StopSound();
    SetAudioBackend(nullptr);
}

/// Waits, block by block of what the output pulls from the mixer, until channel has played to its end;
/// false (with a note saying so) when it still plays after 10 s.
::testing::AssertionResult PlaysToItsEnd(int channel) {
    tSignal mixed;
    SoundMixer().SetOnMixed([&mixed] { mixed.Raise(); });
    const bool ended =
        mixed.WaitUntil([&] { return !SoundMixer().IsPlaying(channel); }, std::chrono::seconds(10));
    SoundMixer().SetOnMixed(nullptr);
    if (ended)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "channel " << channel << " still plays after 10 s, " << mixed.Count() << " blocks mixed";
}

TEST(SoundStart, PlaysThroughSdlAudioOrCarriesOnWithout) {
    // SDL's dummy driver calls back at the real rate without a device; a driver that does not exist
    // leaves another driver or the silent output, and sounds still play through and end.
    struct tCase {
        const char* Driver;
        const char* Expected; // null: whatever could be opened
    };
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before != nullptr ? before : "";
    tTempFolder folder;
    const std::string file =
        folder.Write("short.wav", MakeWav(std::vector<std::int16_t>(2205, 900), 1, 44100, 16));
    for (const tCase c : {tCase{"dummy", "dummy"}, tCase{"no-such-driver", nullptr}}) {
        setenv("SDL_AUDIODRIVER", c.Driver, 1);
        tSdlAudioBackend sdl;
        SetAudioBackend(&sdl);
        StartSound();
        if (c.Expected != nullptr) {
            EXPECT_EQ(SoundMixer().OutputName(), c.Expected);
        }
        tSample sample;
        sample.Load(file);
        const int channel = sample.Play();
        EXPECT_TRUE(PlaysToItsEnd(channel)) << c.Driver << ": " << SoundMixer().OutputName();
        sample.FreeSample();
        StopSound();
        SetAudioBackend(nullptr);
    }
    if (before != nullptr)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundStart, TheDeviceReceivesTheMixAs16BitStereoFrames) {
    // SDL's disk driver writes what it is given to a file: the sample's frames must arrive unchanged,
    // left and right interleaved.
    tTempFolder folder;
    const std::string output = folder.Path("out.raw");
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before != nullptr ? before : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    tSdlAudioBackend sdl;
    SetAudioBackend(&sdl);
    StartSound();
    EXPECT_EQ(SoundMixer().OutputName(), "disk");
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 2000; ++i) {
        frames.push_back(static_cast<std::int16_t>(i * 10));
        frames.push_back(static_cast<std::int16_t>(-i * 10));
    }
    tSample sample;
    sample.Load(folder.Write("lr.wav", MakeWav(frames, 2, 44100, 16)));
    const int channel = sample.Play();
    EXPECT_TRUE(PlaysToItsEnd(channel));
    sample.FreeSample();
    StopSound();
    SetAudioBackend(nullptr);
    unsetenv("SDL_DISKAUDIOFILE");
    if (before != nullptr)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(output, std::ios::binary);
    std::vector<std::int16_t> written;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        written.push_back(v);
    // The sample starts where the first non-zero frame is (frame 0 of the sample is silent).
    std::size_t start = 0;
    while (start < written.size() && written[start] == 0)
        ++start;
    ASSERT_GE(start, 2u);
    start -= 2;
    ASSERT_GE(written.size(), start + frames.size());
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), written.begin() + static_cast<long>(start)));
}

} // namespace
