#include "level/LevelU.h"

#include "game/PopupU.h"
#include "graphics/Bitmap32.h"
#include "level/LevelEntityU.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"

namespace {
tLevel* GCurrentLevel = nullptr;
} // namespace

tLevelSounds LevelSounds;
tPallixFont* FruitFont = nullptr;

tLevel::tLevel() {}
tLevel::~tLevel() {
    if (GCurrentLevel == this) {
        GCurrentLevel = nullptr;
    }
}
void tLevel::LoadLevel(tImagePropList&, const std::string&) {}
void tLevel::Reset(bool) {}
void tLevel::Update() {}
void tLevel::Draw() {}
bool tLevel::IsSolid(float, float) const {
    return true;
}
bool tLevel::FindVine(float&, int, float) const {
    return false;
}
bool tLevel::IsOver() const {
    return QuitRequested;
}
void tLevel::Succeed() {}
void tLevel::SpawnEntities() {}
void tLevel::FindPlayer() {}
void tLevel::RemoveDead() {}
tLevelEntity* tLevel::Add(std::unique_ptr<tLevelEntity> Entity) {
    Entities.push_back(std::move(Entity));
    return Entities.back().get();
}
tLevelEntity* tLevel::Insert(int, std::unique_ptr<tLevelEntity> Entity) {
    return Add(std::move(Entity));
}
tParticlesystem* tLevel::AddEffect(std::unique_ptr<tParticlesystem> Effect) {
    return Effects->Add(std::move(Effect));
}
void tLevel::MakeCurrent() {
    GCurrentLevel = this;
}
tLevel* CurrentLevel() {
    return GCurrentLevel;
}
void LoadLevelSounds() {}
void PlayLevelSound(tSample*) {}
void RegisterLevelEntityClass(const tClassInfo&, bool) {}
void RegisterLevelEntityClassAs(const std::string&, const tClassInfo&, bool) {}
const tClassInfo* FindLevelEntityClass(const std::string&, bool) {
    return nullptr;
}
std::unique_ptr<tLevelEntity> CreateLevelEntity(const std::string&, bool) {
    return nullptr;
}
void InitLevelU() {}
