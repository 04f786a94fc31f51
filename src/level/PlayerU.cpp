#include "level/PlayerU.h"

#include "level/LevelU.h"

tplayer::tplayer() {
    Depth = 110;
    HitRect = {-20, -64, 20, 0};
    Animation->SetName("TolvekWalkLeft");
    Stars->SetName("Stun");
    Stars->Speed = 0.1f;
}

void tplayer::Publish(tPublisher<tplayer>& p) {
    p.Object("Stars", &tplayer::Stars);
}

bool tplayer::IsActive() const {
    return BossBeaten || !(State == psInBalloon || State == psDead || State >= psLeaving);
}

bool tplayer::IsEnded() const {
    return BossBeaten || (State >= psLeaving && State <= psSad);
}

bool tplayer::IsDeathOver() const {
    return State == psDead && Animation->IsFinished();
}

bool tplayer::IsJumping() {
    return State == psJump;
}

void tplayer::SetState(std::uint8_t NewState) {
    State = NewState;
}

void tplayer::Jump() {}

void tplayer::ResetKick() {
    KickTicks = 0;
}

void tplayer::Move() {}

void tplayer::Draw() {}

std::string tplayer::Side() const {
    return Facing == -1 ? "Left" : "Right";
}

bool tplayer::GroundBelow(float, float) const {
    return false;
}

void tplayer::UpdateMouseSteering() {}
void tplayer::ReadControls() {}
void tplayer::TryJump() {}
bool tplayer::NormalTick(float, float&) {
    return true;
}
void tplayer::MoveWhileDead() {}
void tplayer::CheckHazards() {}
void tplayer::SpawnDust(int) {}
void tplayer::SetAnimationName(const std::string&) {}
void tplayer::UpdateAnimationName(float&) {}

void InitPlayerU() {
    RegisterLevelEntityClass(tplayer::StaticClass(), false);
}
