#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double Pi = 3.14159265358979323846;

std::runtime_error Error(const std::string& where, const std::string& what) {
    return std::runtime_error(where + ": " + what);
}

double Number(const std::string& text, const std::string& where) {
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw Error(where, "not a number: '" + text + "'");
    return v;
}

Sweep ParseSweep(const std::string& text, const std::string& where) {
    Sweep s;
    std::size_t colon = text.find(':');
    s.From = Number(text.substr(0, colon), where);
    s.To = colon == std::string::npos ? s.From : Number(text.substr(colon + 1), where);
    s.Set = true;
    return s;
}

Wave ParseWave(const std::string& text, const std::string& where) {
    if (text == "sine")
        return Wave::Sine;
    if (text == "square")
        return Wave::Square;
    if (text == "saw")
        return Wave::Saw;
    if (text == "triangle")
        return Wave::Triangle;
    if (text == "noise")
        return Wave::Noise;
    throw Error(where, "unknown wave '" + text + "'");
}

Voice ParseVoice(std::istringstream& words, const std::string& where) {
    Voice v;
    std::string word;
    while (words >> word) {
        std::size_t eq = word.find('=');
        if (eq == std::string::npos)
            throw Error(where, "expected key=value, got '" + word + "'");
        std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "wave")
            v.Shape = ParseWave(value, where);
        else if (key == "at")
            v.Start = Number(value, where);
        else if (key == "len")
            v.Length = Number(value, where);
        else if (key == "freq")
            v.Freq = ParseSweep(value, where);
        else if (key == "sweep") {
            if (value != "lin" && value != "exp")
                throw Error(where, "sweep is lin or exp");
            v.LinearSweep = value == "lin";
        } else if (key == "notes") {
            std::istringstream list(value);
            for (std::string n; std::getline(list, n, ',');)
                v.Notes.push_back(Number(n, where));
        } else if (key == "step")
            v.Step = Number(value, where);
        else if (key == "duty")
            v.Duty = Number(value, where);
        else if (key == "vib")
            v.VibratoDepth = Number(value, where);
        else if (key == "vibrate")
            v.VibratoRate = Number(value, where);
        else if (key == "fm")
            v.FmRatio = Number(value, where);
        else if (key == "index")
            v.FmIndex = ParseSweep(value, where);
        else if (key == "attack")
            v.Attack = Number(value, where);
        else if (key == "decay")
            v.Decay = Number(value, where);
        else if (key == "sustain")
            v.Sustain = Number(value, where);
        else if (key == "release")
            v.Release = Number(value, where);
        else if (key == "lp")
            v.LowPass = ParseSweep(value, where);
        else if (key == "q")
            v.Resonance = Number(value, where);
        else if (key == "hp")
            v.HighPass = Number(value, where);
        else if (key == "gain")
            v.Gain = Number(value, where);
        else
            throw Error(where, "unknown voice key '" + key + "'");
    }
    if (v.Length <= 0 || v.Length > 10 || v.Start < 0 || v.Start > 10)
        throw Error(where, "a voice lasts between 0 and 10 s and starts within 10 s");
    if (!v.Freq.Set && v.Shape != Wave::Noise)
        throw Error(where, "an oscillator needs freq=");
    if ((v.Freq.Set && (v.Freq.From <= 0 || v.Freq.To <= 0)) ||
        (v.LowPass.Set && (v.LowPass.From <= 0 || v.LowPass.To <= 0)))
        throw Error(where, "frequencies must be above 0");
    if (v.Step <= 0 || v.Duty <= 0 || v.Duty >= 1 || v.Resonance <= 0 || v.Attack < 0 || v.Decay < 0 ||
        v.Release < 0)
        throw Error(where, "step, duty (0-1), q, attack, decay and release must be positive");
    return v;
}

/// Band-limited step correction for the square and saw edges.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

/// Zero-delay-feedback state-variable low-pass.
struct LowPassFilter {
    double Ic1 = 0, Ic2 = 0;
    double Run(double x, double cutoff, double q, double rate) {
        double g = std::tan(Pi * std::min(cutoff, rate * 0.45) / rate);
        double k = 1 / q;
        double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = x - Ic2;
        double v1 = a1 * Ic1 + a2 * v3;
        double v2 = Ic2 + a2 * Ic1 + a3 * v3;
        Ic1 = 2 * v1 - Ic1;
        Ic2 = 2 * v2 - Ic2;
        return v2;
    }
};

struct HighPassFilter {
    double Last = 0, Out = 0;
    double Run(double x, double cutoff, double rate) {
        double a = 1 / (1 + 2 * Pi * cutoff / rate);
        Out = a * (Out + x - Last);
        Last = x;
        return Out;
    }
};

std::uint32_t Hash(const std::string& s, std::uint32_t salt) {
    std::uint32_t h = 2166136261u ^ salt;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h ? h : 1;
}

