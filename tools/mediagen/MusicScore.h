/** @file The score format of the music under media/music/: tempo, tracks with their General MIDI
 * programs, note and drum patterns, sections that lay patterns on tracks, and the order of sections.
 *
 *     file Media/Music/Tolvek_Ingame_1.ogg
 *     title Jungle morning      # for the Ogg comment
 *     tempo 120                 # quarter notes per minute
 *     meter 4/4
 *     loop                      # or: tail 2.5 (seconds of ring-out kept after the last bar)
 *     level -1                  # decibels against the usual loudness
 *     track lead program=12 volume=100 pan=40 reverb=50 gate=0.9 vary=6
 *     drums perc volume=90      # on channel 10
 *     notes tune                # note names c4 = middle C, sharps c#4, flats eb4, rests r;
 *       c5/8 e5 g5 e5 c6/4 r |  # /N is the length (1 whole ... 32), a dot adds half, t makes a triplet;
 *       g5+e5/2 ~/4 r/4 |       # chords join with +, ~ holds the last notes longer, | checks a bar line,
 *     end                       # vNN sets the velocity, a trailing ! accents, ' plays it short
 *     grid groove 16            # 16 steps per bar; x loud, o medium, - soft, . rest
 *       kick  x.......x.......
 *       congahi ..o.x..o..o.x.o.
 *     end
 *     section A                 # a track and the patterns it plays, in turn: name, name+5 (up 5
 *       lead tune*2             # semitones), name*2 (twice)
 *       perc groove*2
 *     end
 *     play A A B A
 *
 * A # that begins a word starts a comment. Drum names are those of DrumKey in MusicScore.cpp (or a
 * General MIDI key number). Every note pattern is a whole number of bars; a section lasts as long as
 * its longest track. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int TicksPerQuarter = 480;

struct ScoreTrack {
    std::string Name;
    int Channel = 0; ///< 0-15; 9 is the drum channel
    int Program = 0; ///< General MIDI program, 0-127
    int Volume = 100, Pan = 64, Reverb = 40, Chorus = 0;
    double Gate = 0.9; ///< the part of a note's length it sounds
    int Vary = 0;      ///< each note's velocity moves by up to this much, the same way every build
};

struct ScoreNote {
    std::int64_t Tick = 0, Length = 0; ///< the length it sounds
    int Channel = 0, Key = 60, Velocity = 96;
};

struct Score {
    std::string File;  ///< the package member it becomes
    std::string Title; ///< for the Ogg comment
    double Tempo = 120;
    int TicksPerBar = 4 * TicksPerQuarter;
    bool Loop = false;
    double Tail = 2.0;  ///< seconds of ring-out kept after the last bar of a piece that does not loop
    double Level = 0.0; ///< loudness offset in decibels
    std::vector<ScoreTrack> Tracks;
    std::vector<ScoreNote> Notes; ///< sorted by tick
    std::int64_t Length = 0;      ///< in ticks: the loop length, or where the tail begins

    double Seconds(std::int64_t tick) const { return double(tick) * 60.0 / (Tempo * TicksPerQuarter); }
};

/// Reads a score; every error names the source and line.
Score ParseScore(const std::string& text, const std::string& sourceName);
