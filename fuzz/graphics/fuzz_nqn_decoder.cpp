// Any bytes through the NQN decoder: a picture that encodes back to itself, or a refusal.
#include "graphics/nqn/NqnEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqn::Info info;
    std::vector<std::uint32_t> pixels;
    if (!nqn::Decode(data, size, info, pixels)) {
        if (!pixels.empty())
            __builtin_trap();
        return 0;
    }
    if (pixels.size() != std::size_t(info.Width) * info.Height)
        __builtin_trap();
    if (pixels.size() <= 4096) {
        auto again = nqn::Encode(pixels, info.Width, info.Height);
        nqn::Info info2;
        std::vector<std::uint32_t> pixels2;
        if (!nqn::Decode(again.data(), again.size(), info2, pixels2) || pixels2 != pixels)
            __builtin_trap();
    }
    return 0;
}
