/** @file Sprites, animations, their resources, and the playback rules of animation references. */
#include "graphics/PallixSprites32.h"

#include "graphics/PallixDib32.h"
#include "graphics/PallixImages32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int RoundEven(double value) {
    if (!(value > -2147483648.0 && value < 2147483647.0)) // also NaN
        return value > 0 ? 2147483647 : (value < 0 ? -2147483647 - 1 : 0);
    return static_cast<int>(std::nearbyint(value)); // the default rounding: to nearest, ties to even
}

std::uint32_t OpacityToMasterAlpha(double factor) {
    double v = factor * 255.0;
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<std::uint32_t>(RoundEven(v));
}

// Sprites ---------------------------------------------------------------------------------------

namespace {

/// A drawing position minus a handle, held far outside any target instead of overflowing: a sprite
/// at +-2^31 is simply not seen.
int Offset(int position, int handle) {
    constexpr std::int64_t Far = 1 << 28;
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{position} - handle, -Far, Far));
}

} // namespace

void tSimpleSprite::PrepareImage(float alpha) const {
    Image->MasterAlpha = OpacityToMasterAlpha(static_cast<double>(Alpha) * alpha);
    Image->DrawMode = DrawMode;
    Image->CombineMode = CombineMode;
}

void tSimpleSprite::Draw(int x, int y, float alpha) {
    if (!Image || !CurrentCanvas)
        return;
    PrepareImage(alpha);
    CurrentCanvas->DrawRect(Left, Top, Width, Height, Offset(x, HandleX), Offset(y, HandleY), *Image);
}

void tSimpleSprite::DrawTo(tBitmap32& target, int x, int y, float alpha) {
    if (!Image)
        return;
    PrepareImage(alpha);
    target.Draw(Offset(x, HandleX), Offset(y, HandleY), tRect{Left, Top, Left + Width, Top + Height}, *Image);
}

tRect tSimpleSprite::GetBounds(int x, int y) const {
    const int left = Offset(x, HandleX), top = Offset(y, HandleY);
    return {left, top, left + Width, top + Height};
}

tSimpleSprite* tSpriteAnimation::GetFrame(std::int64_t index) const {
    if (Frames.empty())
        return nullptr;
    std::int64_t count = static_cast<std::int64_t>(Frames.size());
    std::int64_t i = index % count;
    if (i < 0)
        i += count;
    return Frames[static_cast<std::size_t>(i)];
}

// Resources -------------------------------------------------------------------------------------

void tSpriteResource::Publish(tPublisher<tSpriteResource>& p) {
    p.Integer("HandleX", &tSpriteResource::HandleX);
    p.Integer("HandleY", &tSpriteResource::HandleY);
    p.String("MixTable", &tSpriteResource::MixTable);
    p.Enumeration("DrawMode", &tSpriteResource::DrawMode, DrawModeNames);
    p.Enumeration("CombineMode", &tSpriteResource::CombineMode, CombineModeNames);
}

void tSimpleSpriteResource::Publish(tPublisher<tSimpleSpriteResource>& p) {
    p.Integer("Left", &tSimpleSpriteResource::Left);
    p.Integer("Top", &tSimpleSpriteResource::Top);
    p.Integer("Width", &tSimpleSpriteResource::Width);
    p.Integer("Height", &tSimpleSpriteResource::Height);
    p.String("ImageName", &tSimpleSpriteResource::ImageName);
}

tSimpleSpriteResource::~tSimpleSpriteResource() {
    Unload();
}

void tSimpleSpriteResource::Load() {
    if (Loaded)
        return;
    Loaded = true;
    Sprite = std::make_unique<tSimpleSprite>();
    Sprite->Left = Left;
    Sprite->Top = Top;
    Sprite->Width = Width;
    Sprite->Height = Height;
    Sprite->HandleX = HandleX;
    Sprite->HandleY = HandleY;
    Sprite->DrawMode = DrawMode;
    Sprite->CombineMode = CombineMode;
    Sprite->Alpha = 1.0f;
    Sprite->Image = FindBitmap(ImageName);
}

void tSimpleSpriteResource::Unload() {
    Sprite.reset();
    Loaded = false;
}

void tSpriteAnimationResource::Publish(tPublisher<tSpriteAnimationResource>& p) {
    p.Object("FrameNames", &tSpriteAnimationResource::FrameNames);
    p.Enumeration("AnimationKind", &tSpriteAnimationResource::AnimationKind, AnimationKindNames);
}

tSpriteAnimationResource::~tSpriteAnimationResource() {
    Unload();
}

void tSpriteAnimationResource::Load() {
    if (Loaded)
        return;
    Loaded = true;
    Animation = std::make_unique<tSpriteAnimation>();
    Animation->Frames.assign(FrameNames.Strings.size(), nullptr);
    for (std::size_t i = 0; i < FrameNames.Strings.size(); ++i)
        Animation->Frames[i] = FindSprite(FrameNames.Strings[i]);
    if (AnimationKind == saDefault)
        AnimationKind = saCycle;
    Animation->Kind = AnimationKind;
}

void tSpriteAnimationResource::Unload() {
    Animation.reset();
    Loaded = false;
}

tSimpleSprite* FindSprite(const std::string& name) {
    auto& resource = FindTypedResource<tSpriteResource>(name, "Couldn't find sprite resource ");
    resource.Load();
    return resource.Sprite.get();
}

tSpriteAnimation* FindAnimation(const std::string& name) {
    auto& resource =
        FindTypedResource<tSpriteAnimationResource>(name, "Couldn't find sprite animation resource ");
    resource.Load();
    return resource.Animation.get();
}

// Animation references --------------------------------------------------------------------------

