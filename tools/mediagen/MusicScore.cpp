#include "MusicScore.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

std::runtime_error Error(const std::string& where, const std::string& what) {
    return std::runtime_error(where + ": " + what);
}

int Integer(const std::string& text, const std::string& where, int low, int high) {
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v < low || v > high)
        throw Error(where, "expected a whole number from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", got '" + text + "'");
    return v;
}

double Real(const std::string& text, const std::string& where) {
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw Error(where, "not a number: '" + text + "'");
    return v;
}

struct PatternNote {
    std::int64_t Tick, Length;
    int Key, Velocity;
    double Gate; ///< 0: the track's
};

struct Pattern {
    std::vector<PatternNote> Notes;
    std::int64_t Length = 0;
    bool Drums = false;
};

struct Use {
    std::string Pattern;
    int Transpose = 0, Repeat = 1;
};

struct Section {
    std::vector<std::pair<std::string, std::vector<Use>>> Parts; ///< track name, patterns in turn
};

/// General MIDI percussion keys by the names the grids use.
int DrumKey(const std::string& name, const std::string& where) {
    static const std::map<std::string, int> keys = {
        {"kick", 36},     {"kick2", 35},    {"rim", 37},       {"snare", 38},     {"clap", 39},
        {"snare2", 40},   {"floortom", 41}, {"hat", 42},       {"tomlow", 45},    {"pedalhat", 44},
        {"tommid", 47},   {"ohat", 46},     {"tomhigh", 50},   {"crash", 49},     {"ride", 51},
        {"china", 52},    {"tamb", 54},     {"splash", 55},    {"cowbell", 56},   {"vibraslap", 58},
        {"bongohi", 60},  {"bongolo", 61},  {"congamute", 62}, {"congahi", 63},   {"congalo", 64},
        {"timbhi", 65},   {"timblo", 66},   {"agogohi", 67},   {"agogolo", 68},   {"cabasa", 69},
        {"maracas", 70},  {"whistle", 71},  {"guiro", 73},     {"guirolong", 74}, {"claves", 75},
        {"woodhi", 76},   {"woodlo", 77},   {"cuicahi", 78},   {"cuicalo", 79},   {"trianglemute", 80},
        {"triangle", 81}, {"shaker", 82},
    };
    auto it = keys.find(name);
    if (it != keys.end())
        return it->second;
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        return Integer(name, where, 27, 87);
    throw Error(where, "unknown drum '" + name + "'");
}

int NoteKey(const std::string& text, const std::string& where) {
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g')
        throw Error(where, "not a note: '" + text + "'");
    int key = steps[text[0] - 'a'];
    std::size_t at = 1;
    for (; at < text.size() && (text[at] == '#' || text[at] == 'b'); ++at)
        key += text[at] == '#' ? 1 : -1;
    int octave = Integer(text.substr(at), where, -1, 9);
    key += (octave + 1) * 12;
    if (key < 0 || key > 127)
        throw Error(where, "note out of range: '" + text + "'");
    return key;
}

/// "/8", "/4.", "/8t", "/2.." as ticks.
std::int64_t Duration(const std::string& text, const std::string& where) {
    std::size_t at = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    int division = Integer(text.substr(0, at), where, 1, 64);
    if (4 * TicksPerQuarter % division != 0)
        throw Error(where, "length /" + text + " is not a whole number of ticks");
    std::int64_t ticks = 4 * TicksPerQuarter / division, add = ticks;
    for (; at < text.size(); ++at) {
        if (text[at] == '.') {
            add /= 2;
            ticks += add;
        } else if (text[at] == 't') {
            ticks = ticks * 2 / 3;
        } else {
            throw Error(where, "bad length /" + text);
        }
    }
    return ticks;
}

/// A player's unevenness: -range..range, fixed by the note's place and key.
int Wobble(std::int64_t tick, int key, int range) {
    if (range == 0)
        return 0;
    std::uint64_t h =
        std::uint64_t(tick) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(key) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return int(h % std::uint64_t(2 * range + 1)) - range;
}

class Parser {
public:
    Parser(const std::string& text, std::string source) : Text_(text), Source_(std::move(source)) {}
    Score Run();

private:
    std::string Where() const { return Source_ + ":" + std::to_string(Line_); }
    void Header(const std::string& key, std::istringstream& words);
    void TrackLine(std::istringstream& words, bool drums);
    void NotesLine(Pattern& p, std::istringstream& words);
    void GridLine(Pattern& p, const std::string& drum, const std::string& row);
    void SectionLine(Section& s, const std::string& track, std::istringstream& words);
    void Build(Score& score);

