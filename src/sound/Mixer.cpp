#include "sound/Mixer.h"

#include "sound/FMODErrors.h"
#include "sound/NullAudioOutput.h"
#include "sound/OggStream.h"
#include "sound/SampleDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr std::uint64_t One = std::uint64_t{1} << 32;
constexpr float FracScale = 1.0f / 4294967296.0f;

std::uint64_t StepFor(int frequency) {
    return (static_cast<std::uint64_t>(frequency) << 32) / static_cast<std::uint64_t>(tMixer::MixRate);
}

std::int16_t Clip(float v) {
    const long r = std::lrint(v);
    return static_cast<std::int16_t>(std::clamp<long>(r, -32768, 32767));
}

/// Frames from pos (32.32) that can be read together with their right-hand neighbour before index limit.
int SpanBefore(std::uint64_t pos, std::uint64_t limit, std::uint64_t step, int wanted) {
    if (pos >= limit)
        return 0;
    const std::uint64_t n = (limit - pos + step - 1) / step;
    return static_cast<int>(std::min<std::uint64_t>(n, static_cast<std::uint64_t>(wanted)));
}

/// The inner loop of one in-memory channel: linear interpolation between neighbouring frames.
template <int Channels>
void MixSpan(const std::int16_t* data, std::uint64_t& pos, std::uint64_t step, float* acc, int n, float gainL,
             float gainR) {
    for (int i = 0; i < n; ++i) {
        const std::size_t idx = static_cast<std::size_t>(pos >> 32);
        const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * FracScale;
        if constexpr (Channels == 1) {
            const float a = data[idx];
            const float s = a + (static_cast<float>(data[idx + 1]) - a) * f;
            acc[2 * i] += s * gainL;
            acc[2 * i + 1] += s * gainR;
        } else {
            const float al = data[2 * idx], ar = data[2 * idx + 1];
            acc[2 * i] += (al + (static_cast<float>(data[2 * idx + 2]) - al) * f) * gainL;
            acc[2 * i + 1] += (ar + (static_cast<float>(data[2 * idx + 3]) - ar) * f) * gainR;
        }
        pos += step;
    }
}

} // namespace

tMixer::tMixer() : FAccumulator(static_cast<std::size_t>(BlockFrames) * 2) {}

tMixer::~tMixer() {
    Close();
}

bool tMixer::Fail(int code) const {
    FError.store(code);
    FErrorDetail.clear();
    return false;
}

bool tMixer::ValidChannel(int channel) const {
    if (!FInitialized)
        return Fail(seUninitialized);
    if (channel < 0 || channel >= ChannelCount)
        return Fail(seInvalidParam);
    return true;
}

bool tMixer::Init(tMixerOutput output, tAudioBackend* backend) {
    if (FInitialized)
        return Fail(seBusy);
    std::unique_ptr<tAudioOutput> opened;
    if (output == tMixerOutput::NoSound) {
        opened = std::make_unique<tNullAudioOutput>(MixRate, *this);
    } else if (backend != nullptr) {
        opened = backend->Open(output == tMixerOutput::DefaultDevice ? tAudioOutputKind::DefaultDevice
                                                                     : tAudioOutputKind::OtherDriver,
                               MixRate, *this);
    }
    if (!opened)
        return Fail(seInit);
    {
        std::lock_guard<std::mutex> lock(FStreamLock);
        FStreamStop = false;
    }
#ifndef TOLVEK_NO_THREADS
    FStreamThread = std::thread([this] { StreamThread(); });
#endif
    FOutput = std::move(opened);
    FInitialized = true;
    FError.store(seNone);
    return true;
}

void tMixer::Close() {
    if (!FInitialized)
        return;
    FOutput.reset(); // no more calls into RenderAudio after this
    {
        std::lock_guard<std::mutex> lock(FStreamLock);
        FStreamStop = true;
    }
    FStreamWake.notify_all();
    if (FStreamThread.joinable())
        FStreamThread.join();
    std::vector<std::unique_ptr<tOggStream>> streams;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (tChannel& c : FChannels) {
            streams.push_back(DetachStream(c));
            c = tChannel();
        }
    }
    for (auto& s : streams)
        RetireStream(std::move(s));
    FMasterVolume.store(255);
    FInitialized = false;
}

std::string tMixer::OutputName() const {
    return FOutput ? FOutput->Name() : std::string();
}

