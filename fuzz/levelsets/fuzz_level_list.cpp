// Feeds arbitrary bytes to the level list reader: it may refuse a number, never crash or hang.
#include "levelsets/ImageConstructorU.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
        // The reader's one refusal; the levels read so far stay as read.
    }
    std::size_t lines = 0;
    for (int i = 0; i < set.LevelCount(); ++i) {
        lines += set.GetLevel(i)->EntityLines.size();
    }
    if (lines != forwarded) {
        std::abort();
    }
    return 0;
}