    const std::string& Text_;
    std::string Source_;
    int Line_ = 0;
    Score Score_;
    bool TempoSet_ = false;
    std::vector<std::pair<ScoreTrack, bool>> Tracks_; ///< with "is drums"
    std::map<std::string, Pattern> Patterns_;
    std::map<std::string, Section> Sections_;
    std::vector<std::string> Play_;
    // Note block state.
    int Velocity_ = 96;
    std::int64_t Default_ = TicksPerQuarter;
    std::vector<std::size_t> Last_; ///< the notes a ~ holds longer
    int GridSteps_ = 16;
};

void Parser::Header(const std::string& key, std::istringstream& words) {
    std::string value;
    if (key == "loop") {
        Score_.Loop = true;
        return;
    }
    if (!(words >> value))
        throw Error(Where(), key + " needs a value");
    if (key == "file") {
        Score_.File = value;
    } else if (key == "title") {
        std::string rest;
        std::getline(words, rest);
        Score_.Title = value + rest;
    } else if (key == "tempo") {
        Score_.Tempo = Real(value, Where());
        if (Score_.Tempo < 20 || Score_.Tempo > 300)
            throw Error(Where(), "tempo from 20 to 300");
        TempoSet_ = true;
    } else if (key == "meter") {
        std::size_t slash = value.find('/');
        if (slash == std::string::npos)
            throw Error(Where(), "meter is beats/unit, e.g. 4/4 or 6/8");
        int beats = Integer(value.substr(0, slash), Where(), 1, 16);
        int unit = Integer(value.substr(slash + 1), Where(), 1, 16);
        if (unit != 2 && unit != 4 && unit != 8 && unit != 16)
            throw Error(Where(), "meter unit is 2, 4, 8 or 16");
        Score_.TicksPerBar = beats * 4 * TicksPerQuarter / unit;
    } else if (key == "tail") {
        Score_.Tail = Real(value, Where());
        if (Score_.Tail < 0 || Score_.Tail > 10)
            throw Error(Where(), "tail from 0 to 10 seconds");
    } else if (key == "level") {
        Score_.Level = Real(value, Where());
        if (Score_.Level < -24 || Score_.Level > 12)
            throw Error(Where(), "level from -24 to 12 dB");
    } else if (key == "play") {
        do {
            std::size_t star = value.find('*');
            int repeat = star == std::string::npos ? 1 : Integer(value.substr(star + 1), Where(), 1, 64);
            std::string name = value.substr(0, star);
            if (!Sections_.count(name))
                throw Error(Where(), "no section '" + name + "'");
            for (int i = 0; i < repeat; ++i)
                Play_.push_back(name);
        } while (words >> value);
    } else {
        throw Error(Where(), "unknown line '" + key + "'");
    }
}

void Parser::TrackLine(std::istringstream& words, bool drums) {
    ScoreTrack t;
    if (!(words >> t.Name))
        throw Error(Where(), "a track needs a name");
    for (const auto& [other, _] : Tracks_)
        if (other.Name == t.Name)
            throw Error(Where(), "track '" + t.Name + "' declared twice");
    int melodic = 0;
    for (const auto& [other, isDrums] : Tracks_)
        melodic += isDrums ? 0 : 1;
    t.Channel = drums ? 9 : (melodic < 9 ? melodic : melodic + 1);
    if (t.Channel > 15)
        throw Error(Where(), "at most 15 melodic tracks");
    std::string word;
    bool program = drums;
    while (words >> word) {
        std::size_t eq = word.find('=');
        if (eq == std::string::npos)
            throw Error(Where(), "expected key=value, got '" + word + "'");
        std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "program") {
            t.Program = Integer(value, Where(), 0, 127);
            program = true;
        } else if (key == "volume")
            t.Volume = Integer(value, Where(), 0, 127);
        else if (key == "pan")
            t.Pan = Integer(value, Where(), 0, 127);
        else if (key == "reverb")
            t.Reverb = Integer(value, Where(), 0, 127);
        else if (key == "vary")
            t.Vary = Integer(value, Where(), 0, 40);
        else if (key == "chorus")
            t.Chorus = Integer(value, Where(), 0, 127);
        else if (key == "gate") {
            t.Gate = Real(value, Where());
            if (t.Gate <= 0 || t.Gate > 4)
                throw Error(Where(), "gate above 0 and at most 4");
        } else
            throw Error(Where(), "unknown track key '" + key + "'");
    }
    if (!program)
        throw Error(Where(), "track '" + t.Name + "' needs program=");
    Tracks_.push_back({t, drums});
}

