/** @file Sound effects made from small parameter sets: a few voices (oscillator or noise, pitch sweep,
 * arpeggio, vibrato, FM, envelope, filters) mixed and written as 16-bit mono WAV.
 *
 * An effect file holds one or more effects:
 *
 *     effect TolvekJumpSound
 *       rate 22050
 *       peak 0.7
 *       voice wave=square duty=0.3 len=0.16 freq=320:760 attack=0.004 release=0.06 lp=5000
 *       voice wave=noise at=0.01 len=0.05 lp=3000 gain=0.2
 *     end
 *
 * A value a:b sweeps from a at the voice's start to b at its end. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A swept parameter: From at the voice's start, To at its end (exponentially when Exp).
struct Sweep {
    double From = 0, To = 0;
    bool Set = false;
    double At(double x, bool exp) const;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
    Wave Shape = Wave::Sine;
    double Start = 0, Length = 0.1;     ///< seconds
    Sweep Freq;                         ///< hertz; for noise the sample-and-hold rate (unset: white)
    bool LinearSweep = false;           ///< frequency sweeps linearly rather than exponentially
    std::vector<double> Notes;          ///< arpeggio steps in semitones over Freq
    double Step = 0.05;                 ///< seconds per arpeggio step
    double Duty = 0.5;                  ///< square wave duty cycle
    double VibratoDepth = 0;            ///< semitones
    double VibratoRate = 6;             ///< hertz
    double FmRatio = 0;                 ///< modulator frequency / carrier frequency (0: no FM)
    Sweep FmIndex;                      ///< modulation index
    double Attack = 0.002, Decay = 0;   ///< seconds; Decay is the time constant towards Sustain (0: none)
    double Sustain = 1, Release = 0.01; ///< level after decay; fade-out seconds at the end
    Sweep LowPass;                      ///< cutoff in hertz (unset: open)
    double Resonance = 0.7;             ///< low-pass Q
    double HighPass = 0;                ///< cutoff in hertz (0: none)
    double Gain = 1;
};

struct EffectRecipe {
    std::string Name;
    int Rate = 22050;
    double Peak = 0.7; ///< the loudest sample as a fraction of full scale
    std::vector<Voice> Voices;
};

/// Every effect of one file; errors name the source and line.
std::vector<EffectRecipe> ParseEffects(const std::string& text, const std::string& sourceName);
/// The effect's samples, normalised to its peak. The same recipe always gives the same samples.
std::vector<std::int16_t> Synthesise(const EffectRecipe& recipe);
/// A RIFF WAV file of 16-bit mono PCM.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int rate, int channels = 1);
