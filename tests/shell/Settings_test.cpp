#include "shell/GlobalsU.h"
#include "shell/Settings.h"
#include "shell/Tuning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder() {
        Path = fs::temp_directory_path() /
               ("tolvek-settings-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempFolder() { fs::remove_all(Path); }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    fs::path Path;
    static inline int Counter = 0;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SettingsFile, DefaultsAndRoundTrip) {
    tSettings s;
    EXPECT_EQ(FormatSettings(s),
              "FullScreen=1\r\nSoundVolume=255\r\nMusicVolume=128\r\nLastCompletedLevel=0\r\n");

    s.FullScreen = false;
    s.SoundVolume = 17;
    s.MusicVolume = 1.0f;
    s.LastCompletedLevel = 12;
    s.ShowRoundHelp[4] = false;
    s.ShowRoundHelp[1] = false;
    s.ShowLetterHelp = false;
    const std::string text = FormatSettings(s);
    EXPECT_EQ(text, "FullScreen=0\r\nSoundVolume=17\r\nMusicVolume=255\r\nLastCompletedLevel=12\r\n"
                    "BonusRound\r\nBossRound\r\nLetterPopup\r\n");
    tSettings back;
    ApplySettingsText(text, back);
    EXPECT_EQ(FormatSettings(back), text);
    EXPECT_EQ(back.MusicVolume, 1.0f);
}

TEST(SettingsFile, LinesAsTheyMayBeWritten) {
    struct {
        const char* Text;
        bool FullScreen;
        int SoundVolume;
        float MusicVolume;
        int LastCompletedLevel;
    } cases[] = {
        {"FullScreen=0", false, 255, 0.5f, 0},
        {"FullScreen=abc", true, 255, 0.5f, 0},
        {"FullScreen=", true, 255, 0.5f, 0},
        {"FullScreen=7", true, 255, 0.5f, 0},
        {"  FullScreen \t=  0  ", false, 255, 0.5f, 0},
        {"fullscreen=0", true, 255, 0.5f, 0}, // keys are case-sensitive
        {"MusicVolume=255", true, 255, 1.0f, 0},
        {"MusicVolume=0", true, 255, 0.0f, 0},
        {"MusicVolume=loud", true, 255, 128.0f / 255.0f, 0},
        {"SoundVolume=x\nLastCompletedLevel=z", true, 255, 0.5f, 0},
        {"SoundVolume=-3\r\nLastCompletedLevel=99999", true, -3, 0.5f, 99999}, // no range check
        {"LastCompletedLevel=+5", true, 255, 0.5f, 5},
        {"LastCompletedLevel=99999999999", true, 255, 0.5f, 0},
        {"LastCompletedLevel=5 5", true, 255, 0.5f, 0},
        {"LastCompletedLevel=4\rLastCompletedLevel=6", true, 255, 0.5f, 6},
        {"garbage\n=\n==\nSoundVolume", true, 255, 0.5f, 0},
    };
    for (const auto& c : cases) {
        tSettings s;
        s.SoundVolume = 255;
        ApplySettingsText(c.Text, s);
        EXPECT_EQ(s.FullScreen, c.FullScreen) << c.Text;
        EXPECT_EQ(s.SoundVolume, c.SoundVolume) << c.Text;
        EXPECT_FLOAT_EQ(s.MusicVolume, c.MusicVolume) << c.Text;
        EXPECT_EQ(s.LastCompletedLevel, c.LastCompletedLevel) << c.Text;
    }
}

TEST(SettingsFile, ExtremeMusicVolumeReadsBack) {
    for (const char* text : {"MusicVolume=2147483647", "MusicVolume=-2147483648"}) {
        tSettings s;
        ApplySettingsText(text, s);
        const std::string saved = FormatSettings(s);
        tSettings back;
        ApplySettingsText(saved, back);
        EXPECT_EQ(FormatSettings(back), saved) << text;
        EXPECT_NE(back.MusicVolume, 128.0f / 255.0f) << text;
    }
}