void tMixer::SetFileCallbacks(tSoundFileCallbacks callbacks) {
    FFiles = std::move(callbacks);
}

tMixerSample* tMixer::LoadSample(const std::string& name, unsigned mode) {
    if (!FFiles.Open) {
        Fail(seFileNotFound);
        return nullptr;
    }
    void* handle = FFiles.Open(name);
    if (handle == nullptr) {
        Fail(seFileNotFound);
        return nullptr;
    }
    struct tCloser {
        const tSoundFileCallbacks& Files;
        void* Handle;
        ~tCloser() { Files.Close(Handle); }
    } closer{FFiles, handle};
    FFiles.Seek(handle, 0, 2);
    const int size = FFiles.Tell(handle);
    FFiles.Seek(handle, 0, 0);
    if (size <= 0) {
        Fail(size == 0 ? seFileFormat : seFileBad);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (FFiles.Read(bytes.data(), size, handle) != size) {
        Fail(seFileBad);
        return nullptr;
    }
    return LoadSampleFromMemory(bytes.data(), bytes.size(), mode);
}

std::unique_ptr<tMixerSample> tMixer::DecodeSample(const std::uint8_t* data, std::size_t size, unsigned mode,
                                                   int& error, std::string* why) {
    auto sample = std::make_unique<tMixerSample>();
    sample->Mode = mode;
    error = DecodeSoundFile(data, size, *sample, why);
    if (error != seNone)
        return nullptr;
    if ((mode & (smLoopOff | smLoopNormal | smLoopBidi)) == 0)
        sample->Mode |= smLoopOff;
    return sample;
}

tMixerSample* tMixer::LoadSampleFromMemory(const std::uint8_t* data, std::size_t size, unsigned mode) {
    int code = seNone;
    std::string why;
    auto sample = DecodeSample(data, size, mode, code, &why);
    if (!sample) {
        Fail(code);
        FErrorDetail = std::move(why);
        return nullptr;
    }
    return AdoptSample(std::move(sample));
}

tMixerSample* tMixer::AllocSample(int length, unsigned mode, int frequency, int volume, int pan,
                                  int priority) {
    const bool eight = (mode & sm8Bits) != 0, sixteen = (mode & sm16Bits) != 0;
    const bool mono = (mode & smMono) != 0, stereo = (mode & smStereo) != 0;
    if (length < 0 || (eight && sixteen) || (mono && stereo) || frequency < 0 || frequency > MaxFrequency ||
        (pan != StereoPan && (pan < 0 || pan > 255)) || (mode & smLoopBidi) != 0) {
        Fail(seInvalidParam);
        return nullptr;
    }
    auto sample = std::make_unique<tMixerSample>();
    sample->Channels = stereo ? 2 : 1;
    sample->Length = static_cast<std::uint32_t>(length);
    sample->Frequency = frequency;
    sample->Volume = std::clamp(volume, 0, 255);
    sample->Pan = pan;
    sample->Priority = std::clamp(priority, 0, 255);
    sample->Mode = mode;
    sample->Pcm.assign(static_cast<std::size_t>(length) * static_cast<std::size_t>(sample->Channels), 0);
    return sample.release();
}

bool tMixer::UploadSample(tMixerSample* sample, const void* data, unsigned mode) {
    if (sample == nullptr || data == nullptr || sample->Streamed)
        return Fail(seInvalidParam);
    const int channels = (mode & smStereo) != 0 ? 2 : 1;
    if (channels != sample->Channels || ((mode & sm8Bits) != 0 && (mode & sm16Bits) != 0))
        return Fail(seInvalidParam);
    const bool eight = (mode & sm8Bits) != 0;
    const bool isUnsigned = (mode & smUnsigned) != 0;
    std::lock_guard<std::mutex> lock(FLock);
    const std::size_t count = sample->Pcm.size();
    if (eight) {
        const auto* src = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < count; ++i)
            sample->Pcm[i] =
                static_cast<std::int16_t>((isUnsigned ? static_cast<int>(src[i]) - 128
                                                      : static_cast<int>(static_cast<std::int8_t>(src[i]))) *
                                          256);
    } else {
        const auto* src = static_cast<const std::uint16_t*>(data);
        for (std::size_t i = 0; i < count; ++i)
            sample->Pcm[i] = static_cast<std::int16_t>(isUnsigned ? src[i] ^ 0x8000u : src[i]);
    }
    return true;
}

