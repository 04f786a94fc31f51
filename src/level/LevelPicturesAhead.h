/** @file A level's pictures made ready on a worker while the map shows: the attribute map decoded
 * and the background composed, so that starting the level does no decoding on the game's tick. */
#pragma once

#include "graphics/Bitmap32.h"

#include <future>
#include <string>

class tImagePropList;

class tLevelPicturesAhead {
public:
    /// Reads the level's picture files now, on this thread (the package is read on one thread only),
    /// and starts the worker. When a file cannot be read nothing is started: the level then loads as
    /// usual and reports what is wrong. Until Wait the description belongs to the worker.
    tLevelPicturesAhead(tImagePropList& Description, const std::string& AttributeMapPath);
    /// Waits for the worker.
    ~tLevelPicturesAhead();
    tLevelPicturesAhead(const tLevelPicturesAhead&) = delete;
    tLevelPicturesAhead& operator=(const tLevelPicturesAhead&) = delete;

    /// The worker was started for this description and attribute map.
    bool IsFor(const tImagePropList& Description, const std::string& AttributeMapPath) const;
    /// Waits for the worker; raises what it raised (a picture that does not decode).
    void Wait();

    tBitmap32 AttributeMap;
    tBitmap32 Background; ///< the attribute map's size, composed as tImagePropList::Compose does

private:
    const tImagePropList* FDescription;
    std::string FAttributeMapPath;
    std::future<void> FWork;
};