namespace {
// Beyond this the playback rules' stepwise wrapping would take too long or stop making progress in
// single precision; such positions are reduced in one step first.
constexpr double StepwiseLimit = 65536.0;
} // namespace

void tSpriteAnimationResourceReferance::Publish(tPublisher<tSpriteAnimationResourceReferance>& p) {
    using R = tSpriteAnimationResourceReferance;
    p.Float("Speed", &R::Speed);
    p.Float("Animationposition", &R::Animationposition, &R::SetAnimationposition);
    p.Boolean("AnimatingForward", &R::AnimatingForward, &R::SetAnimatingForward);
    p.Enumeration("AnimationKind", &R::AnimationKind, &R::SetAnimationKind, AnimationKindNames);
}

tSpriteAnimationKind tSpriteAnimationResourceReferance::AnimationKind() const {
    if (FKindOverride != saDefault)
        return FKindOverride;
    return FAnimation ? FAnimation->Kind : saDefault;
}

void tSpriteAnimationResourceReferance::SetAnimationKind(tSpriteAnimationKind value) {
    FKindOverride = value;
    switch (AnimationKind()) {
    case saCycle:
    case saForward:
        FForward = true;
        break;
    case saBackWard:
        FForward = false;
        break;
    default:
        break;
    }
}

void tSpriteAnimationResourceReferance::SetAnimationposition(float value) {
    FPosition = value;
    if (!FAnimation || FAnimation->FrameCount() == 0)
        return;
    const int count = FAnimation->FrameCount();
    const int last = count - 1;
    // Positions are single precision; each step is worked out wider and stored back as single.
    double p = FPosition;
    switch (AnimationKind()) {
    case saCycle:
        if (!std::isfinite(p))
            p = 0; // no whole number of turns brings an infinity back
        else if (std::fabs(p) > StepwiseLimit)
            p = static_cast<float>(std::fmod(p, static_cast<double>(count)));
        while (std::trunc(p) > last)
            p = static_cast<float>(p - count);
        break;
    case saForward:
        if (!(p < last))
            p = last;
        break;
    case saBackWard:
        if (!(p > 0))
            p = 0;
        break;
    case saPingPong:
        if (last == 0) {
            p = 0;
            break;
        }
        if (!std::isfinite(p))
            p = 0;
        else if (std::fabs(p) > StepwiseLimit)
            p = static_cast<float>(std::fmod(p, 2.0 * last));
        while (p < 0 || p > last) {
            if (p < 0) {
                FForward = true;
                p = static_cast<float>(-p);
            }
            if (p > last) {
                FForward = false;
                p = static_cast<float>(last - (p - last));
            }
        }
        break;
    default:
        break;
    }
    if (!(p >= 0 && p <= last)) // also NaN and the infinities
        p = 0;
    FPosition = static_cast<float>(p);
}

void tSpriteAnimationResourceReferance::Advance(float amount) {
    const float d = amount * Speed;
    tSpriteAnimation* animation = GetAnimation();
    if (!animation || animation->FrameCount() == 0)
        return;
    const double p = FPosition;
    const int last = animation->FrameCount() - 1;
    switch (AnimationKind()) {
    case saCycle:
        SetAnimationposition(static_cast<float>(p + d));
        break;
    case saForward:
        if (p < last)
            SetAnimationposition(static_cast<float>(p + d));
        break;
    case saBackWard:
        if (p > 0)
            SetAnimationposition(static_cast<float>(p - d));
        break;
    case saPingPong:
        SetAnimationposition(static_cast<float>(FForward ? p + d : p - d));
        break;
    default:
        break;
    }
}

tSimpleSprite* tSpriteAnimationResourceReferance::GetCurrentFrame() {
    tSpriteAnimation* animation = GetAnimation();
    if (!animation)
        return nullptr;
    double t = std::trunc(static_cast<double>(FPosition));
    if (!(t > -9.0e18 && t < 9.0e18))
        t = 0;
    return animation->GetFrame(static_cast<std::int64_t>(t));
}

tSpriteAnimation* tSpriteAnimationResourceReferance::GetAnimation() {
    if (ResolveState == rsNameChanged)
        Resolve();
    return FAnimation;
}

bool tSpriteAnimationResourceReferance::IsFinished() {
    tSpriteAnimation* animation = GetAnimation();
    if (!animation)
        return false;
    switch (AnimationKind()) {
    case saForward:
        return FPosition == static_cast<float>(animation->FrameCount() - 1);
    case saBackWard:
        return FPosition == 0.0f;
    default:
        return false;
    }
}

void tSpriteAnimationResourceReferance::Resolve() {
    FAnimation = nullptr;
    if (!FName.empty()) {
        try {
            FAnimation = FindAnimation(FName);
        } catch (...) {
            FAnimation = nullptr;
            ResolveState = rsFailed;
            throw;
        }
    }
    ResolveState = rsResolved;
    if (!FAnimation) {
        FPosition = 0;
        FForward = true;
        return;
    }
    switch (AnimationKind()) {
    case saCycle:
    case saForward:
        FForward = true;
        break;
    case saBackWard:
        FForward = false;
        break;
    default:
        break;
    }
    SetAnimationposition(FPosition);
}

void tSpriteAnimationResourceReferance::Assign(const TPersistent& source) {
    if (const auto* other = dynamic_cast<const tSpriteAnimationResourceReferance*>(&source)) {
        SetName(other->Name());
        FPosition = other->FPosition;
        FForward = other->FForward;
        FKindOverride = other->FKindOverride;
        return;
    }
    tResourceReferance::Assign(source);
}

void InitPallixSprites32() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterResourceClass<tSimpleSpriteResource>();
    RegisterResourceClass<tSpriteAnimationResource>();
}