void tMixer::FreeSample(tMixerSample* sample) {
    if (sample == nullptr)
        return;
    std::vector<std::unique_ptr<tOggStream>> streams;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (tChannel& c : FChannels) {
            if (c.Sample != sample)
                continue;
            streams.push_back(DetachStream(c));
            c.Active = false;
            c.Sample = nullptr;
        }
    }
    for (auto& s : streams)
        RetireStream(std::move(s));
    delete sample;
}

tSong* tMixer::LoadSong(const std::string& name) {
    void* handle = FFiles.Open ? FFiles.Open(name) : nullptr;
    if (handle == nullptr) {
        Fail(seFileNotFound);
        return nullptr;
    }
    FFiles.Close(handle);
    Fail(seFileFormat);
    return nullptr;
}

tSong* tMixer::LoadSongFromMemory(const void* data, int length) {
    Fail(data == nullptr || length <= 0 ? seInvalidParam : seFileFormat);
    return nullptr;
}

int tMixer::PickChannel(int priority) const {
    int victim = -1;
    for (int i = 0; i < ChannelCount; ++i) {
        const tChannel& c = FChannels[static_cast<std::size_t>(i)];
        if (c.Reserved)
            continue;
        if (!c.Active)
            return i;
        const int p = c.Sample ? c.Sample->Priority : 0;
        if (p > priority)
            continue;
        if (victim < 0) {
            victim = i;
            continue;
        }
        const tChannel& v = FChannels[static_cast<std::size_t>(victim)];
        const int vp = v.Sample ? v.Sample->Priority : 0;
        if (p < vp || (p == vp && c.Started < v.Started))
            victim = i;
    }
    return victim;
}

std::unique_ptr<tOggStream> tMixer::DetachStream(tChannel& c) {
    std::unique_ptr<tOggStream> s(c.Stream);
    c.Stream = nullptr;
    return s;
}

void tMixer::RetireStream(std::unique_ptr<tOggStream> stream) {
    if (!stream)
        return;
    std::unique_lock<std::mutex> lock(FStreamLock);
    FStreams.erase(std::remove(FStreams.begin(), FStreams.end(), stream.get()), FStreams.end());
    FFillDone.wait(
        lock, [&] { return std::find(FFilling.begin(), FFilling.end(), stream.get()) == FFilling.end(); });
    stream.reset(); // out of the list and out of any pass, so the stream thread never holds it
}

int tMixer::PlaySound(int channel, tMixerSample* sample, bool paused) {
    if (!FInitialized) {
        Fail(seUninitialized);
        return -1;
    }
    if (sample == nullptr || (channel != FreeChannel && (channel < 0 || channel >= ChannelCount))) {
        Fail(seInvalidParam);
        return -1;
    }
    std::unique_ptr<tOggStream> stream;
    if (sample->Streamed) {
        // Its headers are read and its first frames decoded by the stream thread, woken for it now;
        // until then the channel waits as when the decoder is behind.
        stream = tOggStream::OpenLater(sample->Compressed, sample->Loops(), sample->Channels);
        if (!stream) {
            Fail(sePlay);
            return -1;
        }
        {
            // Registered before any channel holds it, so whoever stops the channel can retire it.
            std::lock_guard<std::mutex> lock(FStreamLock);
            FStreams.push_back(stream.get());
        }
        FStreamWake.notify_all();
    }
    std::unique_ptr<tOggStream> old;
    int picked = channel;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (picked == FreeChannel)
            picked = PickChannel(sample->Priority);
        if (picked >= 0) {
            tChannel& c = FChannels[static_cast<std::size_t>(picked)];
            old = DetachStream(c);
            const bool reserved = c.Reserved;
            c = tChannel();
            c.Reserved = reserved;
            c.Sample = sample;
            c.Stream = stream.release();
            c.Active = true;
            c.Paused = paused;
            c.Loop = sample->Loops();
            c.Volume = sample->Volume;
            c.Pan = sample->Pan;
            c.Frequency = sample->Frequency;
            c.Started = ++FStartCounter;
        }
    }
    RetireStream(std::move(old));
    if (picked < 0) {
        RetireStream(std::move(stream));
        Fail(seChannelAlloc);
        return -1;
    }
    return picked;
}

