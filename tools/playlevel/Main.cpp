// tolvek-playlevel LAYOUT.txt: a level designer's loop. The layout is built with the media builder's own
// code into a scratch folder of loose files (the level's picture, its attribute map and the level list
// with its section), the game is started straight into that level, and every time the file is saved
// the level is built again and the game restarted into it. A layout the builder refuses is shown in
// the game, with its line, until it is mended.
#include "LevelArt.h"
#include "LevelLayout.h"
#include "PrivateSettings.h"
#include "Subject.h"
#include "package/PackageFiles.h"
#include "package/ZipFiles.h"
#include "platform/os/System.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef TOLVEK_MEDIA_SOURCES
#define TOLVEK_MEDIA_SOURCES ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* Usage =
    "usage: tolvek-playlevel LAYOUT.txt [--level N] [--out DIR] [--build-only] [--game PROGRAM] "
    "[--media DIR] [--help-popups] [--no-check]";

struct tOptions {
    std::string Layout;
    int Level = 0; ///< 0: from the file name (levelNN.txt), else 1
    std::string Out;
    bool BuildOnly = false;
    std::string Game;
    std::string Media;
    bool HelpPopups = false;
    bool Check = true;
};

fs::path Beside(const char* name) {
    return fs::path(ExecutableFolder()) / name;
}

tOptions ParseArguments(int argc, char** argv) {
    tOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--level") {
            const std::string v = value();
            o.Level = std::atoi(v.c_str());
            if (o.Level < 1 || o.Level > LevelCount || v.find_first_not_of("0123456789") != std::string::npos)
                throw std::invalid_argument("--level takes a number from 1 to 30, not " + v);
        } else if (a == "--out") {
            o.Out = value();
        } else if (a == "--build-only") {
            o.BuildOnly = true;
        } else if (a == "--game") {
            o.Game = value();
        } else if (a == "--media") {
            o.Media = value();
        } else if (a == "--no-check") {
            o.Check = false;
        } else if (a == "--help-popups") {
            o.HelpPopups = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << Usage << "\n";
            std::exit(0);
        } else if (a.rfind("-", 0) == 0 || !o.Layout.empty()) {
            throw std::invalid_argument("unknown argument " + a);
        } else {
            o.Layout = a;
        }
    }
    if (o.Layout.empty())
        throw std::invalid_argument("which layout?");
    return o;
}

/// levelNN.txt is level NN; anything else is level 1 unless --level says otherwise.
int LevelNumberOf(const tOptions& o) {
    if (o.Level > 0)
        return o.Level;
    const std::string stem = fs::path(o.Layout).stem().string();
    if (stem.size() > 5 && stem.rfind("level", 0) == 0 &&
        stem.find_first_not_of("0123456789", 5) == std::string::npos) {
        const int n = std::atoi(stem.c_str() + 5);
        if (n >= 1 && n <= LevelCount)
            return n;
    }
    return 1;
}

