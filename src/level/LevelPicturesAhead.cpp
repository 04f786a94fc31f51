#include "level/LevelPicturesAhead.h"

#include "graphics/PallixImages32.h"
#include "levelsets/ImageConstructorU.h"

#include <chrono>
#include <optional>

tLevelPicturesAhead::tLevelPicturesAhead(tImagePropList& Description, const std::string& AttributeMapPath)
    : FDescription(&Description), FAttributeMapPath(AttributeMapPath) {
    std::optional<tPictureFile> attributes;
    try {
        attributes = ReadPictureFile(AttributeMapPath);
    } catch (const EGameError&) {
        return;
    }
    if (!Description.ReadImagesAhead())
        return;
    auto work = [this, &Description, file = std::move(*attributes)] {
        DecodePictureFile(AttributeMap, file);
        Background.SetSize(AttributeMap.Width(), AttributeMap.Height());
        Description.Compose(Background);
    };
#ifdef TOLVEK_NO_THREADS
    constexpr auto policy = std::launch::deferred; // done in Wait
#else
    constexpr auto policy = std::launch::async;
#endif
    FWork = std::async(policy, std::move(work));
}

tLevelPicturesAhead::~tLevelPicturesAhead() {
    // A deferred task that was never asked for is dropped, not run.
    if (FWork.valid() && FWork.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
        FWork.wait();
}

bool tLevelPicturesAhead::IsFor(const tImagePropList& Description,
                                const std::string& AttributeMapPath) const {
    return FWork.valid() && FDescription == &Description && FAttributeMapPath == AttributeMapPath;
}

void tLevelPicturesAhead::Wait() {
    FWork.get();
}
