#include "SoundFixtures.h"

#include "core/RandomU.h"
#include "sound/Mixer.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "sound/SampleDecoder.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

/// The music player on a hand-driven output: channels move only when the test mixes.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAudioBackend(&Backend);
        StartSound();
        HardwareMasterVolume = false;
        MusicVolume = 0.5f;
        Song = Folder.Write("song.wav", MakeWav(ToPcm16(Sine(88200, 220.0, 44100, 1)), 1, 44100, 16));
        Jingle = Folder.Write("jingle.wav", MakeWav(std::vector<std::int16_t>(4410, 300), 1, 44100, 16));
    }
    void TearDown() override {
        FreeAllMusic();
        StopSound();
        SetAudioBackend(nullptr);
        HardwareMasterVolume = true;
        MusicVolume = 0.5f;
    }

    struct tPiece {
        int Channel = -1, Mode = -1;
        float Volume = -1;
        bool Finished = false;
        int Delay = 0;
    };
    /// The first piece's fields, read under the music lock.
    tPiece First() {
        tPiece p;
        bool seen = false;
        InspectMusic([&](const tMusic& m) {
            if (!seen)
                p = {m.Channel, m.Mode, m.Volume, m.Finished, m.Delay};
            seen = true;
        });
        return p;
    }
    void Mix(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        SoundMixer().RenderAudio(out.data(), frames);
    }

    tManualBackend Backend;
    tTempFolder Folder;
    std::string Song, Jingle;
};

TEST_F(MusicTest, FadeInRisesByTwoPercentPerPeriodAndSettlesAfter51) {
    StartMusic(Song, true, tMusic::mdFadingIn);
    ASSERT_EQ(MusicCount(), 1);
    const int channel = First().Channel;
    tMixer& m = SoundMixer();
    EXPECT_TRUE(m.GetReserved(channel));
    EXPECT_EQ(m.GetVolume(channel), 0);
    std::vector<int> volumes;
    for (int i = 1; i <= 55; ++i) {
        UpdateAllMusic();
        volumes.push_back(m.GetVolume(channel));
        EXPECT_EQ(First().Mode, i < 51 ? tMusic::mdFadingIn : tMusic::mdPlaying) << "update " << i;
    }
    EXPECT_EQ(std::vector<int>(volumes.begin(), volumes.begin() + 5), (std::vector<int>{0, 3, 5, 8, 10}));
    EXPECT_EQ(volumes[50], 127) << "the 51st update still sets the value before its step";
    EXPECT_EQ(volumes[51], 128) << "Round(127.5) is 128, halves to even";
    EXPECT_EQ(volumes[54], 128);
    EXPECT_FALSE(m.GetPaused(channel));

    MusicVolume = 1.0f;
    UpdateAllMusic();
    EXPECT_EQ(m.GetVolume(channel), 255);
    MusicVolume = 0.0f;
    UpdateAllMusic();
    EXPECT_EQ(m.GetVolume(channel), 0);
}

TEST_F(MusicTest, FadeOutFinishesAfter51PeriodsAndFreesTheChannel) {
    StartMusic(Song, true, tMusic::mdPlaying);
    const int channel = First().Channel;
    FadeOutAllMusic();
    for (int i = 1; i <= 50; ++i)
        UpdateAllMusic();
    EXPECT_FALSE(First().Finished);
    RemoveFinishedMusic();
    EXPECT_EQ(MusicCount(), 1);
    UpdateAllMusic();
    EXPECT_TRUE(First().Finished);
    EXPECT_EQ(First().Volume, 0.0f);
    RemoveFinishedMusic();
    EXPECT_EQ(MusicCount(), 0);
    EXPECT_FALSE(SoundMixer().IsPlaying(channel));
    EXPECT_FALSE(SoundMixer().GetReserved(channel));
    EXPECT_NE(FindSharedSample(Song), nullptr) << "shared samples stay loaded";
}

