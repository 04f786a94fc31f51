#include "sound/MusicU.h"

#include "core/GameError.h"
#include "package/PackageFiles.h"

#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

std::atomic<float> MusicVolume{0.5f};

namespace {

struct tMusicState {
    std::mutex Lock; // the list and the fields of its pieces
    std::vector<std::unique_ptr<tMusic>> Pieces;
    std::vector<std::unique_ptr<tSample>> SharedSamples; // main thread only
    // Pieces read ahead and decoding on their workers (main thread only; the futures are the hand-over).
    struct tPrepared {
        std::string FileName;
        std::shared_future<std::shared_ptr<tMixerSample>> Decoded; // null: it did not decode
    };
    std::vector<tPrepared> Prepared;
};

tMusicState& State() {
    // Pieces stop their channels when destroyed: make sure the mixer is there first.
    (void)SoundMixer();
    static tMusicState state;
    return state;
}

/// Single-precision envelope steps computed in extended precision, so a full fade takes 51 periods.
float Step(float volume, long double delta) {
    return static_cast<float>(static_cast<long double>(volume) + delta);
}

/// The decoded frames of a prepared piece (waiting for its worker if need be), or null.
std::shared_ptr<tMixerSample> PreparedFrames(const std::string& fileName) {
    for (const auto& p : State().Prepared)
        if (p.FileName == fileName)
            return p.Decoded.get();
    return nullptr;
}

/// A sample of the file: from frames decoded ahead when there are some (taken over when nobody else
/// holds them, copied otherwise), else loaded now.
std::unique_ptr<tSample> LoadPiece(const std::string& fileName, std::shared_ptr<tMixerSample> frames) {
    auto sample = std::make_unique<tSample>();
    if (frames && frames.use_count() == 1)
        sample->LoadDecoded(fileName, std::move(*frames));
    else if (frames)
        sample->LoadDecoded(fileName, *frames);
    else
        sample->Load(fileName);
    return sample;
}

void Append(std::unique_ptr<tMusic> piece) {
    tMusicState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Pieces.push_back(std::move(piece));
}

} // namespace

tMusic::tMusic(const std::string& fileName, bool shared, std::uint8_t mode, bool loop)
    : Volume(mode == mdFadingIn ? 0.0f : 1.0f), Mode(mode), Shared(shared) {
    std::unique_ptr<tSample> own;
    if (shared) {
        Sample = FindSharedSample(fileName);
        if (Sample == nullptr) {
            tMusicState& s = State();
            // The shared sample serves every later start: the prepared frames are not needed again,
            // so it takes them over instead of copying them (a megabyte for a streamed piece).
            std::shared_ptr<tMixerSample> frames = PreparedFrames(fileName);
            std::erase_if(s.Prepared, [&](const auto& p) { return p.FileName == fileName; });
            auto loaded = LoadPiece(fileName, std::move(frames));
            Sample = loaded.get();
            s.SharedSamples.push_back(std::move(loaded));
        }
    } else {
        own = LoadPiece(fileName, PreparedFrames(fileName));
        Sample = own.get();
    }
    Channel = Sample->PlayVolume(0);
    if (Channel <
        0) // every channel is taken: an effect then goes unheard, but music that cannot start is an error
        throw eFSoundError("tSample.PlayVolume");
    (void)own.release(); // from here the destructor frees it
    tMixer& m = SoundMixer();
    m.SetReserved(Channel, true);
    if (loop)
        m.SetLoopMode(Channel, smLoopNormal);
    m.SetPaused(Channel, Mode == mdPaused || Mode == mdWaiting);
}

tMusic::~tMusic() {
    tMixer& m = SoundMixer();
    if (Channel >= 0) {
        m.SetReserved(Channel, false);
        m.StopSound(Channel);
    }
    if (!Shared)
        delete Sample;
}