bool tMixer::StopSound(int channel) {
    if (!ValidChannel(channel))
        return false;
    std::unique_ptr<tOggStream> old;
    {
        std::lock_guard<std::mutex> lock(FLock);
        tChannel& c = FChannels[static_cast<std::size_t>(channel)];
        old = DetachStream(c);
        c.Active = false;
    }
    RetireStream(std::move(old));
    return true;
}

bool tMixer::SetVolume(int channel, int volume) {
    if (!ValidChannel(channel))
        return false;
    std::lock_guard<std::mutex> lock(FLock);
    FChannels[static_cast<std::size_t>(channel)].Volume = std::clamp(volume, 0, 255);
    return true;
}

int tMixer::GetVolume(int channel) const {
    if (!ValidChannel(channel))
        return 0;
    std::lock_guard<std::mutex> lock(FLock);
    return FChannels[static_cast<std::size_t>(channel)].Volume;
}

bool tMixer::SetFrequency(int channel, int frequency) {
    if (!ValidChannel(channel))
        return false;
    if (frequency < 0 || frequency > MaxFrequency)
        return Fail(seInvalidParam);
    std::lock_guard<std::mutex> lock(FLock);
    FChannels[static_cast<std::size_t>(channel)].Frequency = frequency;
    return true;
}

int tMixer::GetFrequency(int channel) const {
    if (!ValidChannel(channel))
        return 0;
    std::lock_guard<std::mutex> lock(FLock);
    return FChannels[static_cast<std::size_t>(channel)].Frequency;
}

bool tMixer::SetPan(int channel, int pan) {
    if (!ValidChannel(channel))
        return false;
    if (pan != StereoPan && (pan < 0 || pan > 255))
        return Fail(seInvalidParam);
    std::lock_guard<std::mutex> lock(FLock);
    FChannels[static_cast<std::size_t>(channel)].Pan = pan;
    return true;
}

int tMixer::GetPan(int channel) const {
    if (!ValidChannel(channel))
        return 0;
    std::lock_guard<std::mutex> lock(FLock);
    return FChannels[static_cast<std::size_t>(channel)].Pan;
}

bool tMixer::SetPaused(int channel, bool paused) {
    if (!ValidChannel(channel))
        return false;
    std::lock_guard<std::mutex> lock(FLock);
    FChannels[static_cast<std::size_t>(channel)].Paused = paused;
    return true;
}

bool tMixer::GetPaused(int channel) const {
    if (!ValidChannel(channel))
        return false;
    std::lock_guard<std::mutex> lock(FLock);
    return FChannels[static_cast<std::size_t>(channel)].Paused;
}

bool tMixer::SetLoopMode(int channel, unsigned mode) {
    if (!ValidChannel(channel))
        return false;
    if ((mode & smLoopBidi) != 0 || (mode & (smLoopOff | smLoopNormal)) == 0 ||
        (mode & (smLoopOff | smLoopNormal)) == (smLoopOff | smLoopNormal))
        return Fail(seInvalidParam);
    std::lock_guard<std::mutex> lock(FLock);
    tChannel& c = FChannels[static_cast<std::size_t>(channel)];
    c.Loop = (mode & smLoopNormal) != 0;
    if (c.Stream != nullptr)
        c.Stream->Loop.store(c.Loop);
    return true;
}

bool tMixer::SetReserved(int channel, bool reserved) {
    if (!ValidChannel(channel))
        return false;
    std::lock_guard<std::mutex> lock(FLock);
    FChannels[static_cast<std::size_t>(channel)].Reserved = reserved;
    return true;
}

bool tMixer::GetReserved(int channel) const {
    if (!ValidChannel(channel))
        return false;
    std::lock_guard<std::mutex> lock(FLock);
    return FChannels[static_cast<std::size_t>(channel)].Reserved;
}

bool tMixer::IsPlaying(int channel) const {
    if (!ValidChannel(channel))
        return false;
    std::lock_guard<std::mutex> lock(FLock);
    return FChannels[static_cast<std::size_t>(channel)].Active;
}

std::uint32_t tMixer::GetPosition(int channel) const {
    if (!ValidChannel(channel))
        return 0;
    std::lock_guard<std::mutex> lock(FLock);
    const tChannel& c = FChannels[static_cast<std::size_t>(channel)];
    const std::uint64_t frames = c.Position >> 32;
    if (c.Sample == nullptr || c.Sample->Length == 0)
        return 0;
    return static_cast<std::uint32_t>(frames % c.Sample->Length);
}

