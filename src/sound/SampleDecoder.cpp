#include "sound/SampleDecoder.h"

#include "sound/FMODErrors.h"
#include "sound/OggStream.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace {

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr int MaxFrequency = 705600;

/// Walks every page of an Ogg file: a page with a bad checksum, bytes between pages, a partial page at
/// the end or a missing end-of-stream mark means the file is damaged or cut short.
bool OggPagesIntact(const std::uint8_t* data, std::size_t size) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
    bool intact = buffer != nullptr;
    bool sawEnd = false;
    if (intact) {
        std::memcpy(buffer, data, size);
        ogg_sync_wrote(&sync, static_cast<long>(size));
        ogg_page page;
        for (;;) {
            const int r = ogg_sync_pageout(&sync, &page);
            if (r == 0)
                break;
            if (r < 0) {
                intact = false;
                break;
            }
            sawEnd = ogg_page_eos(&page) != 0;
        }
        if (sync.fill != sync.returned)
            intact = false;
    }
    ogg_sync_clear(&sync);
    return intact && sawEnd;
}

} // namespace

int DecodeSoundFile(const std::uint8_t* data, std::size_t size, tMixerSample& out) {
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return DecodeWav(data, size, out);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return DecodeOgg(data, size, out);
    return seFileFormat;
}

int DecodeWav(const std::uint8_t* data, std::size_t size, tMixerSample& out) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return seFileFormat;
    const std::uint8_t* fmt = nullptr;
    std::size_t fmtSize = 0;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmSize = 0;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t chunk = Le32(data + at + 4);
        const std::uint8_t* body = data + at + 8;
        const std::size_t left = size - at - 8;
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (chunk > left)
                return seFileBad;
            fmt = body;
            fmtSize = chunk;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            if (chunk > left)
                return seFileBad; // cut short
            pcm = body;
            pcmSize = chunk;
        }
        if (chunk > left)
            break; // a trailing chunk cut short after the parts we need
        at += 8 + static_cast<std::size_t>(chunk) + (chunk & 1u);
    }
    if (fmt == nullptr || pcm == nullptr || fmtSize < 16)
        return seFileBad;
    std::uint16_t tag = Le16(fmt);
    const int channels = Le16(fmt + 2);
    const std::uint32_t rate = Le32(fmt + 4);
    const int blockAlign = Le16(fmt + 12);
    const int bits = Le16(fmt + 14);
    if (tag == 0xFFFE && fmtSize >= 40)
        tag = Le16(fmt + 24); // the sub-format of an extensible header
    if (tag != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2)
        return seFileFormat;
    if (rate == 0 || rate > MaxFrequency || blockAlign != channels * bits / 8)
        return seFileBad;

    const std::size_t frames = pcmSize / static_cast<std::size_t>(blockAlign);
    out.Streamed = false;
    out.Compressed.clear();
    out.Channels = channels;
    out.Length = static_cast<std::uint32_t>(frames);
    out.Frequency = static_cast<int>(rate);
    out.Mode = (out.Mode & (smLoopOff | smLoopNormal | smLoopBidi)) | (bits == 8 ? sm8Bits : sm16Bits) |
               (channels == 2 ? smStereo : smMono) | smSigned;
    out.Pcm.resize(frames * static_cast<std::size_t>(channels));
    const std::size_t count = out.Pcm.size();
    if (bits == 8) {
        for (std::size_t i = 0; i < count; ++i)
            out.Pcm[i] = static_cast<std::int16_t>((static_cast<int>(pcm[i]) - 128) * 256);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out.Pcm[i] = static_cast<std::int16_t>(Le16(pcm + 2 * i));
    }
    return seNone;
}

int DecodeOgg(const std::uint8_t* data, std::size_t size, tMixerSample& out) {
    if (!OggPagesIntact(data, size))
        return seFileBad;
    OggVorbis_File file;
    tOggMemory memory{data, size, 0};
    if (OpenOggMemory(file, memory) != 0)
        return seFileFormat;
    struct tCloser {
        OggVorbis_File* File;
        ~tCloser() { ov_clear(File); }
    } closer{&file};

    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (info == nullptr || ov_streams(&file) != 1 || info->channels < 1 || info->channels > 2)
        return seFileFormat;
    if (total < 0 || info->rate <= 0 || info->rate > MaxFrequency)
        return seFileBad;

    out.Channels = info->channels;
    out.Frequency = static_cast<int>(info->rate);
    out.Length = static_cast<std::uint32_t>(total);
    out.Mode = (out.Mode & (smLoopOff | smLoopNormal | smLoopBidi)) | sm16Bits |
               (info->channels == 2 ? smStereo : smMono) | smSigned;
    if (total > static_cast<ogg_int64_t>(MaxDecodedOggFrames)) {
        out.Streamed = true;
        out.Pcm.clear();
        out.Compressed.assign(data, data + size);
        return seNone;
    }
    out.Streamed = false;
    out.Compressed.clear();
    const int frameBytes = 2 * out.Channels;
    out.Pcm.assign(static_cast<std::size_t>(total) * static_cast<std::size_t>(out.Channels), 0);
    std::size_t done = 0;
    while (done < out.Length) {
        int section = 0;
        const long want = static_cast<long>(out.Length - done) * frameBytes;
        const long got = ov_read(&file, reinterpret_cast<char*>(out.Pcm.data() + done * out.Channels),
                                 static_cast<int>(std::min<long>(want, 1 << 20)), 0, 2, 1, &section);
        if (got < 0)
            return seFileBad;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got / frameBytes);
    }
    if (done != out.Length)
        return seFileBad;
    return seNone;
}