void RenderVoice(const Voice& v, int rate, std::uint32_t seed, std::vector<double>& mix) {
    const std::size_t first = std::size_t(std::lround(v.Start * rate));
    const std::size_t count = std::size_t(std::lround(v.Length * rate));
    if (mix.size() < first + count)
        mix.resize(first + count, 0.0);
    double phase = 0, modPhase = 0, hold = 0, holdPhase = 1;
    std::uint32_t noise = seed;
    auto white = [&noise]() {
        noise = noise * 1664525u + 1013904223u;
        return double(noise >> 8) / double(1u << 23) - 1.0;
    };
    LowPassFilter lp;
    HighPassFilter hp;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double x = count > 1 ? double(i) / double(count - 1) : 0;
        double f = v.Freq.Set ? v.Freq.At(x, !v.LinearSweep) : 0;
        if (!v.Notes.empty()) {
            std::size_t n = std::min(v.Notes.size() - 1, std::size_t(t / v.Step));
            f *= std::pow(2.0, v.Notes[n] / 12);
        }
        if (v.VibratoDepth != 0)
            f *= std::pow(2.0, v.VibratoDepth / 12 * std::sin(2 * Pi * v.VibratoRate * t));
        const double dt = std::min(0.5, f / rate);
        double s = 0;
        if (v.Shape == Wave::Noise) {
            if (!v.Freq.Set) {
                s = white();
            } else {
                holdPhase += f / rate;
                if (holdPhase >= 1) {
                    holdPhase -= std::floor(holdPhase);
                    hold = white();
                }
                s = hold;
            }
        } else {
            double p = phase;
            if (v.FmRatio > 0) {
                p += v.FmIndex.At(x, false) * std::sin(2 * Pi * modPhase) / (2 * Pi);
                modPhase += f * v.FmRatio / rate;
                modPhase -= std::floor(modPhase);
                p -= std::floor(p);
            }
            switch (v.Shape) {
            case Wave::Sine:
                s = std::sin(2 * Pi * p);
                break;
            case Wave::Square: {
                s = p < v.Duty ? 1 : -1;
                s += PolyBlep(p, dt);
                double q = p - v.Duty;
                s -= PolyBlep(q < 0 ? q + 1 : q, dt);
                break;
            }
            case Wave::Saw:
                s = 2 * p - 1 - PolyBlep(p, dt);
                break;
            case Wave::Triangle:
                s = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
                break;
            case Wave::Noise:
                break;
            }
            phase += f / rate;
            phase -= std::floor(phase);
        }
        if (v.LowPass.Set)
            s = lp.Run(s, v.LowPass.At(x, true), v.Resonance, rate);
        if (v.HighPass > 0)
            s = hp.Run(s, v.HighPass, rate);

        double env = v.Attack > 0 && t < v.Attack ? t / v.Attack : 1;
        if (v.Decay > 0 && t >= v.Attack)
            env = v.Sustain + (1 - v.Sustain) * std::exp(-(t - v.Attack) / v.Decay);
        const double left = v.Length - t;
        if (v.Release > 0 && left < v.Release)
            env *= std::max(0.0, left / v.Release);
        mix[first + i] += s * env * v.Gain;
    }
}

void PutLe16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v & 0xff));
    out.push_back(std::uint8_t((v >> 8) & 0xff));
}
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutLe16(out, v & 0xffff);
    PutLe16(out, v >> 16);
}

} // namespace

double Sweep::At(double x, bool exp) const {
    if (From == To)
        return From;
    if (exp && From > 0 && To > 0)
        return From * std::pow(To / From, x);
    return From + (To - From) * x;
}

std::vector<EffectRecipe> ParseEffects(const std::string& text, const std::string& sourceName) {
    std::vector<EffectRecipe> effects;
    std::istringstream in(text);
    std::string line;
    bool open = false;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = sourceName + ":" + std::to_string(number);
        if (std::size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        if (key == "effect") {
            if (open)
                throw Error(where, "effect inside an effect (missing end)");
            EffectRecipe e;
            if (!(words >> e.Name))
                throw Error(where, "effect needs a name");
            effects.push_back(e);
            open = true;
            continue;
        }
        if (!open)
            throw Error(where, "'" + key + "' outside an effect");
        EffectRecipe& e = effects.back();
        std::string value;
        if (key == "end") {
            if (e.Voices.empty())
                throw Error(where, e.Name + " has no voice");
            open = false;
        } else if (key == "rate") {
            words >> value;
            e.Rate = int(Number(value, where));
            if (e.Rate != 22050 && e.Rate != 44100)
                throw Error(where, "rate is 22050 or 44100");
        } else if (key == "peak") {
            words >> value;
            e.Peak = Number(value, where);
            if (e.Peak <= 0 || e.Peak > 1)
                throw Error(where, "peak is above 0 and at most 1");
        } else if (key == "voice") {
            e.Voices.push_back(ParseVoice(words, where));
        } else {
            throw Error(where, "unknown line '" + key + "'");
        }
    }
    if (open)
        throw Error(sourceName, effects.back().Name + " has no end");
    return effects;
}

std::vector<std::int16_t> Synthesise(const EffectRecipe& recipe) {
    std::vector<double> mix;
    for (std::size_t i = 0; i < recipe.Voices.size(); ++i)
        RenderVoice(recipe.Voices[i], recipe.Rate, Hash(recipe.Name, std::uint32_t(i)), mix);
    // Keep rumble and offset out of the small speakers the game may play on.
    HighPassFilter dc;
    double peak = 0;
    for (double& s : mix) {
        s = dc.Run(s, 25, recipe.Rate);
        peak = std::max(peak, std::fabs(s));
    }
    const double scale = peak > 0 ? recipe.Peak * 32767 / peak : 0;
    std::vector<std::int16_t> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = std::int16_t(std::clamp(std::lround(mix[i] * scale), -32767l, 32767l));
    return out;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int rate, int channels) {
    const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + bytes);
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    PutLe32(out, 36 + bytes);
    tag("WAVE");
    tag("fmt ");
    PutLe32(out, 16);
    PutLe16(out, 1); // PCM
    PutLe16(out, unsigned(channels));
    PutLe32(out, std::uint32_t(rate));
    PutLe32(out, std::uint32_t(rate * channels * 2));
    PutLe16(out, unsigned(channels * 2));
    PutLe16(out, 16);
    tag("data");
    PutLe32(out, bytes);
    for (std::int16_t s : samples)
        PutLe16(out, std::uint16_t(s));
    return out;
}