int tMixer::ChannelsPlaying() const {
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<int>(
        std::count_if(FChannels.begin(), FChannels.end(), [](const tChannel& c) { return c.Active; }));
}

bool tMixer::SetSFXMasterVolume(int volume) {
    if (!FInitialized)
        return Fail(seUninitialized);
    FMasterVolume.store(std::clamp(volume, 0, 255));
    return true;
}

void tMixer::PumpStreams() {
    FillPass();
}

void tMixer::FillPass() {
    std::lock_guard<std::mutex> producer(FFillLock);
    {
        std::lock_guard<std::mutex> lock(FStreamLock);
        FFilling = FStreams;
    }
    for (tOggStream* s : FFilling)
        s->Fill();
    {
        std::lock_guard<std::mutex> lock(FStreamLock);
        FFilling.clear();
    }
    FFillDone.notify_all();
}

void tMixer::StreamThread() {
    std::unique_lock<std::mutex> lock(FStreamLock);
    while (!FStreamStop) {
        lock.unlock();
        FillPass();
        lock.lock();
        // The ring holds about 0.7 s; topping it up every 10 ms keeps it nearly full.
        FStreamWake.wait_for(lock, std::chrono::milliseconds(10));
    }
}

void tMixer::RenderAudio(std::int16_t* interleaved, int frames) {
#ifdef TOLVEK_NO_THREADS
    FillPass(); // the streams are topped up where the sound is asked for
#endif
    std::lock_guard<std::mutex> lock(FLock);
    float* acc = FAccumulator.data();
    while (frames > 0) {
        const int n = std::min(frames, BlockFrames);
        std::fill(acc, acc + 2 * n, 0.0f);
        MixBlock(acc, n);
        for (int i = 0; i < 2 * n; ++i)
            interleaved[i] = Clip(acc[i]);
        interleaved += 2 * n;
        frames -= n;
    }
    if (FOnMixed)
        FOnMixed();
}

void tMixer::SetOnMixed(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(FLock);
    FOnMixed = std::move(handler);
}

void tMixer::MixBlock(float* accumulator, int frames) {
    const float master = static_cast<float>(FMasterVolume.load(std::memory_order_relaxed)) / 255.0f;
    for (tChannel& c : FChannels) {
        if (!c.Active || c.Paused || c.Sample == nullptr)
            continue;
        const float volume = static_cast<float>(c.Volume) / 255.0f * master;
        float gainL = volume, gainR = volume;
        if (c.Pan != StereoPan) {
            // A balance law: the centre (128) plays at full level on both sides, and moving away from it
            // only turns the far side down, so a centred sound is as loud as a pass-through one.
            if (c.Pan > CentrePan)
                gainL = volume * static_cast<float>(255 - c.Pan) / static_cast<float>(255 - CentrePan);
            else if (c.Pan < CentrePan)
                gainR = volume * static_cast<float>(c.Pan) / static_cast<float>(CentrePan);
        }
        if (c.Stream != nullptr)
            MixStream(c, accumulator, frames, gainL, gainR);
        else
            MixPcm(c, accumulator, frames, gainL, gainR);
    }
}