TEST_F(MusicTest, QueuedPieceWaitsPausedForItsDelay) {
    QueueMusic(Jingle, false, 30);
    const int channel = First().Channel;
    EXPECT_EQ(First().Delay, 30);
    EXPECT_TRUE(SoundMixer().GetPaused(channel));
    EXPECT_EQ(FindSharedSample(Jingle), nullptr) << "a queued piece owns its sample";
    for (int i = 1; i <= 30; ++i) {
        UpdateAllMusic();
        Mix(441);
        EXPECT_TRUE(SoundMixer().GetPaused(channel)) << "update " << i;
    }
    UpdateAllMusic();
    EXPECT_FALSE(SoundMixer().GetPaused(channel)) << "the 31st update lets it play";
    EXPECT_EQ(SoundMixer().GetVolume(channel), 128);

    // Without loop it finishes when its channel has played the 0.1 s through.
    Mix(4410);
    UpdateAllMusic();
    EXPECT_TRUE(First().Finished);
    RemoveFinishedMusic();
    EXPECT_EQ(MusicCount(), 0);
}

TEST_F(MusicTest, SharedPiecesLoadOnceAndPlayOnTwoChannels) {
    StartMusic(Song, true, tMusic::mdFadingIn);
    StartMusic(Song, true, tMusic::mdPaused);
    std::vector<int> channels;
    std::vector<const tSample*> samples;
    InspectMusic([&](const tMusic& m) {
        channels.push_back(m.Channel);
        samples.push_back(m.Sample);
    });
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_NE(channels[0], channels[1]);
    EXPECT_EQ(samples[0], samples[1]);
    EXPECT_EQ(samples[0], FindSharedSample(Song));
    EXPECT_EQ(FindSharedSample("SONG.WAV"), nullptr);
    // A paused piece is left alone by the update, volume and all.
    UpdateAllMusic();
    EXPECT_TRUE(SoundMixer().GetPaused(channels[1]));
    EXPECT_EQ(SoundMixer().GetVolume(channels[1]), 0);
}

TEST_F(MusicTest, EmptyListAndLoadFailures) {
    UpdateAllMusic();
    FadeOutAllMusic();
    RemoveFinishedMusic();
    EXPECT_EQ(MusicCount(), 0);
    EXPECT_THROW(StartMusic(Folder.Path("missing.ogg"), true, 1), eFSoundError);
    EXPECT_THROW(QueueMusic(Folder.Path("missing.ogg"), false, 30), eFSoundError);
    EXPECT_EQ(MusicCount(), 0);
    for (int i = 0; i < tMixer::ChannelCount; ++i)
        SoundMixer().SetReserved(i, true);
    EXPECT_THROW(StartMusic(Song, true, 1), eFSoundError);
    EXPECT_EQ(MusicCount(), 0);
}

