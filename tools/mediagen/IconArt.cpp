/** @file The desktop icons: Tolvek's head drawn afresh at every size (not scaled from one picture), so
 * the small ones keep a clean outline. */
#include "Icons.h"

#include "Art.h"
#include "Subject.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

/// The head filling a size x size square: it is drawn at four times the size and halved twice, like
/// the game's own pictures, with a soft shadow under it so it stands out on light and dark panels.
Picture IconPicture(const Palette& pal, int size) {
    const int big = size * 4;
    Picture head(big, big);
    {
        Pen pen(head);
        // With the ears, the tuft and the outline the head spans about 2.8 radii across and 2.4
        // from the tuft to the chin; the tuft sits higher than the chin sits low.
        const double r = big / 2.95;
        MonkeyHead(pen, pal, big / 2.0, big / 2.0 + r * 0.12, r, -0.08);
    }
    Picture canvas(big, big);
    canvas.Blit(head.Shadow(big / 40.0, Hex(0x000000, 0.35)), 0, big / 48.0);
    canvas.Blit(head, 0, 0);
    return Downsample(Downsample(canvas));
}

} // namespace

const std::vector<int>& IconSizes() {
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

void WriteIcons(const MediaSources& sources, const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    Palette pal(sources);
    for (int size : IconSizes()) {
        const std::string dims = std::to_string(size) + "x" + std::to_string(size);
        const fs::path dir = fs::path(folder) / "hicolor" / dims / "apps";
        fs::create_directories(dir);
        const std::vector<std::uint8_t> png = EncodePng(IconPicture(pal, size));
        const fs::path file = dir / (name + ".png");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
    }
}
