#include "SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

class tOutput final : public tAudioOutput {
public:
    explicit tOutput(std::string name) : FName(std::move(name)) {}
    std::string Name() const override { return FName; }

private:
    std::string FName;
};

} // namespace

std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                  int bits) {
    const std::uint32_t dataSize =
        static_cast<std::uint32_t>(interleaved.size() * static_cast<std::size_t>(bits / 8));
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(out, static_cast<unsigned>(channels * bits / 8));
    Put16(out, static_cast<unsigned>(bits));
    PutTag(out, "data");
    Put32(out, dataSize);
    for (std::int16_t v : interleaved) {
        if (bits == 8)
            out.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
        else
            Put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

std::vector<std::uint8_t> MakeOgg(const std::vector<float>& interleaved, int channels, int rate) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x546F6C76); // fixed serial: the same bytes on every run
    std::vector<std::uint8_t> out;
    auto writePage = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        const std::size_t n = std::min<std::size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * static_cast<std::size_t>(channels) +
                                               static_cast<std::size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> Sine(int frames, double hertz, int rate, int channels, double amplitude) {
    std::vector<float> out(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(i * channels + c)] =
                static_cast<float>(amplitude * std::sin(2.0 * M_PI * hertz * i / rate));
    return out;
}

std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lrint(samples[i] * 32767.0f));
    return out;
}

std::unique_ptr<tAudioOutput> tManualBackend::Open(tAudioOutputKind kind, int, tAudioSource&) {
    const bool works = kind == tAudioOutputKind::DefaultDevice ? DefaultWorks : OtherWorks;
    if (!works)
        return nullptr;
    ++Opened;
    return std::make_unique<tOutput>(kind == tAudioOutputKind::DefaultDevice ? "manual default"
                                                                             : "manual other");
}

tTempFolder::tTempFolder() {
    std::random_device seed;
    FPath = std::filesystem::temp_directory_path() / ("tolvek-sound-" + std::to_string(seed()));
    std::filesystem::create_directories(FPath);
}

tTempFolder::~tTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

std::string tTempFolder::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path path = FPath / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}
