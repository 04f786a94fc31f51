#include "MusicRender.h"

#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

/// Seconds rendered past the end of a loop: long notes and the reverb ring out into them before they
/// are mixed back into the start.
constexpr double LoopRingOut = 5.0;
/// Average loudness of a piece before its own level offset, and the ceiling of its peaks.
constexpr double TargetRmsDb = -15.0;
constexpr double PeakCeiling = 0.89;
/// Seconds the limiter takes to turn a peak down, and to come back after it.
constexpr double LimiterAttack = 0.005;
constexpr double LimiterRelease = 0.25;

struct Event {
    std::int64_t Frame;
    int On; ///< 0 note off, 1 note on: offs first, so a repeated key strikes again
    int Channel, Key, Velocity;
};

struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

/// FluidSynth builds shared tables on first use: create synths one at a time.
std::mutex& SynthCreation() {
    static std::mutex m;
    return m;
}

double Rms(const std::vector<float>& pcm, std::size_t frames) {
    double energy = 0;
    for (std::size_t i = 0; i < 2 * frames; ++i)
        energy += double(pcm[i]) * pcm[i];
    return frames ? std::sqrt(energy / double(2 * frames)) : 0;
}

/// A look-ahead peak limiter: the gain ramps down over LimiterAttack before a peak that would pass
/// the ceiling and back up over LimiterRelease after it, the same on both sides so the stereo picture
/// holds. A loop is limited round its seam as well, so its end still joins its start.
void Limit(std::vector<float>& pcm, std::size_t frames, double ceiling, bool loop) {
    if (frames == 0)
        return;
    std::vector<float> gain(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double peak = std::max(std::fabs(pcm[2 * i]), std::fabs(pcm[2 * i + 1]));
        gain[i] = peak > ceiling ? float(ceiling / peak) : 1.0f;
    }
    const float attack = 1.0f / float(LimiterAttack * MusicRate);
    const float release = 1.0f / float(LimiterRelease * MusicRate);
    const int rounds = loop ? 2 : 1;
    float g = 1.0f;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < frames; ++i)
            gain[i] = g = std::min(gain[i], g + release);
    g = 1.0f;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = frames; i-- > 0;)
            gain[i] = g = std::min(gain[i], g + attack);
    for (std::size_t i = 0; i < frames; ++i) {
        pcm[2 * i] *= gain[i];
        pcm[2 * i + 1] *= gain[i];
    }
}

std::int64_t FrameOf(const Score& score, std::int64_t tick) {
    return std::llround(score.Seconds(tick) * MusicRate);
}

void Check(int result, const char* what) {
    if (result == FLUID_FAILED)
        throw std::runtime_error(std::string("FluidSynth: ") + what + " failed");
}

} // namespace

