/** @file Packs sprites and animation frames of one subject into a sheet picture and writes the image,
 * sprite and animation definitions that cut them out again. */
#pragma once

#include "Subject.h"

#include <string>
#include <vector>

/// A picture with its handle point (the point placed on the drawing position).
struct Frame {
    Picture Pic;
    int HandleX = 0, HandleY = 0;
};

class SpriteSheet {
public:
    /// imageName: the sheet's image resource; path: its package member (beside dukresPath).
    SpriteSheet(std::string imageName, std::string path, std::string dukresPath, std::string group);

    /// A sprite; transparent margins are cut off (the handle moves with the picture) unless keepSize.
    void Sprite(const std::string& name, Frame frame, bool keepSize = false,
                const std::string& combineMode = "");
    /// An animation whose frames become the sprites name + "_Frame_" + k.
    void Animation(const std::string& name, const std::string& kind, std::vector<Frame> frames);
    /// An animation over sprites declared elsewhere.
    void AnimationOf(const std::string& name, const std::string& kind,
                     const std::vector<std::string>& frameNames);

    /// Packs, encodes the sheet and adds everything to the output.
    void Emit(SubjectContext& ctx);

private:
    struct Item {
        std::string Name;
        Frame F;
        std::string CombineMode;
        int X = 0, Y = 0;
        int SameAs = -1; ///< index of an earlier item with identical pixels
    };
    std::string ImageName_, Path_, Dukres_, Group_;
    std::vector<Item> Items_;
    std::string Animations_;
};