void Parser::NotesLine(Pattern& p, std::istringstream& words) {
    std::string token;
    while (words >> token) {
        if (token == "|") {
            if (p.Length % Score_.TicksPerBar != 0)
                throw Error(Where(), "bar line " + std::to_string(p.Length % Score_.TicksPerBar) +
                                         " ticks into a bar");
            continue;
        }
        if (token[0] == 'v' && token.size() > 1 && std::isdigit(static_cast<unsigned char>(token[1]))) {
            Velocity_ = Integer(token.substr(1), Where(), 1, 127);
            continue;
        }
        bool accent = false, shortNote = false;
        while (!token.empty() && (token.back() == '!' || token.back() == '\'')) {
            (token.back() == '!' ? accent : shortNote) = true;
            token.pop_back();
        }
        std::size_t slash = token.find('/');
        std::string head = token.substr(0, slash);
        std::int64_t length =
            slash == std::string::npos ? Default_ : Duration(token.substr(slash + 1), Where());
        Default_ = length;
        if (head == "~") {
            if (Last_.empty())
                throw Error(Where(), "~ with no note to hold");
            for (std::size_t i : Last_)
                p.Notes[i].Length += length;
        } else if (head == "r") {
            Last_.clear();
        } else {
            Last_.clear();
            std::istringstream chord(head);
            for (std::string name; std::getline(chord, name, '+');) {
                int velocity = std::min(127, Velocity_ + (accent ? 18 : 0));
                Last_.push_back(p.Notes.size());
                p.Notes.push_back(
                    {p.Length, length, NoteKey(name, Where()), velocity, shortNote ? 0.45 : 0.0});
            }
        }
        p.Length += length;
    }
}

void Parser::GridLine(Pattern& p, const std::string& drum, const std::string& row) {
    int key = DrumKey(drum, Where());
    if (row.size() % std::size_t(GridSteps_) != 0)
        throw Error(Where(),
                    "a grid row is a whole number of bars of " + std::to_string(GridSteps_) + " steps");
    const std::int64_t step = Score_.TicksPerBar / GridSteps_;
    const std::int64_t length = std::int64_t(row.size()) * step;
    if (p.Length != 0 && p.Length != length)
        throw Error(Where(), "grid rows differ in length");
    p.Length = length;
    for (std::size_t i = 0; i < row.size(); ++i) {
        int velocity = 0;
        switch (row[i]) {
        case 'x':
            velocity = 112;
            break;
        case 'o':
            velocity = 84;
            break;
        case '-':
            velocity = 56;
            break;
        case '.':
            break;
        default:
            throw Error(Where(), std::string("grid steps are x, o, - or ., not '") + row[i] + "'");
        }
        if (velocity)
            p.Notes.push_back({std::int64_t(i) * step, step, key, velocity, 0.0});
    }
}

void Parser::SectionLine(Section& s, const std::string& track, std::istringstream& words) {
    bool known = false;
    for (const auto& [t, _] : Tracks_)
        known = known || t.Name == track;
    if (!known)
        throw Error(Where(), "no track '" + track + "'");
    std::vector<Use> uses;
    std::string word;
    while (words >> word) {
        Use u;
        std::size_t star = word.find('*');
        if (star != std::string::npos) {
            u.Repeat = Integer(word.substr(star + 1), Where(), 1, 64);
            word.erase(star);
        }
        std::size_t sign = word.find_first_of("+-");
        if (sign != std::string::npos) {
            u.Transpose = Integer(word.substr(sign + (word[sign] == '+' ? 1 : 0)), Where(), -36, 36);
            word.erase(sign);
        }
        if (!Patterns_.count(word))
            throw Error(Where(), "no pattern '" + word + "'");
        u.Pattern = word;
        uses.push_back(u);
    }
    s.Parts.push_back({track, uses});
}

