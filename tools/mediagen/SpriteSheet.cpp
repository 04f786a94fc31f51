#include "SpriteSheet.h"

#include "Dukres.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

constexpr int Gap = 2; // keeps neighbours apart, so no sprite shows a sliver of the next

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

SpriteSheet::SpriteSheet(std::string imageName, std::string path, std::string dukresPath, std::string group)
    : ImageName_(std::move(imageName)), Path_(std::move(path)), Dukres_(std::move(dukresPath)),
      Group_(std::move(group)) {}

void SpriteSheet::Sprite(const std::string& name, Frame frame, bool keepSize,
                         const std::string& combineMode) {
    if (!keepSize) {
        int x, y, w, h;
        frame.Pic.InkBounds(x, y, w, h);
        if (w == 0) {
            x = y = 0;
            w = h = 1;
        }
        if (x != 0 || y != 0 || w != frame.Pic.Width() || h != frame.Pic.Height()) {
            frame.Pic = frame.Pic.Crop(x, y, w, h);
            frame.HandleX -= x;
            frame.HandleY -= y;
        }
    }
    Items_.push_back({name, std::move(frame), combineMode});
}

void SpriteSheet::Animation(const std::string& name, const std::string& kind, std::vector<Frame> frames) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        names.push_back(name + "_Frame_" + std::to_string(k));
        Sprite(names.back(), std::move(frames[k]));
    }
    AnimationOf(name, kind, names);
}

void SpriteSheet::AnimationOf(const std::string& name, const std::string& kind,
                              const std::vector<std::string>& frameNames) {
    Animations_ += dukres::Animation(name, kind, frameNames, Group_);
}

void SpriteSheet::Emit(SubjectContext& ctx) {
    // Identical frames (a cycle that ends on a copy of its first frame) share one place.
    std::vector<std::vector<std::uint32_t>> pixels;
    for (std::size_t i = 0; i < Items_.size(); ++i) {
        pixels.push_back(Items_[i].F.Pic.Argb());
        for (std::size_t j = 0; j < i; ++j)
            if (Items_[j].SameAs < 0 && Items_[j].F.Pic.Width() == Items_[i].F.Pic.Width() &&
                Items_[j].F.Pic.Height() == Items_[i].F.Pic.Height() && pixels[j] == pixels[i]) {
                Items_[i].SameAs = int(j);
                break;
            }
    }
    std::vector<std::size_t> order;
    int widest = 0;
    for (std::size_t i = 0; i < Items_.size(); ++i)
        if (Items_[i].SameAs < 0) {
            order.push_back(i);
            widest = std::max(widest, Items_[i].F.Pic.Width());
        }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (Items_[a].F.Pic.Height() != Items_[b].F.Pic.Height())
            return Items_[a].F.Pic.Height() > Items_[b].F.Pic.Height();
        return Items_[a].Name < Items_[b].Name;
    });
    int sheetWidth = std::max(1024, widest + 2 * Gap);
    int x = Gap, y = Gap, shelf = 0;
    for (std::size_t i : order) {
        Item& it = Items_[i];
        if (x + it.F.Pic.Width() + Gap > sheetWidth) {
            x = Gap;
            y += shelf + Gap;
            shelf = 0;
        }
        it.X = x;
        it.Y = y;
        x += it.F.Pic.Width() + Gap;
        shelf = std::max(shelf, it.F.Pic.Height());
    }
    int sheetHeight = y + shelf + Gap;
    Picture sheet(sheetWidth, sheetHeight);
    for (std::size_t i : order)
        sheet.Blit(Items_[i].F.Pic, Items_[i].X, Items_[i].Y);
    ctx.Out.AddFile(Path_, EncodePng(sheet));

    std::string text = dukres::Bitmap(ImageName_, FileNameOf(Path_), Group_);
    for (Item& it : Items_) {
        const Item& placed = it.SameAs >= 0 ? Items_[std::size_t(it.SameAs)] : it;
        text += dukres::Sprite(it.Name, ImageName_, placed.X, placed.Y, it.F.Pic.Width(), it.F.Pic.Height(),
                               it.F.HandleX, it.F.HandleY, Group_, it.CombineMode);
        ctx.Out.AddContact(Group_, it.Name, it.F.Pic, it.F.HandleX, it.F.HandleY);
    }
    ctx.Out.AddDefinitions(Dukres_, text + Animations_);
}
