#include "platform/GameKeyRouter.h"
#include "platform/KeyBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

TEST(KeyNames, EveryNameReadsBackToItsCode) {
    for (const tKeyName& k : KeyNames())
        EXPECT_EQ(KeyCodeFromName(k.Name), k.Code) << k.Name;
    EXPECT_EQ(KeyCodeFromName("space"), 32);
    EXPECT_EQ(KeyCodeFromName("PAGEUP"), 33);
    EXPECT_EQ(KeyCodeFromName("w"), 'W');
    EXPECT_EQ(KeyCodeFromName("F12"), 123);
    EXPECT_EQ(KeyCodeFromName("Keypad7"), 103);
    EXPECT_EQ(KeyCodeFromName("None"), 0);
    EXPECT_EQ(KeyCodeFromName("F13"), -1);
    EXPECT_EQ(KeyCodeFromName(""), -1);
    EXPECT_EQ(KeyCodeFromName("Spac"), -1);
}

TEST(KeyBindingsFile, GoodAndBadLines) {
    struct {
        const char* Line;
        int From, To;        // From acts as To afterwards (From 0: nothing bound)
        const char* Message; // part of what the line reports, "" for nothing
    } const cases[] = {
        {"W = Up", 'W', 38, ""},
        {"a=left", 'A', 37, ""},
        {"  J\t=  Space   # jump", 'J', 32, ""},
        {"D = Right", 'D', 39, ""},
        {"Keypad8 = Up", 104, 38, ""},
        {"P = None", 'P', 0, ""},
        {"Enter = Esc", 13, 27, ""},
        {"# a whole comment", 0, 0, ""},
        {"", 0, 0, ""},
        {"   ", 0, 0, ""},
        {"Q = Jump", 'Q', 'Q', ":1: unknown key name \"Jump\"; line ignored"},
        {"Foo = Space", 0, 0, ":1: unknown key name \"Foo\"; line ignored"},
        {"S Down", 'S', 'S', ":1: \"S Down\" is not of the form Key = GameKey; line ignored"},
        {"= Up", 0, 0, ":1: unknown key name \"\"; line ignored"},
        {"None = Up", 0, 0, ":1: None can only stand on the right"},
        {"X = Y = Z", 'X', 'X', ":1: unknown key name \"Y = Z\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        tKeyBindings b;
        std::ostringstream log;
        const int taken = b.Read(c.Line, "Keys.txt", log);
        const std::string said = log.str();
        if (*c.Message) {
            EXPECT_EQ(taken, 0);
            EXPECT_NE(said.find(std::string("Keys.txt") + c.Message), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(taken, c.From ? 1 : 0);
        }
        if (c.From) {
            EXPECT_EQ(b.Map(c.From), c.To);
        }
        EXPECT_EQ(b.Map(37), 37); // keys not named stay themselves
    }
}

TEST(KeyBindingsFile, LineNumbersLaterLinesWinAndSwaps) {
    tKeyBindings b;
    std::ostringstream log;
    const char* text = "# my keys\r\n"
                       "W = Up\r\n"
                       "Wobble = Up\r\n"
                       "\r\n"
                       "W = Space\n"
                       "Up = Down\n"
                       "Down = Up\n"
                       "Left = Shove";
    EXPECT_EQ(b.Read(text, "/home/p/.config/Tolvek/Keys.txt", log), 4);
    EXPECT_EQ(log.str(), "/home/p/.config/Tolvek/Keys.txt:3: unknown key name \"Wobble\"; line ignored\n"
                         "/home/p/.config/Tolvek/Keys.txt:8: unknown key name \"Shove\"; line ignored\n");
    EXPECT_EQ(b.Map('W'), 32);
    EXPECT_EQ(b.Map(38), 40);
    EXPECT_EQ(b.Map(40), 38);
    EXPECT_EQ(b.Map(37), 37);
    EXPECT_EQ(b.Map(300), 300);
}

TEST(KeyBindingsFile, MissingFileBindsNothing) {
    tKeyBindings b;
    std::ostringstream log;
    const auto path = std::filesystem::temp_directory_path() / "tolvek-no-such-keys.txt";
    std::filesystem::remove(path);
    EXPECT_FALSE(b.ReadFile(path.string(), log));
    EXPECT_EQ(log.str(), "");
    {
        std::ofstream out(path);
        out << "W = Up\nZap = Up\n";
    }
    EXPECT_TRUE(b.ReadFile(path.string(), log));
    EXPECT_EQ(b.Map('W'), 38);
    EXPECT_EQ(log.str(), path.string() + ":2: unknown key name \"Zap\"; line ignored\n");
    std::filesystem::remove(path);
}

struct tRecorded {
    std::vector<std::string> Events;
    void Attach(tGameKeyRouter& r) {
        r.Down = [this](int k, tShiftState s) {
            Events.push_back("+" + std::to_string(k) + (s & ssCtrl ? "^" : ""));
        };
        r.Up = [this](int k) { Events.push_back("-" + std::to_string(k)); };
    }
};

TEST(GameKeyRouter, BoundKeysAndSourcesHoldUntilTheLastLetsGo) {
    tGameKeyRouter r;
    tRecorded rec;
    rec.Attach(r);
    r.Bindings.Bind('W', 38);
    r.Bindings.Bind('P', 0);
    r.KeyboardDown('W', 0, false); // W acts as Up
    r.KeyboardDown(38, 0, false);  // and Up itself too
    r.KeyboardUp('W');             // Up still held by the arrow key
    r.KeyboardDown(38, 0, true);   // auto-repeat passes on
    r.KeyboardUp(38);              // now Up is let go
    r.KeyboardDown('P', 0, false); // bound to nothing
    r.KeyboardUp('P');
    r.KeyboardDown('S', ssCtrl, false); // the shift state travels with the key
    r.KeyboardUp('S');
    EXPECT_EQ(rec.Events, (std::vector<std::string>{"+38", "+38", "+38", "-38", "+83^", "-83"}));

    rec.Events.clear();
    r.PadDown(37);
    r.KeyboardDown(37, 0, false);
    r.PadUp(37); // the keyboard still holds Left
    EXPECT_TRUE(r.Held(37));
    r.KeyboardUp(37);
    EXPECT_FALSE(r.Held(37));
    r.KeyboardUp(39); // a key that went down before the game started: let go, harmlessly
    EXPECT_EQ(rec.Events, (std::vector<std::string>{"+37", "+37", "-37", "-39"}));

    // With Alt held a key is itself (the window's Alt keys), and each key goes up as what it went
    // down as, whatever the modifiers are by then.
    rec.Events.clear();
    r.Bindings.Bind('S', 40);
    r.KeyboardDown('S', ssAlt, false);
    r.KeyboardUp('S');
    r.KeyboardDown('S', 0, false);
    r.KeyboardDown('S', ssAlt, true);
    r.KeyboardUp('S');
    EXPECT_EQ(rec.Events, (std::vector<std::string>{"+83", "-83", "+40", "+40", "-40"}));
}

} // namespace
