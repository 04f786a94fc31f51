// Feeds arbitrary bytes to the level list reader: it may refuse a number or an overfull level, never crash
// or hang, and holds start positions to the level's range.
#include "levelsets/ImageConstructorU.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tLevelSet set(100);
    std::size_t forwarded = 0;
    set.OnEntityLine = [&](tImagePropList*, const std::string&, const std::string&) { ++forwarded; };
    int loaded = 0;
    set.OnLevelLoaded = [&](int index) {
        if (index != loaded) {
            std::abort();
        }
        ++loaded;
    };
    try {
        set.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
        if (loaded != set.LevelCount()) {
            std::abort();
        }
    } catch (const EConvertError&) {
        // A number that does not convert; the levels read so far stay as read.
    } catch (const ELevelTooFull&) {
        // More entity lines than a level holds.
    }
    std::size_t lines = 0;
    for (int i = 0; i < set.LevelCount(); ++i) {
        const tImagePropList* level = set.GetLevel(i);
        lines += level->EntityLines.size();
        if (level->EntityLines.size() > MaxLevelEntityLines) {
            std::abort();
        }
        // Start positions are held where the balloon can reach them and drawing cannot overflow.
        if (!(level->StartX >= LevelMinX && level->StartX <= LevelMaxX && level->StartY >= LevelMinY &&
              level->StartY <= LevelMaxY)) {
            std::abort();
        }
    }
    if (lines != forwarded) {
        std::abort();
    }
    // Compose the first levels with stand-in pictures, so odd matrices and tints reach the drawing.
    tBitmap32 target(32, 24);
    for (int i = 0; i < 3; ++i) {
        tImagePropList* level = set.GetLevel(i);
        level->BackgroundBitmap = std::make_unique<tBitmap32>(16, 16);
        level->BackgroundBitmap->Clear(0xFF336699);
        std::size_t n = 0;
        for (auto& prop : level->Props) {
            prop->Bitmap = std::make_unique<tBitmap32>(n % 2 ? 7 : 0, 5);
            prop->Bitmap->Clear(0xC0FFEE00u + static_cast<tColor32>(n));
            if (++n == 8) {
                break;
            }
        }
        level->Props.resize(n);
        level->Compose(target);
        level->ReleaseImages();
    }
    return 0;
}
