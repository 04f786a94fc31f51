#include "levelsets/RuntimeCreatedResourcesU.h"

#include "graphics/AffineTransform.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"

#include <cmath>
#include <string>

namespace {

constexpr int KeyFrames = 16;
constexpr double DegreesPerFrame = 1.40625; // 360 / 256

tBitmap32RuntimeResource* NewSheet(const std::string& name, int width, int height) {
    auto* sheet = new tBitmap32RuntimeResource(); // the registry owns it from here on
    sheet->SetName(name);
    sheet->Bitmap->SetSize(width, height);
    sheet->Bitmap->Clear(0);
    sheet->Bitmap->DrawMode = dmOpaque;
    return sheet;
}

/// Two cell-sized work bitmaps, reused from one cell to the next.
struct tRotationWork {
    tBitmap32 Copy;
    tBitmap32 Rotated;
};

void RotateCellWith(tRotationWork& work, tBitmap32& Sheet, const tRect& Cell, double Angle) {
    const int w = Cell.Width(), h = Cell.Height();
    if (work.Copy.Width() != w || work.Copy.Height() != h) {
        work.Copy.SetSize(w, h);
        work.Rotated.SetSize(w, h);
    }
    const tDrawMode sheetMode = Sheet.DrawMode;
    Sheet.DrawMode = dmOpaque;
    work.Copy.Draw(0, 0, Cell, Sheet);
    Sheet.DrawMode = sheetMode;
    work.Copy.DrawMode = dmOpaque;
    work.Rotated.Clear(0);

    tAffineTransformation t;
    t.SrcRect = {0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
    t.Rotate(w / 2.0, h / 2.0, -Angle);
    Transform(work.Rotated, work.Copy, t, rkDraft);

    work.Rotated.DrawMode = dmOpaque;
    Sheet.Draw(Cell.Left, Cell.Top, work.Rotated);
}

} // namespace

void RotateCell(tBitmap32& Sheet, const tRect& Cell, double Angle) {
    tRotationWork work;
    RotateCellWith(work, Sheet, Cell, Angle);
}

void MakeRotationFrames(const std::string& Name, int W) {
    tBitmap32& source = *FindBitmap(Name + "_Image");
    const std::string newName = "New" + Name;
    tBitmap32& sheet = *NewSheet(newName + "_Image", KeyFrames * W, KeyFrames * W)->Bitmap;

    // Every row of cells starts as the 16 key frames.
    source.DrawMode = dmOpaque;
    for (int i = 0; i < KeyFrames; ++i) {
        sheet.Draw(0, i * W, tRect{0, 0, KeyFrames * W, W}, source);
    }
    // Row j of column i blends key frame i towards the next one by j/16.
    source.DrawMode = dmBlend;
    for (int i = 0; i < KeyFrames; ++i) {
        const int next = (i + 1) % KeyFrames;
        for (int j = 0; j < KeyFrames; ++j) {
            source.MasterAlpha = static_cast<std::uint32_t>(std::nearbyint(j / 16.0 * 255.0));
            sheet.Draw(i * W, j * W, tRect{next * W, 0, next * W + W, W}, source);
        }
    }
    tRotationWork work;
    for (int i = 0; i < KeyFrames; ++i) {
        for (int j = 0; j < KeyFrames; ++j) {
            RotateCellWith(work, sheet, tRect{i * W, j * W, i * W + W, j * W + W},
                           (16 * i + j) * DegreesPerFrame);
        }
    }

    auto* animation = new tSpriteAnimationResource();
    animation->SetName(newName);
    for (int i = 0; i < KeyFrames; ++i) {
        for (int j = 0; j < KeyFrames; ++j) {
            auto* frame = new tSimpleSpriteResource();
            frame->SetName(newName + "_Frame_" + std::to_string(16 * i + j));
            frame->ImageName = newName + "_Image";
            frame->Width = W;
            frame->Height = W;
            frame->HandleX = W / 2;
            frame->HandleY = W / 2;
            frame->Left = i * W;
            frame->Top = j * W;
        }
    }
    for (int k = 0; k < KeyFrames * KeyFrames; ++k) {
        animation->FrameNames.Add(newName + "_Frame_" + std::to_string(k));
    }
}

void MakeScaledAdditive(const std::string& Name, double Scale) {
    tBitmap32& source = *FindBitmap(Name + "_Image");
    tSpriteAnimation* original = FindAnimation(Name);
    const std::string newName = "New" + Name;
    const int width = static_cast<int>(std::nearbyint(Scale * source.Width()));
    const int height = static_cast<int>(std::nearbyint(Scale * source.Height()));
    tBitmap32& big = *NewSheet(newName + "_Image", width, height)->Bitmap;

    const tDrawMode sourceMode = source.DrawMode;
    source.Resampler = rkDraft;
    source.DrawMode = dmOpaque;
    big.StretchDraw(big.BoundsRect(), source);
    source.DrawMode = sourceMode;

    const int n = original->FrameCount();
    auto* animation = new tSpriteAnimationResource();
    animation->SetName(newName);
    animation->AnimationKind = original->Kind;
    // An animation without frames gets an empty copy rather than a division by zero.
    const int w = n > 0 ? width / n : 0;
    for (int k = 0; k < n; ++k) {
        tSimpleSprite* from = original->GetFrame(k);
        auto* frame = new tSimpleSpriteResource();
        frame->SetName(newName + "_Frame_" + std::to_string(k));
        frame->ImageName = newName + "_Image";
        frame->Width = w;
        frame->Height = height;
        frame->HandleX = from ? static_cast<int>(std::nearbyint(Scale * from->HandleX)) : 0;
        frame->HandleY = from ? static_cast<int>(std::nearbyint(Scale * from->HandleY)) : 0;
        frame->CombineMode = cmAdd;
        frame->Left = k * w;
        frame->Top = 0;
        animation->FrameNames.Add(newName + "_Frame_" + std::to_string(k));
    }
}

void MakeRuntimeResources(const std::function<void(int)>& Progress) {
    auto progress = [&Progress](int n) {
        if (Progress) {
            Progress(n);
        }
    };
    MakeRotationFrames("Crate", 56);
    progress(1);
    MakeRotationFrames("PineApple", 48);
    progress(2);
    MakeRotationFrames("Bomb", 48);
    progress(3);
    MakeScaledAdditive("FireBall", 2);
    progress(4);
    MakeRotationFrames("Tomato", 48);
}