void tMixer::MixPcm(tChannel& c, float* acc, int frames, float gainL, float gainR) {
    const tMixerSample& s = *c.Sample;
    const std::uint32_t length = s.Length;
    if (length == 0 ||
        s.Pcm.size() < static_cast<std::size_t>(length) * static_cast<std::size_t>(s.Channels)) {
        c.Active = false;
        return;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(length) << 32;
    const std::uint64_t step = StepFor(c.Frequency);
    std::uint64_t pos = c.Position;
    if (gainL == 0.0f && gainR == 0.0f) {
        // Silent: only the position moves.
        pos += step * static_cast<std::uint64_t>(frames);
        if (pos >= end) {
            if (c.Loop)
                pos %= end;
            else
                c.Active = false;
        }
        c.Position = pos;
        return;
    }
    const std::int16_t* data = s.Pcm.data();
    if (step == 0) {
        // A channel at 0 Hz holds its frame.
        const std::size_t idx = static_cast<std::size_t>(std::min<std::uint64_t>(pos >> 32, length - 1));
        const float l = data[idx * s.Channels], r = data[idx * s.Channels + (s.Channels - 1)];
        for (int i = 0; i < frames; ++i) {
            acc[2 * i] += l * gainL;
            acc[2 * i + 1] += r * gainR;
        }
        return;
    }
    const std::uint64_t lastFrame = static_cast<std::uint64_t>(length - 1) << 32;
    int i = 0;
    while (i < frames) {
        if (pos >= end) {
            if (!c.Loop) {
                c.Active = false;
                break;
            }
            pos %= end;
        }
        const int n = SpanBefore(pos, lastFrame, step, frames - i);
        if (n > 0) {
            if (s.Channels == 1)
                MixSpan<1>(data, pos, step, acc + 2 * i, n, gainL, gainR);
            else
                MixSpan<2>(data, pos, step, acc + 2 * i, n, gainL, gainR);
            i += n;
            continue;
        }
        // The last frame: interpolate towards the loop start, or hold it.
        const std::size_t idx = static_cast<std::size_t>(pos >> 32);
        const std::size_t next = c.Loop ? 0 : idx;
        const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * FracScale;
        for (int k = 0; k < 2; ++k) {
            const std::size_t ch = s.Channels == 2 ? static_cast<std::size_t>(k) : 0;
            const float a = data[idx * s.Channels + ch];
            const float b = data[next * s.Channels + ch];
            acc[2 * i + k] += (a + (b - a) * f) * (k == 0 ? gainL : gainR);
        }
        pos += step;
        ++i;
    }
    // A sample whose last frame was just mixed is over now, not at the next block.
    if (pos >= end) {
        if (c.Loop)
            pos %= end;
        else
            c.Active = false;
    }
    c.Position = pos;
}

void tMixer::MixStream(tChannel& c, float* acc, int frames, float gainL, float gainR) {
    tOggStream& st = *c.Stream;
    const int channels = st.Channels();
    const std::int16_t* ring = st.Ring();
    const std::uint32_t read = st.ReadIndex();
    std::uint32_t available = st.Available();
    std::uint32_t used = 0;
    auto pull = [&](float* frame) {
        if (used >= available) {
            const bool ended = st.Ended();
            available = st.Available();
            if (used >= available)
                return ended ? -1 : 0; // -1: the piece is over, 0: the decoder is behind
        }
        const std::int16_t* p =
            ring + static_cast<std::size_t>((read + used) & tOggStream::Mask()) * channels;
        frame[0] = p[0];
        frame[1] = channels == 2 ? p[1] : p[0];
        ++used;
        return 1;
    };
    std::uint64_t frac = c.StreamFrac;
    std::uint64_t count = c.Position >> 32;
    const std::uint64_t step = StepFor(c.Frequency);
    int i = 0;
    if (!c.StreamPrimed) {
        const int a = pull(c.StreamA);
        if (a < 0)
            c.Active = false;
        if (a <= 0) {
            st.Consume(used);
            return;
        }
        c.StreamB[0] = c.StreamA[0];
        c.StreamB[1] = c.StreamA[1];
        c.StreamPrimed = true;
        frac = One; // the next frame is pulled into B below
        // Position counts from the first frame.
        count = 0;
        if (pull(c.StreamB) > 0)
            frac = 0;
    }
    for (; i < frames; ++i) {
        bool stalled = false;
        while (frac >= One) {
            float next[2];
            const int r = pull(next);
            if (r < 0) {
                c.Active = false;
                stalled = true;
                break;
            }
            if (r == 0) {
                stalled = true;
                break;
            }
            c.StreamA[0] = c.StreamB[0];
            c.StreamA[1] = c.StreamB[1];
            c.StreamB[0] = next[0];
            c.StreamB[1] = next[1];
            frac -= One;
            ++count;
        }
        if (stalled)
            break;
        const float f = static_cast<float>(frac) * FracScale;
        acc[2 * i] += (c.StreamA[0] + (c.StreamB[0] - c.StreamA[0]) * f) * gainL;
        acc[2 * i + 1] += (c.StreamA[1] + (c.StreamB[1] - c.StreamA[1]) * f) * gainR;
        frac += step;
    }
    st.Consume(used);
    c.StreamFrac = frac;
    c.Position = count << 32;
}