/// The media sources the pictures are drawn with: the media/ folder the layout lies in, else the
/// source tree this tool was built from.
std::string MediaFolderFor(const tOptions& o) {
    if (!o.Media.empty())
        return o.Media;
    std::error_code ec;
    const fs::path guess = fs::absolute(o.Layout, ec).parent_path().parent_path();
    if (fs::exists(guess / "palette.txt", ec))
        return guess.string();
    return TOLVEK_MEDIA_SOURCES;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Written beside its place and renamed over it, so the game never reads half a file.
void WriteFileAtomically(const fs::path& path, const void* data, std::size_t size) {
    fs::create_directories(path.parent_path());
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

bool SameTextAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

/// The level list with level number's section put in place of the one it had (or added at the end).
std::string ReplaceSection(const std::string& list, int number, const std::string& section) {
    const std::string header = "[level" + std::to_string(number) + "]";
    std::size_t at = 0, begin = std::string::npos, end = list.size();
    while (at < list.size()) {
        std::size_t lineEnd = list.find_first_of("\r\n", at);
        if (lineEnd == std::string::npos)
            lineEnd = list.size();
        const std::string line = list.substr(at, lineEnd - at);
        std::size_t next = lineEnd;
        if (next < list.size() && list[next] == '\r')
            ++next;
        if (next < list.size() && list[next] == '\n')
            ++next;
        if (begin == std::string::npos) {
            if (SameTextAscii(line, header))
                begin = at;
        } else if (!line.empty() && line[0] == '[') {
            end = at;
            break;
        }
        at = next;
    }
    if (begin == std::string::npos)
        return list + section;
    return list.substr(0, begin) + section + list.substr(end);
}

/// What one build produced: nothing on success, the builder's complaint otherwise.
struct tBuild {
    bool Ok = false;
    std::string Error;
    double Milliseconds = 0;
};

class tBuilder {
public:
    tBuilder(const tOptions& o, const std::string& packagePath)
        : FLayout(o.Layout), FNumber(LevelNumberOf(o)), FSources(MediaFolderFor(o)), FPalette(FSources),
          FOut(o.Out) {
        tZipFile package(packagePath);
        tZippedFile* entry = package.FindEntry("Media/VaskBackGrounds.txt");
        if (!entry)
            throw std::runtime_error(packagePath + " holds no level list");
        const std::vector<std::uint8_t> bytes = ReadZippedEntry(*entry);
        FPackagedList.assign(bytes.begin(), bytes.end());
    }

    int Number() const { return FNumber; }

    /// Builds the layout's text into the scratch folder.
    tBuild Build(const std::string& text) {
        const auto start = Clock::now();
        tBuild b;
        try {
            const LevelLayout layout = LevelLayout::Parse(text, FLayout, FNumber);
            const std::vector<std::uint8_t> background = EncodeJpeg(DrawLevelBackground(FPalette, layout));
            const std::vector<std::uint8_t> attributes = EncodePng(DrawLevelAttributes(layout));
            const std::string list = ReplaceSection(FPackagedList, FNumber, layout.Section());
            WriteFileAtomically(FOut / layout.BackgroundPath(), background.data(), background.size());
            WriteFileAtomically(FOut / layout.AttributePath(), attributes.data(), attributes.size());
            WriteFileAtomically(FOut / "Media/VaskBackGrounds.txt", list.data(), list.size());
            b.Ok = true;
        } catch (const std::exception& e) {
            b.Error = e.what();
        }
        b.Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return b;
    }

private:
    std::string FLayout;
    int FNumber;
    MediaSources FSources;
    Palette FPalette;
    fs::path FOut;
    std::string FPackagedList;
};

volatile std::sig_atomic_t Stopping = 0;

/// A program the loop runs (the game, the level checker), started and stopped by its process id; its
/// standard output comes through a pipe so that the loop sees what it says.
class tChildProcess {
public:
    ~tChildProcess() { Stop(); }

    void Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("no pipe for " + program);
        const pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("cannot start " + program);
        if (pid == 0) {
            // It goes when this loop goes, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            std::perror(program.c_str());
            _exit(127);
        }
        close(out[1]);
        fcntl(out[0], F_SETFL, O_NONBLOCK);
        FPid = pid;
        FOutput = out[0];
        FPending.clear();
    }

    /// Ends it at once: nothing of it needs saving.
    void Stop() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
        if (FOutput >= 0) {
            close(FOutput);
            FOutput = -1;
        }
    }

    /// True once it has ended by itself (the game: its window closed); its status in status.
    bool Ended(int& status) {
        if (FPid <= 0)
            return false;
        int s = 0;
        if (waitpid(FPid, &s, WNOHANG) != FPid)
            return false;
        FPid = -1;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + (WIFSIGNALED(s) ? WTERMSIG(s) : 0);
        return true;
    }

    /// The whole lines the game has written since the last call.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        if (FOutput < 0)
            return lines;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(FOutput, buffer, sizeof buffer);
            if (n <= 0)
                break;
            FPending.append(buffer, static_cast<std::size_t>(n));
        }
        for (std::size_t nl; (nl = FPending.find('\n')) != std::string::npos;) {
            lines.push_back(FPending.substr(0, nl));
            FPending.erase(0, nl + 1);
        }
        return lines;
    }

private:
    pid_t FPid = -1;
    int FOutput = -1;
    std::string FPending;
};

/// What identifies one saved version of the file.
struct tStamp {
    bool Exists = false;
    struct timespec Modified {};
    off_t Size = 0;
    ino_t Inode = 0;
    bool operator==(const tStamp& o) const {
        return Exists == o.Exists && Modified.tv_sec == o.Modified.tv_sec &&
               Modified.tv_nsec == o.Modified.tv_nsec && Size == o.Size && Inode == o.Inode;
    }
};

tStamp StampOf(const std::string& path) {
    tStamp s;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return s;
    s.Exists = true;
    s.Modified = st.st_mtim;
    s.Size = st.st_size;
    s.Inode = st.st_ino;
    return s;
}

void Report(const tBuilder& builder, const tBuild& b) {
    if (b.Ok)
        std::cout << "tolvek-playlevel: level " << builder.Number() << " built in "
                  << static_cast<int>(b.Milliseconds) << " ms" << std::endl;
    else
        std::cout << "tolvek-playlevel: " << b.Error << std::endl;
}