TEST_F(MusicTest, PreparedPiecesPlayTheSameSamplesAsPiecesLoadedOnTheSpot) {
    // A short piece is decoded whole, a long one plays compressed through a stream.
    const std::string shortOgg =
        Folder.Write("short.ogg", MakeOgg(Sine(30000, 440.0, 44100, 1, 0.4), 1, 44100));
    const std::string longOgg = Folder.Write(
        "long.ogg",
        MakeOgg(Sine(static_cast<int>(MaxDecodedOggFrames) + 8000, 250.0, 44100, 2, 0.3), 2, 44100));
    // What the mixer plays of one piece, started as the game starts it, from a fixed pitch variation.
    auto played = [&](const std::string& file, bool queued) {
        SetLcgSeed(5);
        if (queued)
            QueueMusic(file, false, 0);
        else
            StartMusic(file, false, tMusic::mdPlaying);
        std::vector<std::int16_t> all;
        for (int block = 0; block < 12; ++block) {
            UpdateAllMusic();
            SoundMixer().PumpStreams();
            std::vector<std::int16_t> out(2 * 2048);
            SoundMixer().RenderAudio(out.data(), 2048);
            all.insert(all.end(), out.begin(), out.end());
        }
        FreeAllMusic();
        return all;
    };
    for (const std::string& file : {shortOgg, longOgg, Jingle}) {
        for (bool queued : {true, false}) {
            SCOPED_TRACE(file + (queued ? " queued" : " started"));
            const auto onTheSpot = played(file, queued);
            EXPECT_GT(*std::max_element(onTheSpot.begin(), onTheSpot.end()), 50) << "the piece sounds";
            PrepareMusic(file);
            EXPECT_EQ(played(file, queued), onTheSpot);
        }
    }

    // A queued prepared piece gets its own copy each time; a started one becomes the shared sample.
    PrepareMusic(shortOgg);
    QueueMusic(shortOgg, false, 5);
    QueueMusic(shortOgg, false, 5);
    StartMusic(shortOgg, true, tMusic::mdFadingIn);
    std::vector<const tSample*> samples;
    InspectMusic([&](const tMusic& m) { samples.push_back(m.Sample); });
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_NE(samples[0], samples[1]);
    EXPECT_EQ(samples[2], FindSharedSample(shortOgg));
    EXPECT_EQ(samples[0]->FileName, shortOgg);
    EXPECT_EQ(samples[0]->Handle()->Pcm, samples[2]->Handle()->Pcm);

    // A piece that cannot be read is left to fail where it is played, as before.
    PrepareMusic(Folder.Path("missing.ogg"));
    EXPECT_THROW(QueueMusic(Folder.Path("missing.ogg"), false, 30), eFSoundError);
    const std::string bad = Folder.Write("bad.ogg", std::vector<std::uint8_t>(5000, 7));
    PrepareMusic(bad);
    EXPECT_THROW(QueueMusic(bad, false, 30), eFSoundError);
}

TEST(MusicThreads, TimerThreadAndMainThreadShareTheList) {
    // The silent output mixes on its own thread, the "timer" steps envelopes every 2 ms, and the main
    // thread starts, fades and removes pieces, including a streamed Ogg piece.
    SetAudioBackend(nullptr);
    StartSound();
    tTempFolder folder;
    const std::string song =
        folder.Write("long.ogg", MakeOgg(Sine(7 * 44100, 330.0, 44100, 2, 0.3), 2, 44100));
    const std::string blip =
        folder.Write("blip.wav", MakeWav(std::vector<std::int16_t>(441, 1000), 1, 44100, 16));
    PrepareMusic(song); // decoded on its own worker meanwhile
    tSignal stepped, mixed;
    SoundMixer().SetOnMixed([&mixed] { mixed.Raise(); });
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        while (!stop) {
            UpdateAllMusic();
            stepped.Raise();
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the timer's period
        }
    });
    constexpr auto limit = std::chrono::seconds(10);
    bool moving = true;
    for (int round = 0; round < 20 && moving; ++round) {
        StartMusic(song, true, 1);
        QueueMusic(blip, false, 2);
        MusicVolume = static_cast<float>(round % 3) / 2.0f;
        // Each round goes on once the timer has stepped the envelopes and the output has mixed a block.
        const int steps = stepped.Count(), blocks = mixed.Count();
        moving = stepped.WaitForRaiseAfter(steps, limit) && mixed.WaitForRaiseAfter(blocks, limit);
        EXPECT_TRUE(moving) << "round " << round << ": the timer or the output stopped";
        if (round % 4 == 3)
            FadeOutAllMusic();
        RemoveFinishedMusic();
    }
    FadeOutAllMusic();
    EXPECT_TRUE(stepped.WaitUntil(
        [] {
            RemoveFinishedMusic();
            return MusicCount() == 0;
        },
        limit))
        << MusicCount() << " pieces still play 10 s after fading out";
    stop = true;
    timer.join();
    SoundMixer().SetOnMixed(nullptr);
    EXPECT_EQ(MusicCount(), 0);
    FreeAllMusic();
    StopSound();
    MusicVolume = 0.5f;
}

} // namespace