void tMusic::Update() {
    tMixer& m = SoundMixer();
    m.SetPaused(Channel, Mode == mdPaused || Mode == mdWaiting);
    if (Mode == mdPaused)
        return;
    // The envelope before this period's step: a fade reaches the channel one period late.
    const long double level = static_cast<long double>(Volume) * MusicVolume.load() * 255.0L;
    m.SetVolume(Channel, static_cast<int>(std::nearbyint(level)));
    if (!m.IsPlaying(Channel)) {
        Finished = true;
        return;
    }
    switch (Mode) {
    case mdFadingIn:
        Volume = Step(Volume, 0.02L);
        if (Volume > 1.0f) {
            Volume = 1.0f;
            Mode = mdPlaying;
        }
        break;
    case mdFadingOut:
        Volume = Step(Volume, -0.02L);
        if (Volume < 0.0f) {
            Volume = 0.0f;
            Finished = true;
        }
        break;
    case mdWaiting:
        if (--Delay <= 0)
            Mode = mdPlaying; // unpaused at the next update
        break;
    default:
        break;
    }
}

void StartMusic(const std::string& fileName, bool loop, int mode) {
    Append(std::make_unique<tMusic>(fileName, true, static_cast<std::uint8_t>(mode), loop));
}

void QueueMusic(const std::string& fileName, bool loop, int delay) {
    auto piece = std::make_unique<tMusic>(fileName, false, tMusic::mdWaiting, loop);
    piece->Delay = delay;
    Append(std::move(piece));
}

void PrepareMusic(const std::string& fileName) {
    tMusicState& s = State();
    for (const auto& p : s.Prepared)
        if (p.FileName == fileName)
            return;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadPackageFile(fileName); // the package is read on this thread only
    } catch (const EGameError&) {
        return;
    }
    auto decode = [bytes = std::move(bytes)]() mutable -> std::shared_ptr<tMixerSample> {
        int error = 0;
        std::shared_ptr<tMixerSample> decoded =
            tMixer::DecodeSample(bytes.data(), bytes.size(), smDefaultLoad, error);
        // The task keeps its function until the piece is forgotten: let the file go now (a piece
        // that plays compressed has its own copy of it).
        std::vector<std::uint8_t>().swap(bytes);
        return decoded;
    };
#ifdef TOLVEK_NO_THREADS
    constexpr auto policy = std::launch::deferred; // decoded when first asked for
#else
    constexpr auto policy = std::launch::async;
#endif
    s.Prepared.push_back({fileName, std::async(policy, std::move(decode)).share()});
}

void FadeOutAllMusic() {
    tMusicState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    for (auto& piece : s.Pieces)
        piece->Mode = tMusic::mdFadingOut;
}

void UpdateAllMusic() {
    tMusicState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    for (auto& piece : s.Pieces)
        piece->Update();
}

void RemoveFinishedMusic() {
    tMusicState& s = State();
    std::vector<std::unique_ptr<tMusic>> finished;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        auto keep = s.Pieces.begin();
        for (auto& piece : s.Pieces) {
            if (piece->Finished)
                finished.push_back(std::move(piece));
            else
                *keep++ = std::move(piece);
        }
        s.Pieces.erase(keep, s.Pieces.end());
    }
    // Destroyed outside the lock; they are no longer in the list the timer walks.
}

int MusicCount() {
    tMusicState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    return static_cast<int>(s.Pieces.size());
}

tSample* FindSharedSample(const std::string& fileName) {
    for (auto& sample : State().SharedSamples)
        if (sample->FileName == fileName)
            return sample.get();
    return nullptr;
}

void InspectMusic(const std::function<void(const tMusic&)>& visit) {
    tMusicState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    for (auto& piece : s.Pieces)
        visit(*piece);
}

void FreeAllMusic() {
    tMusicState& s = State();
    std::vector<std::unique_ptr<tMusic>> pieces;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        pieces.swap(s.Pieces);
    }
    pieces.clear();
    s.SharedSamples.clear();
    s.Prepared.clear(); // waits for any worker still decoding
}
