#include "level/LevelPicturesAhead.h"

#include "graphics/PallixImages32.h"
#include "levelsets/ImageConstructorU.h"

#include <chrono>

tLevelPicturesAhead::~tLevelPicturesAhead() {
    Finish();
}

void tLevelPicturesAhead::Finish() {
    if (FWork.valid() && FWork.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
        FWork.wait();
    FWork = {};
}

void tLevelPicturesAhead::Start(tImagePropList& Description, const std::string& AttributeMapPath) {
    Finish();
    FDescription = &Description;
    FAttributeMapPath = AttributeMapPath;
    auto work = [this, &Description] {
        tPictureFile attributes;
        try {
            attributes = ReadPictureFile(FAttributeMapPath);
        } catch (const EGameError&) {
            return false;
        }
        if (!Description.ReadImagesAhead())
            return false;
        DecodePictureFile(AttributeMap, attributes);
        Background.SetSize(AttributeMap.Width(), AttributeMap.Height());
        Description.Compose(Background);
        Description.ReleaseImages();
        return true;
    };
#ifdef TOLVEK_NO_THREADS
    constexpr auto policy = std::launch::deferred; // done in Wait
#else
    constexpr auto policy = std::launch::async;
#endif
    FWork = std::async(policy, std::move(work));
}

bool tLevelPicturesAhead::IsFor(const tImagePropList& Description,
                                const std::string& AttributeMapPath) const {
    return FWork.valid() && FDescription == &Description && FAttributeMapPath == AttributeMapPath;
}

bool tLevelPicturesAhead::Wait() {
    return FWork.get();
}
