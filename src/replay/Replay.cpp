#include "replay/Replay.h"

#include "shell/Settings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            w.emplace_back(line.substr(start, i - start));
    }
    return w;
}

template <class T>
bool Number(const std::string& s, T& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::pair<std::string, std::string> KeyValue(const std::string& word, int line) {
    const auto eq = word.find('=');
    if (eq == std::string::npos || eq == 0)
        throw EReplayFormat("line " + std::to_string(line) + ": expected KEY=VALUE, not \"" + word + "\"");
    return {word.substr(0, eq), word.substr(eq + 1)};
}

} // namespace

tReplay ParseReplay(const std::string& text) {
    tReplay r;
    int lineNo = 0;
    bool header = false, seed = false, start = false, ended = false;
    std::int64_t lastTick = 0;
    ForEachLine(text, [&](std::string_view raw) {
        ++lineNo;
        const auto fail = [&](const std::string& why) {
            throw EReplayFormat("line " + std::to_string(lineNo) + ": " + why);
        };
        std::string_view line = raw;
        const auto w = Words(line);
        if (w.empty())
            return;
        if (w[0][0] == '#') {
            if (r.Events.empty() && r.Checks.empty())
                r.Comments.emplace_back(line);
            return;
        }
        if (!header) {
            if (w.size() != 2 || w[0] != "tolvek-replay")
                fail("the first line must be \"tolvek-replay 1\"");
            if (w[1] != "1")
                fail("replay version " + w[1] + " is not known (this game reads version 1)");
            header = true;
            return;
        }
        if (ended)
            fail("nothing may follow the end line");
        if (w[0] == "seed") {
            if (w.size() < 2 || !Number(w[1], r.Seed))
                fail("expected \"seed N\"");
            for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
                if (w[i] == "lcg" && Number(w[i + 1], r.LcgSeed))
                    continue;
                fail("unknown seed field \"" + w[i] + "\"");
            }
            if (w.size() % 2 != 0)
                fail("expected \"seed N [lcg M]\"");
            seed = true;
        } else if (w[0] == "start") {
            if (w.size() >= 2 && w[1] == "title" && w.size() == 2) {
                r.StartLevel = 0;
            } else if (w.size() >= 3 && w[1] == "level" && Number(w[2], r.StartLevel) && r.StartLevel >= 1 &&
                       r.StartLevel <= 30 && w.size() % 2 == 1) {
                for (std::size_t i = 3; i + 1 < w.size(); i += 2) {
                    int v = 0;
                    if (!Number(w[i + 1], v))
                        fail("bad number \"" + w[i + 1] + "\"");
                    if (w[i] == "lives")
                        r.StartLives = v;
                    else if (w[i] == "score")
                        r.StartScore = v;
                    else if (w[i] == "letters" && v >= 0 && v <= 63)
                        r.StartLetters = static_cast<std::uint8_t>(v);
                    else
                        fail("unknown start field \"" + w[i] + "\"");
                }
            } else {
                fail("expected \"start title\" or \"start level N\" (N from 1 to 30)");
            }
            start = true;
        } else if (w[0] == "settings") {
            for (std::size_t i = 1; i < w.size(); ++i)
                r.Settings.push_back(KeyValue(w[i], lineNo));
        } else if (w[0] == "end") {
            if (w.size() != 3 || !Number(w[1], r.EndTick) ||
                (w[2] != "won" && w[2] != "lost" && w[2] != "quit"))
                fail("expected \"end T won|lost|quit\"");
            if (r.EndTick < lastTick)
                fail("the end comes before the last event");
            r.Ending = w[2];
            ended = true;
        } else {
            std::int64_t tick = 0;
            if (!Number(w[0], tick) || tick < 0 || w.size() < 2)
                fail("unknown line \"" + std::string(line) + "\"");
            if (tick < lastTick)
                fail("tick " + w[0] + " comes before tick " + std::to_string(lastTick));
            lastTick = tick;
            tReplayEvent e;
            e.Tick = tick;
            const std::string& what = w[1];
            if ((what == "down" || what == "up") && w.size() == 3) {
                e.Kind = what == "down" ? tReplayEventKind::KeyDown : tReplayEventKind::KeyUp;
                if (!Number(w[2], e.Code) || e.Code < 0 || e.Code > 261)
                    fail("a key code is a number from 0 to 261");
                r.Events.push_back(e);
            } else if (what == "button" && w.size() == 4 && (w[2] == "down" || w[2] == "up")) {
                e.Kind = w[2] == "down" ? tReplayEventKind::ButtonDown : tReplayEventKind::ButtonUp;
                if (!Number(w[3], e.Code) || (e.Code != 1 && e.Code != 2 && e.Code != 4))
                    fail("a button is 1 (left), 2 (right) or 4 (middle)");
                r.Events.push_back(e);
            } else if (what == "mouse" && w.size() == 4) {
                e.Kind = tReplayEventKind::Mouse;
                if (!Number(w[2], e.X) || !Number(w[3], e.Y))
                    fail("expected \"T mouse X Y\"");
                r.Events.push_back(e);
            } else if (what == "check") {
                tReplayCheck c;
                c.Tick = tick;
                for (std::size_t i = 2; i < w.size(); ++i)
                    c.Values.push_back(KeyValue(w[i], lineNo));
                r.Checks.push_back(std::move(c));
            } else {
                fail("unknown line \"" + std::string(line) + "\"");
            }
        }
    });
    if (!header)
        throw EReplayFormat("empty replay: the first line must be \"tolvek-replay 1\"");
    if (!seed)
        throw EReplayFormat("no \"seed N\" line");
    if (!start)
        throw EReplayFormat("no \"start title\" or \"start level N\" line");
    if (!ended)
        throw EReplayFormat("no \"end T won|lost|quit\" line: the replay is cut short");
    return r;
}

