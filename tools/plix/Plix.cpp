/** @file plix: look into a media package with the engine's own reader, registry and decoders. */
#include "graphics/NQN.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "package/PackageFiles.h"
#include "resources/GameCast.h"
#include "resources/ObjectStorage.h"
#include "resources/PallixResources.h"
#ifdef PLIX_WITH_SOUND
#include "sound/PallixSound.h"
#endif

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: plix list PKG                  entries with sizes and methods\n"
    "       plix cat PKG NAME              an entry's bytes to stdout (loose files beside PKG win)\n"
    "       plix resources PKG             every declared resource: class, name, source file\n"
    "       plix check [--no-cast] PKG     load every resource, report each failure and every resource\n"
    "                                      the game needs that is missing, miscast or empty (exit 1 if\n"
    "                                      any); --no-cast for a package that is not the game's\n"
    "       plix render PKG NAME OUT.png   an image, a sprite, or an animation as a strip of frames\n"
    "       plix render PKG --font NAME --text TEXT OUT.png\n";

/// A complaint about the command line: usage and exit status 2.
struct tUsageError {
    std::string Text;
};

/// Mounts the package the way the game does: loose files in the current folder or beside the
/// package override its members.
void OpenPackage(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw EFileMissing("No package at '" + path + "'.");
    std::string folder = std::filesystem::absolute(path).parent_path().string() + "/";
    SetExecutableFolder(folder);
    MountPackage(path);
    InitPallixImages32();
    InitPallixSprites32();
    InitPallixFonts32();
#ifdef PLIX_WITH_SOUND
    RegisterSoundResourceClasses();
#endif
}

void LoadDefinitions(const std::string& path) {
    OpenPackage(path);
    NQNMessageBoxHook = nullptr; // the binding's own stderr line says enough here
    InitNQN();
    LoadAllResourceDefinitions();
}

const char* MethodName(int method) {
    switch (method) {
    case 0:
        return "stored";
    case 8:
        return "deflated";
    default:
        return "other";
    }
}

int List(const std::string& path) {
    tZipFile zip(path);
    std::uint64_t total = 0, packed = 0;
    std::printf("%10s %10s  %-8s  %s\n", "size", "packed", "method", "name");
    for (const auto& e : zip.Entries) {
        std::printf("%10u %10u  %-8s  %s\n", e->UncompressedSize(), e->CompressedSize(),
                    MethodName(e->CompressionMethod()), e->FileName.c_str());
        total += e->UncompressedSize();
        packed += e->CompressedSize();
    }
    std::printf("%10llu %10llu  %zu entries\n", static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(packed), zip.Entries.size());
    return 0;
}

int Cat(const std::string& path, const std::string& name) {
    OpenPackage(path);
    std::vector<std::uint8_t> bytes = ReadPackageFile(name);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Resources(const std::string& path) {
    LoadDefinitions(path);
    for (tResource* r : AllResources())
        std::printf("%s\t%s\t%s\n", r->ClassName().c_str(), r->Name().c_str(), r->SourceFile.c_str());
    return 0;
}

int Check(const std::string& path, bool cast) {
    LoadDefinitions(path);
#ifdef PLIX_WITH_SOUND
    // Samples load through the mixer's file callbacks, which only a started sound system has; with
    // no audio back end installed it starts on its silent output.
    StartSound();
#endif
    int failed = 0;
    // Definitions of classes nobody knows are skipped by the game without a word: say so here.
    for (const std::string& file : ListPackageFiles(".dukres")) {
        std::vector<std::uint8_t> bytes = ReadPackageFile(file);
        ParseDefinitionLines(SplitTextLines(std::string(bytes.begin(), bytes.end())),
                             [&](const std::string& cls, const std::vector<std::string>&) {
                                 if (!FindResourceClass(cls))
                                     std::printf("warning: %s: unknown class '%s' skipped\n", file.c_str(),
                                                 cls.c_str());
                             });
    }
    std::vector<tResource*> all = AllResources();
    for (tResource* r : all) {
        std::string problem;
        try {
            r->Load();
            if (auto* image = dynamic_cast<tBitmap32Resource*>(r);
                image && image->Bitmap && image->Bitmap->Empty())
                problem = "the picture decoded to nothing (file '" + image->filename + "')";
        } catch (const std::exception& e) {
            problem = e.what();
        }
        if (!problem.empty()) {
            ++failed;
            std::printf("FAILED %s %s (%s): %s\n", r->ClassName().c_str(), r->Name().c_str(),
                        r->SourceFile.c_str(), problem.c_str());
        }
    }
    std::printf("%zu resources checked, %d failed\n", all.size(), failed);
    if (cast) {
        // What the game itself checks before it starts: every name it looks up, of the right class.
        const std::vector<std::string> problems = GameCastProblems();
        for (const std::string& p : problems)
            std::printf("FAILED game cast: %s\n", p.c_str());
        std::printf("game cast: %zu problems\n", problems.size());
        failed += static_cast<int>(problems.size());
    }
#ifdef PLIX_WITH_SOUND
    StopSound();
#endif
    return failed ? 1 : 0;
}

void WritePng(const std::string& out, const tBitmap32& bmp) {
    if (bmp.Empty())
        throw EGameError("Nothing to write: the picture is empty");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bmp.Width());
    image.height = static_cast<png_uint_32>(bmp.Height());
    image.format = PNG_FORMAT_BGRA; // $AARRGGBB in memory
    if (!png_image_write_to_file(&image, out.c_str(), 0, bmp.Bits(), 0, nullptr))
        throw EGameError("Cannot write " + out + ": " + image.message);
}