int Loop(const tOptions& o, tBuilder& builder) {
    const std::string game = o.Game.empty() ? Beside("tolvek").string() : o.Game;
    // Once the level plays, the level checker tries it with the game's own code and says on the
    // terminal what it finds.
    std::error_code ec;
    const std::string checker = Beside("tolvek-levelcheck").string();
    const bool check = o.Check && fs::exists(checker, ec);
    tChildProcess process, checking;
    tStamp stamp;
    bool first = true;
    Clock::time_point saved{};
    bool waitingForPlay = false;
    while (!Stopping) {
        const tStamp now = StampOf(o.Layout);
        if (first || !(now == stamp)) {
            // An editor may write a file in more than one go: build once it holds still.
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            const tStamp settled = StampOf(o.Layout);
            if (!(settled == now) || !now.Exists) {
                stamp = settled;
                continue;
            }
            saved = now.Exists ? Clock::now() : saved;
            stamp = now;
            std::string text;
            try {
                text = ReadFile(o.Layout);
            } catch (const std::exception&) {
                continue;
            }
            const tBuild b = builder.Build(text);
            Report(builder, b);
            std::vector<std::string> args = {"--windowed", "--loose-files", o.Out, "--level",
                                             std::to_string(builder.Number())};
            if (!b.Ok) {
                args.push_back("--level-error");
                args.push_back(b.Error);
            }
            checking.Stop();
            process.Stop();
            process.Start(game, args);
            waitingForPlay = b.Ok;
            first = false;
        }
        for (const std::string& line : process.Lines()) {
            std::cout << line << std::endl;
            if (waitingForPlay && line.rfind("level ", 0) == 0 &&
                line.find(" playing") != std::string::npos) {
                waitingForPlay = false;
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - saved).count();
                std::cout << "tolvek-playlevel: level " << builder.Number() << " on screen "
                          << static_cast<int>(ms) << " ms after the save was seen" << std::endl;
                if (check)
                    checking.Start(checker, {o.Layout},
                                   {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
            }
        }
        for (const std::string& line : checking.Lines())
            std::cout << "tolvek-levelcheck: " << line << std::endl;
        if (int ignored = 0; checking.Ended(ignored))
            for (const std::string& line : checking.Lines())
                std::cout << "tolvek-levelcheck: " << line << std::endl;
        int status = 0;
        if (process.Ended(status)) {
            // Closed by the designer: the loop is over. Stopped by a fault: the next save tries again.
            if (status == 0) {
                std::cout << "tolvek-playlevel: the game has ended" << std::endl;
                return 0;
            }
            std::cout << "tolvek-playlevel: the game stopped (status " << status
                      << "); save the layout to start it again" << std::endl;
            waitingForPlay = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tOptions o;
    try {
        o = ParseArguments(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "tolvek-playlevel: " << e.what() << "\n" << Usage << "\n";
        return 2;
    }
    bool scratch = false;
    try {
        if (o.Out.empty()) {
            o.Out = (fs::temp_directory_path() / ("tolvek-playlevel-" + std::to_string(getpid()))).string();
            scratch = !o.BuildOnly;
        }
        o.Out = fs::absolute(o.Out).string();
        fs::create_directories(o.Out);
        const std::string game = o.Game.empty() ? Beside("tolvek").string() : o.Game;
        const std::string package = (fs::path(game).parent_path() / "Media.Plix").string();
        tBuilder builder(o, package);
        if (o.BuildOnly) {
            const tBuild b = builder.Build(ReadFile(o.Layout));
            Report(builder, b);
            if (b.Ok)
                std::cout << "tolvek-playlevel: loose files in " << o.Out << std::endl;
            return b.Ok ? 0 : 1;
        }
        setenv("XDG_CONFIG_HOME", PrivateSettings(o.Out, o.HelpPopups).c_str(), 1);
        struct sigaction stop {};
        stop.sa_handler = [](int) { Stopping = 1; };
        sigaction(SIGINT, &stop, nullptr);
        sigaction(SIGTERM, &stop, nullptr);
        sigaction(SIGHUP, &stop, nullptr);
        std::cout << "tolvek-playlevel: playing " << o.Layout << " as level " << builder.Number()
                  << "; save the file to play it again, close the game or press Ctrl+C to stop" << std::endl;
        const int status = Loop(o, builder);
        if (scratch)
            fs::remove_all(o.Out);
        return status;
    } catch (const std::exception& e) {
        std::cerr << "tolvek-playlevel: " << e.what() << "\n";
        if (scratch) {
            std::error_code ec;
            fs::remove_all(o.Out, ec);
        }
        return 1;
    }
}