TEST(SettingsFile, HelpFlagsSurviveASave) {
    tSettings s;
    ApplySettingsText(" BossRound \r\nLetterPopup\r\nbossround\r\n", s);
    EXPECT_FALSE(s.ShowRoundHelp[4]);
    EXPECT_TRUE(s.ShowRoundHelp[0]);
    EXPECT_FALSE(s.ShowLetterHelp);
    tSettings again;
    ApplySettingsText(FormatSettings(s), again);
    EXPECT_FALSE(again.ShowRoundHelp[4]);
    EXPECT_FALSE(again.ShowLetterHelp);
}

TEST(SettingsFile, MissingFileKeepsValues) {
    TempFolder dir;
    tSettings s;
    s.SoundVolume = 3;
    EXPECT_FALSE(ReadSettingsFile(dir.File("none.cfg"), s));
    EXPECT_EQ(s.SoundVolume, 3);
    EXPECT_FALSE(ReadSettingsFile(dir.Path.string(), s)); // a folder is not a settings file
}

TEST(SettingsFile, WriteReplacesAtomically) {
    TempFolder dir;
    const std::string path = dir.File("TolvekData.cfg");
    WriteAll(path, "FullScreen=1\r\n");
    fs::permissions(path, fs::perms(0644));
    tSettings s;
    s.FullScreen = false;
    ASSERT_TRUE(WriteSettingsFile(path, s));
    EXPECT_EQ(ReadAll(path), FormatSettings(s));
    // The replacement keeps the old file's mode rather than the temporary file's private one.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
    // No temporary file stays behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(SettingsFile, FailedWriteLeavesTheOldFile) {
    TempFolder dir;
    const std::string path = dir.File("TolvekData.cfg");
    const std::string old = "FullScreen=0\r\nSoundVolume=12\r\n";
    WriteAll(path, old);
    tSettings s;
    for (bool& f : s.ShowRoundHelp)
        f = false;

    // A full disk, as the file-size limit makes it: the write fails part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteFileAtomically(path, FormatSettings(s), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(path), old);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path))
        ++files;
    EXPECT_EQ(files, 1);

    // A folder that does not exist: reported on stderr, nothing raised.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSettingsFile(dir.File("no/such/TolvekData.cfg"), s));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no/such/TolvekData.cfg"), std::string::npos);
}

TEST(SettingsFolder, WhereTheFileLives) {
    TempFolder dir;
    const std::string xdg = dir.File("xdg"), home = dir.File("home"), exe = dir.File("exe");
    FixSettingsFolder(xdg, home, exe);
    EXPECT_EQ(Files.DataDirectory, xdg + "/Tolvek");
    EXPECT_EQ(Files.SettingsFileName, xdg + "/Tolvek/TolvekData.cfg");
    EXPECT_TRUE(fs::is_directory(Files.DataDirectory));

    FixSettingsFolder("relative/path", home, exe); // not absolute: ignored
    EXPECT_EQ(Files.DataDirectory, home + "/.config/Tolvek");
    EXPECT_TRUE(fs::is_directory(Files.DataDirectory));

    fs::create_directories(exe);
    FixSettingsFolder("", "", exe);
    EXPECT_EQ(Files.SettingsFileName, exe + "/TolvekData.cfg");

    // A folder that cannot be made is not reported.
    FixSettingsFolder("/proc/tolvek-no", "", exe);
    EXPECT_EQ(Files.DataDirectory, "/proc/tolvek-no/Tolvek");
}

class TuningTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTuningValues(); }
    void TearDown() override { ResetTuningValues(); }
};

TEST_F(TuningTest, KeysAnyCaseValuesLastWins) {
    std::ostringstream log;
    ApplyTuningText("PelicanFlySpeed=0.75\nGRAVITY=0.05\r\ngravity=0.06\nJumpForce =9\nunknown=1\n", log);
    EXPECT_FLOAT_EQ(Tuning.PelicanFlySpeed, 0.75f);
    EXPECT_FLOAT_EQ(Tuning.Gravity, 0.06f);
    EXPECT_FLOAT_EQ(Tuning.JumpForce, 2.0f); // a blank before "=" makes the key unknown
    EXPECT_TRUE(log.str().empty());
}