/// Copies the sprite's rectangle with its own alpha, the handle at (x, y) of target.
void CopySprite(tBitmap32& target, const tSimpleSprite& s, int x, int y) {
    if (!s.Image)
        return;
    tBitmap32& img = *s.Image;
    auto keep = std::make_tuple(img.DrawMode, img.CombineMode, img.MasterAlpha);
    img.DrawMode = dmBlend;
    img.CombineMode = cmMerge; // onto a transparent target this keeps colour and alpha as stored
    img.MasterAlpha = 255;
    target.Draw(x - s.HandleX, y - s.HandleY, tRect{s.Left, s.Top, s.Left + s.Width, s.Top + s.Height}, img);
    std::tie(img.DrawMode, img.CombineMode, img.MasterAlpha) = keep;
}

tBitmap32 RenderAnimation(const tSpriteAnimation& a) {
    // One cell per frame, every frame's handle at the same place of its cell.
    tRect u{};
    bool any = false;
    for (const tSimpleSprite* f : a.Frames) {
        if (!f)
            continue;
        tRect b = f->GetBounds(0, 0);
        u = any ? tRect{std::min(u.Left, b.Left), std::min(u.Top, b.Top), std::max(u.Right, b.Right),
                        std::max(u.Bottom, b.Bottom)}
                : b;
        any = true;
    }
    tBitmap32 strip;
    if (!any || u.IsEmpty())
        return strip;
    strip.SetSize(u.Width() * a.FrameCount(), u.Height());
    strip.Clear(0);
    for (int i = 0; i < a.FrameCount(); ++i)
        if (a.Frames[i])
            CopySprite(strip, *a.Frames[i], i * u.Width() - u.Left, -u.Top);
    return strip;
}

/// Glyphs blend onto a transparent picture with their alpha kept (merge, not blend).
void SetCombineMode(tPallixFont* font, tCombineMode mode, int depth = 0) {
    if (auto* b = dynamic_cast<tBitmapFont*>(font))
        b->CombineMode = mode;
    else if (auto* m = dynamic_cast<tMultiFont*>(font); m && depth < 16)
        for (tPallixFont* f : m->Fonts)
            SetCombineMode(f, mode, depth + 1);
}

tBitmap32 RenderText(tPallixFont& font, const std::string& text) {
    tBitmap32 out;
    int w = font.TextWidth(text, 1.0f), h = font.TextHeight(text);
    if (w <= 0 || h <= 0)
        return out;
    out.SetSize(w, h);
    out.Clear(0);
    tXCanvas canvas(&out);
    tCurrentCanvasScope scope(canvas);
    SetCombineMode(&font, cmMerge);
    font.DrawText(0, 0, text, 1.0f);
    SetCombineMode(&font, cmBlend);
    return out;
}

int Render(const std::vector<std::string>& args) {
    // render PKG NAME OUT | render PKG --font NAME --text TEXT OUT
    std::string pkg = args.at(0), name, font, text, out;
    bool haveText = false;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--font" && i + 1 < args.size())
            font = args[++i];
        else if (args[i] == "--text" && i + 1 < args.size())
            text = args[++i], haveText = true;
        else
            rest.push_back(args[i]);
    }
    if (!font.empty()) {
        if (!haveText || rest.size() != 1)
            throw tUsageError{"render with --font needs --text TEXT and OUT.png"};
        out = rest[0];
    } else {
        if (rest.size() != 2)
            throw tUsageError{"render needs NAME and OUT.png"};
        name = rest[0];
        out = rest[1];
    }
    LoadDefinitions(pkg);

    tBitmap32 picture;
    if (!font.empty()) {
        // Texts name line breaks as "\r" or "\n"; the fonts break lines at CR.
        std::string t;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n'))
                t += '\r', ++i;
            else
                t += text[i] == '\n' ? '\r' : text[i];
        }
        picture = RenderText(*FindFont(font), t);
    } else {
        tResource* r = FindResource(name);
        if (!r)
            throw EResourceNotFound("Couldn't find resource " + name);
        if (dynamic_cast<tBitmap32Resource*>(r)) {
            picture = *FindBitmap(name);
            picture.DrawMode = dmOpaque;
        } else if (dynamic_cast<tSpriteResource*>(r)) {
            tSimpleSprite* s = FindSprite(name);
            if (s && !s->GetBounds(0, 0).IsEmpty()) {
                picture.SetSize(s->Width, s->Height);
                picture.Clear(0);
                CopySprite(picture, *s, s->HandleX, s->HandleY);
            }
        } else if (dynamic_cast<tSpriteAnimationResource*>(r)) {
            picture = RenderAnimation(*FindAnimation(name));
        } else if (dynamic_cast<tFontResource*>(r)) {
            throw tUsageError{name + " is a font: use --font " + name + " --text TEXT"};
        } else {
            throw EGameError(name + " is a " + r->ClassName() + ", not a picture");
        }
    }
    WritePng(out, picture);
    std::printf("%s: %d x %d\n", out.c_str(), picture.Width(), picture.Height());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() < 2)
            throw tUsageError{};
        const std::string command = args[0];
        const std::string& pkg = args[1];
        if (command == "list" && args.size() == 2)
            return List(pkg);
        if (command == "cat" && args.size() == 3)
            return Cat(pkg, args[2]);
        if (command == "resources" && args.size() == 2)
            return Resources(pkg);
        if (command == "check" && args.size() == 2)
            return Check(pkg, true);
        if (command == "check" && args.size() == 3 && args[1] == "--no-cast")
            return Check(args[2], false);
        if (command == "render" && args.size() >= 4)
            return Render({args.begin() + 1, args.end()});
        throw tUsageError{};
    } catch (const tUsageError& e) {
        if (!e.Text.empty())
            std::cerr << "plix: " << e.Text << '\n';
        std::cerr << Usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "plix: " << e.what() << '\n';
        return 1;
    }
}
