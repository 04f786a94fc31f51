#include "sound/OggStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::size_t MemoryRead(void* buffer, std::size_t size, std::size_t count, void* source) {
    auto& m = *static_cast<tOggMemory*>(source);
    if (size == 0)
        return 0;
    const std::size_t items = std::min(count, (m.Size - m.Position) / size);
    std::memcpy(buffer, m.Data + m.Position, items * size);
    m.Position += items * size;
    return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<tOggMemory*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(m.Position);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(m.Size);
    else if (whence != SEEK_SET)
        return -1;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(m.Size))
        return -1;
    m.Position = static_cast<std::size_t>(target);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<tOggMemory*>(source)->Position);
}

} // namespace

int OpenOggMemory(OggVorbis_File& file, tOggMemory& memory) {
    const ov_callbacks callbacks = {MemoryRead, MemorySeek, nullptr, MemoryTell};
    memory.Position = 0;
    return ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
}

std::unique_ptr<tOggStream> tOggStream::Open(const std::vector<std::uint8_t>& bytes, bool loop) {
    std::unique_ptr<tOggStream> s(new tOggStream());
    s->FMemory.Data = bytes.data();
    s->FMemory.Size = bytes.size();
    s->FChannels = 0; // whatever the file has
    if (!s->OpenFile())
        return nullptr;
    s->FRing.assign(static_cast<std::size_t>(RingFrames) * static_cast<std::size_t>(s->FChannels), 0);
    s->Loop.store(loop);
    s->Fill();
    return s;
}

std::unique_ptr<tOggStream> tOggStream::OpenLater(const std::vector<std::uint8_t>& bytes, bool loop,
                                                  int channels) {
    if (channels < 1 || channels > 2)
        return nullptr;
    std::unique_ptr<tOggStream> s(new tOggStream());
    s->FMemory.Data = bytes.data();
    s->FMemory.Size = bytes.size();
    s->FChannels = channels;
    s->FRing.assign(static_cast<std::size_t>(RingFrames) * static_cast<std::size_t>(channels), 0);
    s->Loop.store(loop);
    return s;
}

bool tOggStream::OpenFile() {
    if (OpenOggMemory(FFile, FMemory) != 0)
        return false;
    FOpen = true;
    const vorbis_info* info = ov_info(&FFile, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 ||
        (FChannels != 0 && info->channels != FChannels))
        return false;
    if (FChannels == 0) // a stream made by OpenLater keeps the count the consumer already reads
        FChannels = info->channels;
    return true;
}

tOggStream::~tOggStream() {
    if (FOpen)
        ov_clear(&FFile);
}

std::uint32_t tOggStream::Available() const {
    return FWrite.load(std::memory_order_acquire) - FRead.load(std::memory_order_relaxed);
}

void tOggStream::Consume(std::uint32_t frames) {
    FRead.store(FRead.load() + frames, std::memory_order_release);
}

void tOggStream::Fill() {
    if (FEnded.load(std::memory_order_relaxed))
        return;
    if (!FOpen && !FOpenFailed && !OpenFile())
        FOpenFailed = true;
    if (FOpenFailed) {
        FEnded.store(true, std::memory_order_release);
        return;
    }
    const int frameBytes = 2 * FChannels;
    // A piece that yields nothing from its start (damaged after its headers) must not spin here.
    bool restarted = false;
    for (;;) {
        const std::uint32_t write = FWrite.load(std::memory_order_relaxed);
        const std::uint32_t used = write - FRead.load(std::memory_order_acquire);
        const std::uint32_t room = RingFrames - used;
        if (room == 0)
            return;
        const std::uint32_t at = write & Mask();
        const std::uint32_t span = std::min(room, RingFrames - at);
        int section = 0;
        const long got = ov_read(&FFile, reinterpret_cast<char*>(FRing.data() + at * FChannels),
                                 static_cast<int>(span) * frameBytes, 0, 2, 1, &section);
        if (got == OV_HOLE)
            continue; // a damaged page: vorbisfile skips it and goes on
        if (got <= 0) {
            if (got == 0 && Loop.load(std::memory_order_relaxed) && !restarted &&
                ov_pcm_seek(&FFile, 0) == 0) {
                restarted = true;
                continue;
            }
            FEnded.store(true, std::memory_order_release);
            return;
        }
        restarted = false;
        FWrite.store(write + static_cast<std::uint32_t>(got / frameBytes), std::memory_order_release);
    }
}