TEST_F(TuningTest, NotANumberIsIgnoredWithOneLine) {
    std::ostringstream log;
    ApplyTuningText(
        "gravity=fast\njumpforce=\nbruteanimspeed=1,5\nplayerwalkspeed=nan\npelicananimspeed=0.2\n", log);
    EXPECT_FLOAT_EQ(Tuning.Gravity, 0.045f);
    EXPECT_FLOAT_EQ(Tuning.JumpForce, 2.0f);
    EXPECT_FLOAT_EQ(Tuning.BruteAnimSpeed, 0.1f);
    EXPECT_FLOAT_EQ(Tuning.PlayerWalkSpeed, 1.0f);
    EXPECT_FLOAT_EQ(Tuning.PelicanAnimSpeed, 0.2f);
    const std::string text = log.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_NE(text.find("gravity"), std::string::npos);
}

TEST_F(TuningTest, FormattedLinesReadBack) {
    Tuning.Gravity = 0.0456f;
    Tuning.PelicanFlySpeed = 12.5f;
    const std::string lines = FormatTuningLines();
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "Gravity= 0.0456");
    EXPECT_NE(lines.find("\nPelicanFlySpeed=12.5000\n"), std::string::npos);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 9);
    ResetTuningValues();
    std::ostringstream log;
    ApplyTuningText(lines, log);
    EXPECT_FLOAT_EQ(Tuning.Gravity, 0.0456f);
    EXPECT_FLOAT_EQ(Tuning.PelicanFlySpeed, 12.5f);
    EXPECT_TRUE(log.str().empty());
}

TEST_F(TuningTest, FileReadAndSave) {
    TempFolder dir;
    const std::string path = dir.File("Globals.txt");
    EXPECT_FALSE(ReadTuningFile(path));
    EXPECT_FLOAT_EQ(Tuning.Gravity, 0.045f);
    Tuning.JumpForce = 3.25f;
    ASSERT_TRUE(SaveTuningFile(path));
    ResetTuningValues();
    EXPECT_TRUE(ReadTuningFile(path));
    EXPECT_FLOAT_EQ(Tuning.JumpForce, 3.25f);
}

} // namespace

TEST(SettingsFolder, StaleTemporariesOfKilledSavesGoAtStartUp) {
    TempFolder dir;
    const fs::path folder = dir.Path / "Tolvek";
    fs::create_directories(folder);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct {
        const char* Name;
        bool Old, Directory, Stays;
    } entries[] = {
        {".TolvekData.cfg.Ab12Cd", true, false, false}, // a killed save's temporary
        {".TolvekData.cfg.zzzzzz", true, false, false},
        {".TolvekData.cfg.Xy34Zw", false, false, true}, // maybe another game saving right now
        {".TolvekData.cfg.abc", true, false, true},     // not the temporaries' pattern
        {".TolvekData.cfg.ABCDEFG", true, false, true},
        {".TolvekData.cfg.AB-123", true, false, true},
        {".Other.cfg.Ab12Cd", true, false, true},
        {".TolvekData.cfg.Dir123", true, true, true}, // only files
        {"TolvekData.cfg", true, false, true},
    };
    for (const auto& e : entries) {
        const fs::path p = folder / e.Name;
        if (e.Directory)
            fs::create_directory(p);
        else
            WriteAll(p.string(), "x");
        if (e.Old)
            fs::last_write_time(p, old);
    }
    FixSettingsFolder(dir.Path.string(), "", "");
    EXPECT_EQ(Files.SettingsFileName, (folder / "TolvekData.cfg").string());
    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(folder / e.Name), e.Stays) << e.Name;
}

TEST(SettingsFolder, AWriteOverTheFileSizeLimitFailsInsteadOfEndingTheGame) {
    TempFolder dir;
    const std::string exe = dir.Path.string();
    const std::string path = (dir.Path / "Tolvek" / "TolvekData.cfg").string();
    fs::create_directories(dir.Path / "Tolvek");
    const std::string old = "FullScreen=0\r\n";
    WriteAll(path, old);
    // In a child, set up as the game's start-up does, then saved with a file-size limit of 10 bytes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL); // as a new process has it, whatever ran before in this one
        ::setenv("XDG_CONFIG_HOME", exe.c_str(), 1);
        InitialiseGlobals(exe);
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 10;
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::close(2); // the failure's line is not this test's business
        tSettings s;
        const bool written = WriteSettingsFile(Files.SettingsFileName, s);
        ::_exit(!written && Files.SettingsFileName == path ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(ReadAll(path), old);
}