std::string FormatReplay(const tReplay& r) {
    std::ostringstream out;
    out << "tolvek-replay 1\n";
    for (const auto& c : r.Comments)
        out << c << "\n";
    out << "seed " << r.Seed << " lcg " << r.LcgSeed << "\n";
    if (r.StartLevel == 0)
        out << "start title\n";
    else
        out << "start level " << r.StartLevel << " lives " << r.StartLives << " score " << r.StartScore
            << " letters " << int(r.StartLetters) << "\n";
    if (!r.Settings.empty()) {
        out << "settings";
        for (const auto& [k, v] : r.Settings)
            out << " " << k << "=" << v;
        out << "\n";
    }
    // Events and checks merged by tick; a tick's events come before its check.
    std::size_t c = 0;
    const auto flushChecks = [&](std::int64_t upTo) {
        for (; c < r.Checks.size() && r.Checks[c].Tick < upTo; ++c) {
            out << r.Checks[c].Tick << " check";
            for (const auto& [k, v] : r.Checks[c].Values)
                out << " " << k << "=" << v;
            out << "\n";
        }
    };
    for (const auto& e : r.Events) {
        flushChecks(e.Tick);
        out << e.Tick;
        switch (e.Kind) {
        case tReplayEventKind::KeyDown:
            out << " down " << e.Code;
            break;
        case tReplayEventKind::KeyUp:
            out << " up " << e.Code;
            break;
        case tReplayEventKind::ButtonDown:
            out << " button down " << e.Code;
            break;
        case tReplayEventKind::ButtonUp:
            out << " button up " << e.Code;
            break;
        case tReplayEventKind::Mouse:
            out << " mouse " << e.X << " " << e.Y;
            break;
        }
        out << "\n";
    }
    flushChecks(INT64_MAX);
    out << "end " << r.EndTick << " " << r.Ending << "\n";
    return out.str();
}

tReplay ReadReplayFile(const std::string& path) {
    std::string text;
    if (!ReadTextFile(path, text))
        throw EReplayFormat("cannot read " + path);
    return ParseReplay(text);
}

void WriteReplayFile(const std::string& path, const tReplay& r) {
    std::string error;
    if (!WriteFileAtomically(path, FormatReplay(r), error))
        throw EReplayFormat("cannot write " + path + ": " + error);
}