void Parser::Build(Score& score) {
    if (Play_.empty())
        throw Error(Source_, "no play line");
    if (score.File.empty())
        throw Error(Source_, "no file line");
    if (!TempoSet_)
        throw Error(Source_, "no tempo line");
    for (const auto& [t, _] : Tracks_)
        score.Tracks.push_back(t);
    std::int64_t at = 0;
    for (const std::string& name : Play_) {
        const Section& section = Sections_.at(name);
        std::int64_t longest = 0;
        for (const auto& [trackName, uses] : section.Parts) {
            const auto track = std::find_if(Tracks_.begin(), Tracks_.end(),
                                            [&](const auto& t) { return t.first.Name == trackName; });
            std::int64_t t = at;
            for (const Use& u : uses) {
                const Pattern& p = Patterns_.at(u.Pattern);
                if (p.Drums != track->second)
                    throw Error(Source_, "section " + name + ": " + u.Pattern +
                                             (p.Drums ? " is a drum grid on a melodic track"
                                                      : " is a note pattern on the drum track"));
                for (int r = 0; r < u.Repeat; ++r, t += p.Length) {
                    for (const PatternNote& n : p.Notes) {
                        const int key = n.Key + u.Transpose;
                        if (key < 0 || key > 127)
                            throw Error(Source_,
                                        "section " + name + ": " + u.Pattern + " transposed out of range");
                        const double gate = n.Gate > 0 ? n.Gate : track->first.Gate;
                        const std::int64_t sounding =
                            std::max<std::int64_t>(1, std::int64_t(double(n.Length) * gate));
                        const int velocity =
                            std::clamp(n.Velocity + Wobble(t + n.Tick, key, track->first.Vary), 1, 127);
                        score.Notes.push_back({t + n.Tick, sounding, track->first.Channel, key, velocity});
                    }
                }
            }
            longest = std::max(longest, t - at);
        }
        if (longest == 0)
            throw Error(Source_, "section " + name + " is empty");
        at += longest;
    }
    score.Length = at;
    std::stable_sort(score.Notes.begin(), score.Notes.end(),
                     [](const ScoreNote& a, const ScoreNote& b) { return a.Tick < b.Tick; });
}

Score Parser::Run() {
    enum class Block { None, Notes, Grid, Section } block = Block::None;
    Pattern* pattern = nullptr;
    Section* section = nullptr;
    std::istringstream in(Text_);
    std::string line;
    while (std::getline(in, line)) {
        ++Line_;
        // A comment starts with a # that begins a word (a sharp follows its note letter).
        for (std::size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1))
            if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
                line.erase(hash);
                break;
            }
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        if (block != Block::None) {
            if (key == "end") {
                if (block != Block::Section && pattern->Length == 0)
                    throw Error(Where(), "empty pattern");
                if (block == Block::Notes && pattern->Length % Score_.TicksPerBar != 0)
                    throw Error(Where(), "the pattern does not end on a bar line");
                block = Block::None;
            } else if (block == Block::Notes) {
                std::istringstream again(line);
                NotesLine(*pattern, again);
            } else if (block == Block::Grid) {
                std::string row, more;
                if (!(words >> row) || (words >> more))
                    throw Error(Where(), "a grid row is a drum name and its steps");
                GridLine(*pattern, key, row);
            } else {
                SectionLine(*section, key, words);
            }
            continue;
        }
        if (key == "track" || key == "drums") {
            TrackLine(words, key == "drums");
        } else if (key == "notes" || key == "grid" || key == "section") {
            std::string name;
            if (!(words >> name))
                throw Error(Where(), key + " needs a name");
            if ((key == "section" ? Sections_.count(name) : Patterns_.count(name)) != 0)
                throw Error(Where(), "'" + name + "' declared twice");
            if (key == "section") {
                section = &Sections_[name];
                block = Block::Section;
                continue;
            }
            pattern = &Patterns_[name];
            if (key == "grid") {
                std::string steps;
                GridSteps_ = words >> steps ? Integer(steps, Where(), 1, 96) : 16;
                if (Score_.TicksPerBar % GridSteps_ != 0)
                    throw Error(Where(),
                                "a bar does not split into " + std::to_string(GridSteps_) + " steps");
                pattern->Drums = true;
                block = Block::Grid;
            } else {
                Velocity_ = 96;
                Default_ = TicksPerQuarter;
                Last_.clear();
                block = Block::Notes;
            }
        } else {
            Header(key, words);
        }
    }
    if (block != Block::None)
        throw Error(Source_, "the last block has no end");
    Build(Score_);
    return Score_;
}

} // namespace

Score ParseScore(const std::string& text, const std::string& sourceName) {
    return Parser(text, sourceName).Run();
}
