#include "level/LevelEntityU.h"

#include "core/RandomU.h"
#include "core/Text.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "level/LevelU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "physics/VerletU.h"
#include "shell/GlobalsU.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace {

std::int32_t StrToIntDef(std::string_view Text, std::int32_t Default) {
    try {
        return LevelListStrToInt(Text);
    } catch (const EConvertError&) {
        return Default;
    }
}

bool LevelIsSolid(float AtX, float AtY) {
    tLevel* level = CurrentLevel();
    return level == nullptr || level->IsSolid(AtX, AtY);
}

} // namespace

bool EntityRectsIntersect(const tEntityRect& a, const tEntityRect& b) {
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// tLevelEntity --------------------------------------------------------------------------------------

std::uint64_t tLevelEntity::NextSerial() {
    static std::uint64_t next = 0;
    return next++;
}

tLevelEntity::~tLevelEntity() {
    tLevelEntity::Detach();
}

tEntityRect tLevelEntity::GetBounds() {
    return {X + HitRect.Left, Y + HitRect.Top, X + HitRect.Right, Y + HitRect.Bottom};
}

void tLevelEntity::CarryPlayer(tplayer* /*Player*/) {}

void tLevelEntity::HitPlayer() {}

bool tLevelEntity::IsJumping() {
    return false;
}

void tLevelEntity::LeaderJumped(int /*Facing*/, float /*LeaderX*/, float /*LeaderY*/) {}

void tLevelEntity::LeaderLanded() {}

void tLevelEntity::AttachTo(tLevelEntity* NewLeader) {
    Leader = NewLeader;
    if (NewLeader != nullptr) {
        Follower = NewLeader->Follower;
        NewLeader->Follower = this;
        if (Follower != nullptr) {
            Follower->Leader = this;
        }
    }
}

void tLevelEntity::Detach() {
    if (Leader != nullptr) {
        Leader->Follower = Follower;
    }
    if (Follower != nullptr) {
        Follower->Leader = Leader;
    }
    Leader = nullptr;
    Follower = nullptr;
}

void tLevelEntity::LoadParams(const std::string& Params) {
    auto [x, y] = SplitAt(Params, ',');
    X = HoldLevelX(LevelListStrToFloat(x));
    Y = HoldLevelY(LevelListStrToFloat(y));
}

void tLevelEntity::Move() {}

void tLevelEntity::Draw() {}

void tLevelEntity::SetPosition(float NewX, float NewY) {
    X = NewX;
    Y = NewY;
}

tplayer* tLevelEntity::GetPlayer() const {
    tLevel* level = CurrentLevel();
    return level != nullptr ? level->Player : nullptr;
}

float tLevelEntity::Distance(const tLevelEntity* Other, float dx, float dy) const {
    float ex = Other->X + dx - X;
    float ey = Other->Y + dy - Y;
    float q = ex * ex + ey * ey;
    if (q == 0) {
        return 0;
    }
    return static_cast<float>(std::sqrt(static_cast<double>(q)));
}

bool tLevelEntity::TouchesPlayer() {
    tplayer* player = GetPlayer();
    if (player == nullptr) {
        return false;
    }
    return EntityRectsIntersect(GetBounds(), player->GetBounds());
}

// tSpriteEntity -------------------------------------------------------------------------------------

tSpriteEntity::tSpriteEntity() {
    Animation->Speed = 0.15f;
}

void tSpriteEntity::Draw() {
    if (tSimpleSprite* frame = Animation->GetCurrentFrame()) {
        frame->DrawAt(X, Y, Opacity);
    }
}

void tSpriteEntity::Move() {
    Animation->Advance(1);
}

void tSpriteEntity::Publish(tPublisher<tSpriteEntity>& p) {
    p.Object("Animation", &tSpriteEntity::Animation);
}

void tVisualEntity::Move() {
    Animation->Advance(1);
    if (Animation->IsFinished()) {
        Dead = true;
    }
}

tDust::tDust() {
    Animation->SetName("dust-no-alpha");
    Animation->Speed = 0.15f;
    Depth = 200;
}

// tVisualScore --------------------------------------------------------------------------------------

tVisualScore::tVisualScore(std::int32_t Value, float X, float Y) : Value(Value) {
    this->X = X;
    this->Y = Y;
}

void tVisualScore::Move() {
    Y -= 0.4f;
    Alpha -= 0.006f;
    if (Alpha < 0) {
        Alpha = 0;
        Dead = true;
    }
}

void tVisualScore::Draw() {
    if (FruitFont != nullptr) {
        FruitFont->DrawAligned(RoundEven(X), RoundEven(Y), std::to_string(Value), Alpha, taCentre);
    }
}

// tWater --------------------------------------------------------------------------------------------

tWater::tWater() {
    Image = FindBitmap("Water_Image");
    Image->DrawMode = dmBlend;
    WaterColour = Image->PixelS(0, Image->Height() - 1);
    Depth = 200;
}

void tWater::LoadParams(const std::string& Params) {
    auto [position, size] = SplitAt(Params, ':');
    tLevelEntity::LoadParams(std::string(position));
    auto [width, height] = SplitAt(size, ',');
    Width = StrToIntDef(width, 100);
    Height = StrToIntDef(height, 50);
}

void tWater::Move() {
    FrameTicks += 1;
}

void tWater::Draw() {
    if (CurrentCanvas == nullptr) {
        return;
    }
    int left = RoundEven(X) - Width / 2;
    int top = RoundEven(Y) - Height / 2;
    int right = left + Width;
    int bottom = top + Height;
    CurrentCanvas->FillRect({left, top + 11, right, bottom}, WaterColour);
    // A strip narrower than one frame has no waves to show.
    int n = Image->Width() / 64;
    if (n <= 0) {
        return;
    }
    int k = (FrameTicks / 15) % (2 * n);
    if (k >= n) {
        k = 2 * n - k - 1;
    }
    int x = left;
    for (int i = 0; i < Width / 64; ++i, x += 64) {
        CurrentCanvas->DrawRect(64 * k, 0, 64, 22, x, top - 11, *Image);
    }
    if (Width % 64 > 0) {
        CurrentCanvas->DrawRect(64 * k, 0, Width % 64, 22, x, top - 11, *Image);
    }
}

// tFloorWalker --------------------------------------------------------------------------------------

tFloorWalker::tFloorWalker() {
    FacingSide = -1;
    ProbeHalfWidth = 1;
    Depth = 109;
}

void tFloorWalker::Publish(tPublisher<tFloorWalker>& p) {
    p.Integer("FacingSide", &tFloorWalker::FacingSide);
    p.Object("WalkLeftAnimation", &tFloorWalker::WalkLeftAnimation);
    p.Object("WalkRightAnimation", &tFloorWalker::WalkRightAnimation);
    p.Object("TurnRightAnimation", &tFloorWalker::TurnRightAnimation);
    p.Object("TurnLeftAnimation", &tFloorWalker::TurnLeftAnimation);
    p.Object("CustomAnimation", &tFloorWalker::CustomAnimation);
}

void tFloorWalker::StartTurn() {
    SetMode(fmTurn);
}

void tFloorWalker::SetMode(std::uint8_t NewMode) {
    if (NewMode != Mode) {
        TurnLeftAnimation->SetAnimationposition(0);
        TurnRightAnimation->SetAnimationposition(0);
        WalkLeftAnimation->SetAnimationposition(0);
        WalkRightAnimation->SetAnimationposition(0);
    }
    Mode = NewMode;
}

bool tFloorWalker::GroundUnder(float AtX, float AtY) const {
    for (int i = -ProbeHalfWidth; i <= ProbeHalfWidth; ++i) {
        if (LevelIsSolid(AtX + 4.0f * static_cast<float>(i), AtY)) {
            return true;
        }
    }
    return false;
}

void tFloorWalker::Fall() {
    const float g = Tuning.Gravity;
    if (!GroundUnder(X, Y)) {
        if (OnFloor && LevelIsSolid(X, Y + 4)) {
            Y += 1; // walking down a slope
        } else {
            OnFloor = false;
            VY += g;
            if (VY > 0 && GroundUnder(X, Y + VY)) {
                Y += VY;
                VY = 0;
                OnFloor = true;
            }
        }
    } else if (!OnFloor) {
        VY += g;
        if (VY > 0 && ComeOutOfGround()) {
            VY = 0;
            OnFloor = true;
        }
    } else {
        if (LevelIsSolid(X, Y - 1)) {
            Y -= 1;
        }
        if (!LevelIsSolid(X, Y) && LevelIsSolid(X, Y + 1)) {
            Y += 1;
        }
    }
    Y += VY;
}

bool tFloorWalker::ComeOutOfGround() {
    const tFeetOut out = FreeFallingFeet(X, Y, static_cast<float>(FacingSide), 32, 768,
                                         [this](float AtX, float AtY) { return GroundUnder(AtX, AtY); });
    return out == tFeetOut::OnTop || (out == tFeetOut::Sideways && GroundUnder(X, Y + VY));
}

void tFloorWalker::Move() {
    // Each step looks at the mode the step before left: a finished turn walks on in the same tick.
    if (Mode == fmCustom) {
        CustomAnimation->Advance(1);
    }
    if (Mode == fmTurn) {
        if (FacingSide == -1) {
            TurnRightAnimation->Advance(1);
            if (TurnRightAnimation->IsFinished()) {
                SetMode(fmWalk);
                FacingSide = 1;
            }
        } else if (FacingSide == 1) {
            TurnLeftAnimation->Advance(1);
            if (TurnLeftAnimation->IsFinished()) {
                SetMode(fmWalk);
                FacingSide = -1;
            }
        }
    }
    if (Mode == fmWalk) {
        if (FacingSide == -1) {
            WalkLeftAnimation->Advance(1);
            X -= Tuning.FricketWalkSpeed;
        } else if (FacingSide == 1) {
            WalkRightAnimation->Advance(1);
            X += Tuning.FricketWalkSpeed;
        }
    }
    Fall();
    if (OnFloor && Mode == fmWalk) {
        const float s = FacingSide == -1 ? -1.0f : 1.0f;
        bool turn = false;
        for (int i = 16; i <= 20; ++i) {
            const float fi = static_cast<float>(i);
            if (!LevelIsSolid(X + fi * s, Y + 13)) {
                turn = true; // a drop ahead
            }
            if (LevelIsSolid(X + 2 * fi * s, Y - (fi + 1))) {
                turn = true; // a wall ahead
            }
        }
        if (turn) {
            StartTurn();
        }
    }
}

tSpriteAnimationResourceReferance* tFloorWalker::CurrentAnimation() const {
    if (FacingSide != -1 && FacingSide != 1) {
        return nullptr;
    }
    switch (Mode) {
    case fmWalk:
        return FacingSide == -1 ? WalkLeftAnimation.get() : WalkRightAnimation.get();
    case fmTurn:
        return FacingSide == -1 ? TurnRightAnimation.get() : TurnLeftAnimation.get();
    case fmCustom:
        return CustomAnimation.get();
    default:
        return nullptr;
    }
}

void tFloorWalker::Draw() {
    if (tSpriteAnimationResourceReferance* animation = CurrentAnimation()) {
        if (tSimpleSprite* frame = animation->GetCurrentFrame()) {
            frame->DrawAt(X, Y, 1.0f);
        }
    }
}

// Feet inside the ground ----------------------------------------------------------------------------

tFeetOut FreeFallingFeet(float& X, float& Y, float Motion, float MinX, float MaxX,
                         const std::function<bool(float, float)>& FeetIn) {
    tLevel* level = CurrentLevel();
    if (level == nullptr) {
        return tFeetOut::Stuck;
    }
    auto onTop = [&](int Highest) {
        for (int k = 1; k <= Highest; ++k) {
            if (!FeetIn(X, Y - static_cast<float>(k))) {
                Y -= static_cast<float>(k - 1);
                return true;
            }
        }
        return false;
    };
    if (onTop(FeetLiftLimit)) {
        return tFeetOut::OnTop;
    }
    const float back = Motion > 0 ? -1.0f : 1.0f;
    const int reach = std::max(level->AttributeMap->Width(), level->AttributeMap->Height());
    for (int d = 1; d <= reach; ++d) {
        const float fd = static_cast<float>(d);
        for (const float side : {back, -back}) {
            const float x = X + side * fd;
            if (x >= MinX && x <= MaxX && !FeetIn(x, Y)) {
                X = x;
                return tFeetOut::Sideways;
            }
        }
        if (!FeetIn(X, Y + fd)) {
            return tFeetOut::Below;
        }
    }
    // Solid from side to side and down to the bottom: only up is out.
    return onTop(static_cast<int>(std::ceil(Y))) ? tFeetOut::OnTop : tFeetOut::Stuck;
}

// tVerletLevelEntity --------------------------------------------------------------------------------

tVerletLevelEntity::~tVerletLevelEntity() {
    if (Body != nullptr) {
        tVerletList* list = FBodyList;
        if (list == nullptr && CurrentLevel() != nullptr) {
            list = CurrentLevel()->Bodies.get();
        }
        if (list != nullptr) {
            list->Remove(Body);
        }
        Body = nullptr;
    }
}

void tVerletLevelEntity::Publish(tPublisher<tVerletLevelEntity>& p) {
    p.Object("RotationFrames", &tVerletLevelEntity::RotationFrames);
}

tVerletEntity* tVerletLevelEntity::AddBody(std::unique_ptr<tVerletEntity> NewBody) {
    tLevel* level = CurrentLevel();
    if (level == nullptr || NewBody == nullptr) {
        return nullptr;
    }
    FBodyList = level->Bodies.get();
    Body = FBodyList->Add(std::move(NewBody));
    return Body;
}

void tVerletLevelEntity::Move() {
    if (Body == nullptr) {
        CreateBody();
    }
    if (Body != nullptr) {
        tVerletVector c = Body->GetCenter();
        X = c.X;
        Y = c.Y;
    }
}

int tVerletLevelEntity::RotationFrameIndex(float Angle, int FrameCount) {
    const float turn = static_cast<float>(static_cast<double>(Angle) / (2 * std::numbers::pi) + 0.5);
    int k = RoundEven(static_cast<double>(FrameCount) * turn);
    if (k > FrameCount) {
        k = 0;
    }
    return FrameCount > 0 ? k % FrameCount : 0;
}

void tVerletLevelEntity::Draw() {
    // The body comes with the first move, never with a picture: play must not depend on how many
    // ticks a frame holds. Until then the entity shows unturned where it was put.
    const tVerletVector c = Body != nullptr ? Body->GetCenter() : tVerletVector{X, Y};
    const float a = Body != nullptr ? Body->GetAngle() : 0.0f;
    tSpriteAnimation* frames = RotationFrames->GetAnimation();
    if (frames == nullptr || frames->FrameCount() == 0) {
        return;
    }
    if (tSimpleSprite* frame = frames->GetFrame(RotationFrameIndex(a, frames->FrameCount()))) {
        frame->DrawAt(c.X, c.Y, 1.0f);
    }
}

void tVerletLevelEntity::SetPosition(float NewX, float NewY) {
    tLevelEntity::SetPosition(NewX, NewY);
    if (Body != nullptr) {
        Body->MoveTo(NewX, NewY);
    }
}

void tVerletLevelEntity::Kick(float dx, float dy, float Spread) {
    if (Body == nullptr) {
        CreateBody();
    }
    if (Body == nullptr) {
        return;
    }
    for (tVerletPoint& p : Body->Points) {
        double r1 = RandomFloat();
        p.X = static_cast<float>(p.X + (dx + (r1 - 0.5) * Spread));
        double r2 = RandomFloat();
        p.Y = static_cast<float>(p.Y + (dy + (r2 - 0.5) * Spread));
    }
}
