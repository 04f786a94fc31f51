#include "sound/SampleDecoder.h"

#include "sound/FMODErrors.h"
#include "sound/OggStream.h"

#include <ogg/ogg.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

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

/// libsndfile reads the file from our memory copy.
struct tMemoryFile {
    const std::uint8_t* Data;
    std::size_t Size;
    sf_count_t Position;
};

SF_VIRTUAL_IO MemoryFileIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) {
        return static_cast<sf_count_t>(static_cast<tMemoryFile*>(user)->Size);
    };
    io.seek = [](sf_count_t offset, int whence, void* user) {
        auto* f = static_cast<tMemoryFile*>(user);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? f->Position
                                                     : static_cast<sf_count_t>(f->Size);
        f->Position = std::clamp<sf_count_t>(base + offset, 0, static_cast<sf_count_t>(f->Size));
        return f->Position;
    };
    io.read = [](void* buffer, sf_count_t count, void* user) {
        auto* f = static_cast<tMemoryFile*>(user);
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(f->Size) - f->Position);
        std::memcpy(buffer, f->Data + f->Position, static_cast<std::size_t>(n));
        f->Position += n;
        return n;
    };
    io.write = [](const void*, sf_count_t, void*) { return sf_count_t{0}; };
    io.tell = [](void* user) { return static_cast<tMemoryFile*>(user)->Position; };
    return io;
}

/// The encoding a WAV header declares, for the message when it does not load.
std::string WavEncodingName(const std::uint8_t* fmt, std::size_t fmtSize) {
    std::uint16_t tag = Le16(fmt);
    if (tag == 0xFFFE && fmtSize >= 40)
        tag = Le16(fmt + 24); // the sub-format of an extensible header
    const int bits = Le16(fmt + 14);
    switch (tag) {
    case 0x0001:
        return std::to_string(bits) + "-bit PCM";
    case 0x0002:
        return "MS ADPCM";
    case 0x0003:
        return std::to_string(bits) + "-bit float";
    case 0x0006:
        return "A-law";
    case 0x0007:
        return "u-law";
    case 0x0011:
        return "IMA ADPCM";
    case 0x0031:
        return "GSM 6.10";
    case 0x0055:
        return "MP3";
    default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", tag);
        return std::string("encoding 0x") + hex;
    }
    }
}

/// What a file that is neither WAV nor Ogg looks like, so that the message can say what was given.
std::string KnownContainerName(const std::uint8_t* data, std::size_t size) {
    struct tMagic {
        const char* Bytes;
        std::size_t Length;
        const char* Name;
    };
    static const tMagic magics[] = {
        {"fLaC", 4, "a FLAC file"},
        {"ID3", 3, "an MP3 file"},
        {"FORM", 4, "an AIFF file"},
        {".snd", 4, "a Sun/NeXT AU file"},
        {"RIFF", 4, "a RIFF file that is not WAVE"},
        {"RF64", 4, "an RF64 file"},
    };
    for (const tMagic& m : magics) {
        if (size >= m.Length && std::memcmp(data, m.Bytes, m.Length) == 0)
            return std::string(m.Name) + " (WAV and Ogg Vorbis play)";
    }
    if (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0)
        return "an MP3 file (WAV and Ogg Vorbis play)";
    return size == 0 ? "an empty file" : "neither WAV nor Ogg Vorbis";
}

} // namespace

int DecodeSoundFile(const std::uint8_t* data, std::size_t size, tMixerSample& out, std::string* why) {
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return DecodeWav(data, size, out, why);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return DecodeOgg(data, size, out);
    if (why != nullptr)
        *why = KnownContainerName(data, size);
    return seFileFormat;
}

int DecodeWav(const std::uint8_t* data, std::size_t size, tMixerSample& out, std::string* why) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return seFileFormat;
    // Our own walk over the chunks first: a file cut short inside "fmt " or "data" is damaged, where
    // libsndfile would quietly play what is there.
    const std::uint8_t* fmt = nullptr;
    std::size_t fmtSize = 0;
    bool sawData = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t chunk = Le32(data + at + 4);
        const std::size_t left = size - at - 8;
        const bool isFmt = std::memcmp(data + at, "fmt ", 4) == 0;
        const bool isData = std::memcmp(data + at, "data", 4) == 0;
        if ((isFmt || isData) && chunk > left)
            return seFileBad;
        if (isFmt) {
            fmt = data + at + 8;
            fmtSize = chunk;
        }
        sawData = sawData || isData;
        if (chunk > left)
            break; // a trailing chunk cut short after the parts we need
        at += 8 + static_cast<std::size_t>(chunk) + (chunk & 1u);
    }
    if (fmt == nullptr || !sawData || fmtSize < 16)
        return seFileBad;
    const std::uint32_t rate = Le32(fmt + 4);
    if (rate == 0 || rate > MaxFrequency)
        return seFileBad;

    tMemoryFile file{data, size, 0};
    SF_VIRTUAL_IO io = MemoryFileIo();
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sound == nullptr) {
        if (why != nullptr)
            *why = "WAV " + WavEncodingName(fmt, fmtSize) + ": " + sf_strerror(nullptr);
        return seFileFormat;
    }
    struct tCloser {
        SNDFILE* Sound;
        ~tCloser() { sf_close(Sound); }
    } closer{sound};
    if (info.channels < 1 || info.frames < 0 || info.frames > static_cast<sf_count_t>(MaxDecodedWavFrames))
        return seFileBad;
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(info.frames) * channels);
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    sf_count_t got;
    if (encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE) {
        // Full scale is 1.0 = 32768, as for integer files; louder samples are clipped.
        std::vector<float> wide(pcm.size());
        got = sf_readf_float(sound, wide.data(), info.frames);
        for (std::size_t i = 0; i < wide.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(
                std::clamp(std::nearbyint(wide[i] * 32768.0f), -32768.0f, 32767.0f));
    } else {
        got = sf_readf_short(sound, pcm.data(), info.frames); // integer encodings keep their top 16 bits
    }
    if (got < 0 || (got == 0 && info.frames > 0))
        return seFileBad;
    pcm.resize(static_cast<std::size_t>(got) * channels);
    if (channels > 2) {
        // The mixer plays mono and stereo: more channels are mixed down to one.
        for (std::size_t f = 0; f < static_cast<std::size_t>(got); ++f) {
            int sum = 0;
            for (std::size_t c = 0; c < channels; ++c)
                sum += pcm[f * channels + c];
            pcm[f] = static_cast<std::int16_t>(sum / static_cast<int>(channels));
        }
        pcm.resize(static_cast<std::size_t>(got));
        info.channels = 1;
    }

    const bool eight = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8;
    out.Streamed = false;
    out.Compressed.clear();
    out.Channels = info.channels;
    out.Length = static_cast<std::uint32_t>(got);
    out.Frequency = info.samplerate;
    out.Mode = (out.Mode & (smLoopOff | smLoopNormal | smLoopBidi)) | (eight ? sm8Bits : sm16Bits) |
               (info.channels == 2 ? smStereo : smMono) | smSigned;
    out.Pcm = std::move(pcm);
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