RenderedMusic RenderScore(const Score& score, const std::string& soundFont) {
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    {
        std::lock_guard<std::mutex> lock(SynthCreation());
        static std::once_flag quiet;
        std::call_once(quiet, [] {
            for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
                if (level > FLUID_ERR)
                    fluid_set_log_function(level, nullptr, nullptr);
        });
        settings.reset(new_fluid_settings());
        if (!settings)
            throw std::runtime_error("FluidSynth: no settings");
        fluid_settings_setnum(settings.get(), "synth.sample-rate", MusicRate);
        fluid_settings_setnum(settings.get(), "synth.gain", 0.3);
        fluid_settings_setint(settings.get(), "synth.polyphony", 256);
        fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
        fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
        fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.55);
        fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.35);
        fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.8);
        fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.7);
        fluid_settings_setint(settings.get(), "synth.chorus.active", 1);
        synth.reset(new_fluid_synth(settings.get()));
        if (!synth)
            throw std::runtime_error("FluidSynth: no synth");
    }
    const int font = fluid_synth_sfload(synth.get(), soundFont.c_str(), 1);
    if (font == FLUID_FAILED)
        throw std::runtime_error("cannot load the soundfont " + soundFont);
    for (const ScoreTrack& t : score.Tracks) {
        if (t.Channel == 9)
            Check(fluid_synth_program_select(synth.get(), 9, font, 128, t.Program), "drum kit");
        else
            Check(fluid_synth_program_select(synth.get(), t.Channel, font, 0, t.Program), "program");
        fluid_synth_cc(synth.get(), t.Channel, 7, t.Volume);
        fluid_synth_cc(synth.get(), t.Channel, 10, t.Pan);
        fluid_synth_cc(synth.get(), t.Channel, 91, t.Reverb);
        fluid_synth_cc(synth.get(), t.Channel, 93, t.Chorus);
    }

    std::vector<Event> events;
    events.reserve(score.Notes.size() * 2);
    for (const ScoreNote& n : score.Notes) {
        events.push_back({FrameOf(score, n.Tick), 1, n.Channel, n.Key, n.Velocity});
        events.push_back({FrameOf(score, n.Tick + n.Length), 0, n.Channel, n.Key, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.Frame != b.Frame ? a.Frame < b.Frame : a.On < b.On;
    });

    const std::int64_t body = FrameOf(score, score.Length);
    const std::int64_t lastOff = events.empty() ? 0 : events.back().Frame;
    const double tail = score.Loop ? LoopRingOut : score.Tail;
    const std::int64_t total = std::max(body, lastOff) + std::llround(tail * MusicRate);
    // Left and right interleaved, as the encoder and the game take them.
    RenderedMusic out;
    std::vector<float>& pcm = out.Frames;
    pcm.assign(std::size_t(2 * total), 0.0f);
    std::int64_t done = 0;
    auto renderTo = [&](std::int64_t frame) {
        frame = std::min(frame, total);
        while (done < frame) {
            const int n = int(std::min<std::int64_t>(frame - done, 4096));
            Check(fluid_synth_write_float(synth.get(), n, pcm.data(), int(2 * done), 2, pcm.data(),
                                          int(2 * done + 1), 2),
                  "render");
            done += n;
        }
    };
    for (const Event& e : events) {
        renderTo(e.Frame);
        if (e.On)
            fluid_synth_noteon(synth.get(), e.Channel, e.Key, e.Velocity);
        else
            fluid_synth_noteoff(synth.get(), e.Channel, e.Key);
    }
    renderTo(total);

    std::size_t length = std::size_t(total);
    if (score.Loop) {
        // What rings past the loop's end sounds over its start on every repeat.
        const std::size_t loop = std::size_t(body);
        for (std::size_t j = loop; j < length; ++j) {
            pcm[2 * (j % loop)] += pcm[2 * j];
            pcm[2 * (j % loop) + 1] += pcm[2 * j + 1];
        }
        length = loop;
    }

    // Bring the piece to its loudness; the limiter then takes down the few peaks that would pass the
    // ceiling, and the next pass makes up for the loudness the limiter took.
    const double target = std::pow(10.0, (TargetRmsDb + score.Level) / 20);
    for (int pass = 0; pass < 3; ++pass) {
        const double rms = Rms(pcm, length);
        if (rms <= 0)
            throw std::runtime_error(score.File + ": the score renders silence");
        for (std::size_t i = 0; i < 2 * length; ++i)
            pcm[i] = float(pcm[i] * (target / rms));
        Limit(pcm, length, PeakCeiling, score.Loop);
    }

    if (!score.Loop) {
        // Trim the silent end of the tail, then fade the rest out.
        const float quiet = 1e-4f;
        while (length > std::size_t(body) && std::fabs(pcm[2 * length - 2]) < quiet &&
               std::fabs(pcm[2 * length - 1]) < quiet)
            --length;
        const std::size_t fade = std::min<std::size_t>(length, MusicRate * 3 / 10);
        for (std::size_t i = 0; i < fade; ++i) {
            const float f = float(i) / float(fade);
            pcm[2 * (length - 1 - i)] *= f;
            pcm[2 * (length - 1 - i) + 1] *= f;
        }
    }
    pcm.resize(2 * length);
    pcm.shrink_to_fit();
    return out;
}

std::vector<std::uint8_t> EncodeOggVorbis(const RenderedMusic& music, std::uint32_t serial,
                                          const std::string& title) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, MusicRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("Vorbis: encoder set-up failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_comment_add_tag(&comment, "ARTIST", "Tolvek the monkey");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial & 0x7fffffff));

    std::vector<std::uint8_t> out;
    ogg_page page;
    auto putPage = [&out, &page]() {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0)
        putPage();

    auto drain = [&]() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    putPage();
            }
        }
    };
    const std::size_t frames = music.Count();
    for (std::size_t at = 0; at < frames;) {
        const std::size_t n = std::min<std::size_t>(4096, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (std::size_t i = 0; i < n; ++i) {
            buffer[0][i] = music.Frames[2 * (at + i)];
            buffer[1][i] = music.Frames[2 * (at + i) + 1];
        }
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
        at += n;
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        putPage();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
