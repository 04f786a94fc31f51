#include "resources/GameCast.h"

#include "resources/PallixResources.h"
#include "resources/Persistent.h"

#include <cstring>

namespace {

struct tCastMember {
    const char* Name;
    const char* Kind;
};

const tCastMember Cast[] = {
#include "GameCastList.inc"
};

/// The class each kind must be (or derive from) and the look-up's own text for a missing one.
struct tKind {
    const char* Kind;
    const char* Class;
    const char* NotFound;
};

const tKind Kinds[] = {
    {"image", "tBitmap32Resource", "Couldn't find resource "},
    {"sprite", "tSpriteResource", "Couldn't find sprite resource "},
    {"animation", "tSpriteAnimationResource", "Couldn't find sprite animation resource "},
    {"font", "tFontResource", "Couldn't find resource "},
    {"sample", "tSampleResource", "Couldn't find Sample resource "},
};

const tKind* KindOf(const char* kind) {
    for (const tKind& k : Kinds) {
        if (std::strcmp(k.Kind, kind) == 0)
            return &k;
    }
    return nullptr;
}

bool IsA(const tResource& resource, const char* className) {
    for (const tClassInfo* c = &resource.ClassInfo(); c != nullptr; c = c->Parent()) {
        if (c->ClassName() == className)
            return true;
    }
    return false;
}

/// The problem with a resource the cast needs as kind, or empty.
std::string Problem(const std::string& name, const tKind& kind, const std::string& neededBy) {
    tResource* r = FindResource(name);
    if (r == nullptr)
        return kind.NotFound + name + neededBy;
    if (!IsA(*r, kind.Class))
        return "Invalid class typecast: " + name + " is declared as " + r->ClassName() + " (in " +
               r->SourceFile + "), the game needs a " + kind.Class + neededBy;
    return {};
}

const TStringList* StringListProperty(tResource& r, const char* property) {
    const tPropertyInfo* info = r.ClassInfo().FindProperty(property);
    if (info == nullptr || info->Kind != pkObject || !info->GetObject)
        return nullptr;
    return dynamic_cast<const TStringList*>(info->GetObject(r));
}

} // namespace

std::vector<std::string> GameCastProblems() {
    std::vector<std::string> problems;
    const tKind* sprite = KindOf("sprite");
    const tKind* image = KindOf("image");
    for (const tCastMember& member : Cast) {
        const tKind* kind = KindOf(member.Kind);
        if (kind == nullptr)
            continue;
        std::string problem = Problem(member.Name, *kind, "");
        if (!problem.empty()) {
            problems.push_back(problem);
            continue;
        }
        tResource& r = *FindResource(member.Name);
        // An animation needs frames, each a sprite; a sprite needs its picture.
        if (const TStringList* frames = StringListProperty(r, "FrameNames")) {
            if (frames->Count() == 0)
                problems.push_back("Sprite animation resource " + std::string(member.Name) +
                                   " has no frames (in " + r.SourceFile + ")");
            for (int i = 0; i < frames->Count(); ++i) {
                problem = Problem((*frames)[i], *sprite,
                                  " (frame " + std::to_string(i) + " of animation " + member.Name + ")");
                if (!problem.empty())
                    problems.push_back(problem);
            }
        }
        if (const tPropertyInfo* info = r.ClassInfo().FindProperty("ImageName"); info && info->GetString) {
            problem = Problem(info->GetString(r), *image,
                              " (the picture of sprite " + std::string(member.Name) + ")");
            if (!problem.empty())
                problems.push_back(problem);
        }
    }
    return problems;
}

void CheckGameCast() {
    const std::vector<std::string> problems = GameCastProblems();
    if (problems.empty())
        return;
    std::string message;
    for (const std::string& p : problems)
        message += (message.empty() ? "" : "\n") + p;
    throw EGameCastError(message);
}
