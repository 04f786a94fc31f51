/** @file Sprites (a rectangle of a picture with a handle point and drawing modes), frame animations,
 * their resources and look-ups, and the animation reference every moving thing draws through. */
#pragma once

#include "graphics/Bitmap32.h"
#include "resources/PallixResources.h"

#include <memory>
#include <string>
#include <vector>

enum tSpriteAnimationKind { saDefault, saCycle, saForward, saBackWard, saPingPong };

/// Round to the nearest integer, halves to the even neighbour.
int RoundEven(double value);
/// Master alpha for an opacity factor: RoundEven(factor * 255), limited to 0..255.
std::uint32_t OpacityToMasterAlpha(double factor);

class tSprite {
public:
    tSprite() = default;
    virtual ~tSprite() = default;
    tSprite(const tSprite&) = delete;
    tSprite& operator=(const tSprite&) = delete;

    std::int32_t HandleX = 0;
    std::int32_t HandleY = 0;
    tDrawMode DrawMode = dmOpaque;
    tCombineMode CombineMode = cmBlend;
    float Alpha = 1.0f;

    /// Draws into target directly (no canvas offset), the handle at (x, y).
    virtual void DrawTo(tBitmap32& /*target*/, int /*x*/, int /*y*/, float /*alpha*/) {}
    /// Draws through CurrentCanvas, the handle at (x, y).
    virtual void Draw(int /*x*/, int /*y*/, float /*alpha*/) {}
    /// The rectangle covered when drawn at (x, y); right and bottom exclusive.
    virtual tRect GetBounds(int x, int y) const = 0;

    void DrawAt(float x, float y, float alpha) { Draw(RoundEven(x), RoundEven(y), alpha); }
    void DrawAtPoint(const tPoint& point, float alpha) { Draw(point.X, point.Y, alpha); }
    /// Any point with single-precision X and Y.
    template <class P>
    void DrawAtFloatPoint(const P& point, float alpha) {
        DrawAt(point.X, point.Y, alpha);
    }
};

/// A rectangle of an image resource's bitmap.
class tSimpleSprite : public tSprite {
public:
    /// Not owned: the bitmap of an image resource. Without one, drawing does nothing.
    tBitmap32* Image = nullptr;
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;

    void DrawTo(tBitmap32& target, int x, int y, float alpha) override;
    void Draw(int x, int y, float alpha) override;
    tRect GetBounds(int x, int y) const override;

private:
    void PrepareImage(float alpha) const;
};

/// Frames in order (not owned: each belongs to its sprite resource) and a playback kind.
class tSpriteAnimation {
public:
    std::vector<tSimpleSprite*> Frames;
    tSpriteAnimationKind Kind = saDefault;

    int FrameCount() const { return static_cast<int>(Frames.size()); }
    /// Frames[index mod count], the remainder taking index's sign; null without frames. A negative
    /// remainder counts from the end, so every index names a frame.
    tSimpleSprite* GetFrame(std::int64_t index) const;
};

inline constexpr std::initializer_list<const char*> DrawModeNames = {"dmOpaque", "dmBlend", "dmCustom",
                                                                     "dmTransparent"};
inline constexpr std::initializer_list<const char*> CombineModeNames = {"cmBlend", "cmMerge", "cmAdd"};
inline constexpr std::initializer_list<const char*> AnimationKindNames = {"saDefault", "saCycle", "saForward",
                                                                          "saBackWard", "saPingPong"};

class tSpriteResource : public tResource {
    PUBLISHED_CLASS(tSpriteResource, tResource)
public:
    std::int32_t HandleX = 0;
    std::int32_t HandleY = 0;
    /// Stored, not used.
    std::string MixTable;
    tDrawMode DrawMode = dmOpaque;
    tCombineMode CombineMode = cmBlend;
    /// The built sprite (owned).
    std::unique_ptr<tSimpleSprite> Sprite;

    static void Publish(tPublisher<tSpriteResource>& p);
};

class tSimpleSpriteResource : public tSpriteResource {
    PUBLISHED_CLASS(tSimpleSpriteResource, tSpriteResource)
public:
    tSimpleSpriteResource() { DrawMode = dmBlend; }
    ~tSimpleSpriteResource() override;

    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    /// The image resource the sprite cuts its rectangle from.
    std::string ImageName;

    /// Builds the sprite once. If its image cannot be found the sprite stays without image (it draws
    /// nothing) and the look-up's exception is raised.
    void Load() override;
    void Unload() override;

    static void Publish(tPublisher<tSimpleSpriteResource>& p);
};

class tSpriteAnimationResource : public tResource {
    PUBLISHED_CLASS(tSpriteAnimationResource, tResource)
public:
    tSpriteAnimationResource() = default;
    ~tSpriteAnimationResource() override;

    /// The sprite resource names of the frames, in order.
    TStringList FrameNames;
    tSpriteAnimationKind AnimationKind = saCycle;
    /// The built animation (owned; its sprites are not).
    std::unique_ptr<tSpriteAnimation> Animation;

    /// Builds the animation once. A frame that cannot be found ends the building with the look-up's
    /// exception: the frames not built stay null and the kind stays saDefault.
    void Load() override;
    void Unload() override;

    static void Publish(tPublisher<tSpriteAnimationResource>& p);
};

/// The sprite of that name, loaded. EResourceNotFound "Couldn't find sprite resource " + name.
tSimpleSprite* FindSprite(const std::string& name);
/// The animation of that name, loaded. EResourceNotFound "Couldn't find sprite animation resource " + name.
tSpriteAnimation* FindAnimation(const std::string& name);

/// An animation by name with its own playback position, speed and direction.
class tSpriteAnimationResourceReferance : public tResourceReferance {
    PUBLISHED_CLASS(tSpriteAnimationResourceReferance, tResourceReferance)
public:
    /// Set Name, then resolve on first use.
    float Speed = 1.0f;

    float Animationposition() const { return FPosition; }
    /// Stores the position and applies the range rules of the effective kind.
    void SetAnimationposition(float value);
    bool AnimatingForward() const { return FForward; }
    void SetAnimatingForward(bool value) { FForward = value; }
    /// The effective kind: the override unless saDefault, else the animation's, else saDefault.
    tSpriteAnimationKind AnimationKind() const;
    /// Stores the override and sets the direction for cycle, forward and backward kinds.
    void SetAnimationKind(tSpriteAnimationKind value);
    tSpriteAnimationKind KindOverride() const { return FKindOverride; }

    /// Steps the position by amount x Speed by the rules of the effective kind.
    void Advance(float amount);
    /// The sprite of the current frame, or null.
    tSimpleSprite* GetCurrentFrame();
    /// Resolves the name if it changed; null without an animation (also after a failed resolve).
    tSpriteAnimation* GetAnimation();
    /// A forward animation standing on its last frame, a backward one on its first.
    bool IsFinished();

    void Resolve() override;
    void Assign(const TPersistent& source) override;

    static void Publish(tPublisher<tSpriteAnimationResourceReferance>& p);

private:
    float FPosition = 0.0f;
    bool FForward = false;
    tSpriteAnimationKind FKindOverride = saDefault;
    tSpriteAnimation* FAnimation = nullptr;
};

/// Registers tSimpleSpriteResource and tSpriteAnimationResource.
void InitPallixSprites32();
