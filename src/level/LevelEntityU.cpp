#include "level/LevelEntityU.h"

#include "level/LevelU.h"
#include "physics/VerletU.h"

bool EntityRectsIntersect(const tEntityRect&, const tEntityRect&) {
    return false;
}
tLevelEntity::~tLevelEntity() {}
tEntityRect tLevelEntity::GetBounds() {
    return {X + HitRect.Left, Y + HitRect.Top, X + HitRect.Right, Y + HitRect.Bottom};
}
void tLevelEntity::CarryPlayer(tplayer*) {}
void tLevelEntity::HitPlayer() {}
bool tLevelEntity::IsJumping() {
    return false;
}
void tLevelEntity::LeaderJumped(int, float, float) {}
void tLevelEntity::LeaderLanded() {}
void tLevelEntity::AttachTo(tLevelEntity*) {}
void tLevelEntity::Detach() {}
void tLevelEntity::LoadParams(const std::string&) {}
void tLevelEntity::Move() {}
void tLevelEntity::Draw() {}
void tLevelEntity::SetPosition(float NewX, float NewY) {
    X = NewX;
    Y = NewY;
}
tplayer* tLevelEntity::GetPlayer() const {
    return CurrentLevel() ? CurrentLevel()->Player : nullptr;
}
float tLevelEntity::Distance(const tLevelEntity*, float, float) const {
    return 0;
}
bool tLevelEntity::TouchesPlayer() {
    return false;
}
tSpriteEntity::tSpriteEntity() {
    Animation->Speed = 0.15f;
}
void tSpriteEntity::Draw() {}
void tSpriteEntity::Move() {}
void tSpriteEntity::Publish(tPublisher<tSpriteEntity>& p) {
    p.Object("Animation", &tSpriteEntity::Animation);
}
void tVisualEntity::Move() {}
tDust::tDust() {
    Depth = 200;
}
tVisualScore::tVisualScore(std::int32_t V, float AX, float AY) : Value(V) {
    X = AX;
    Y = AY;
}
void tVisualScore::Move() {}
void tVisualScore::Draw() {}
tWater::tWater() {
    Depth = 200;
}
void tWater::LoadParams(const std::string&) {}
void tWater::Move() {}
void tWater::Draw() {}
tFloorWalker::tFloorWalker() {
    Depth = 109;
}
void tFloorWalker::Move() {}
void tFloorWalker::Draw() {}
void tFloorWalker::StartTurn() {
    SetMode(fmTurn);
}
void tFloorWalker::SetMode(std::uint8_t NewMode) {
    Mode = NewMode;
}
bool tFloorWalker::GroundUnder(float, float) const {
    return false;
}
void tFloorWalker::Fall() {}
tSpriteAnimationResourceReferance* tFloorWalker::CurrentAnimation() const {
    return nullptr;
}
void tFloorWalker::Publish(tPublisher<tFloorWalker>& p) {
    p.Integer("FacingSide", &tFloorWalker::FacingSide);
}
tVerletLevelEntity::~tVerletLevelEntity() {}
void tVerletLevelEntity::Move() {}
void tVerletLevelEntity::Draw() {}
void tVerletLevelEntity::SetPosition(float NewX, float NewY) {
    tLevelEntity::SetPosition(NewX, NewY);
}
void tVerletLevelEntity::Kick(float, float, float) {}
tVerletEntity* tVerletLevelEntity::AddBody(std::unique_ptr<tVerletEntity> NewBody) {
    Body = NewBody.get();
    return CurrentLevel()->Bodies->Add(std::move(NewBody));
}
int tVerletLevelEntity::RotationFrameIndex(float, int) {
    return 0;
}
void tVerletLevelEntity::Publish(tPublisher<tVerletLevelEntity>& p) {
    p.Object("RotationFrames", &tVerletLevelEntity::RotationFrames);
}
