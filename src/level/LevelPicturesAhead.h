/** @file A level's pictures made ready on a worker while the map shows: the attribute map decoded
 * and the background composed, so that starting the level does no reading, decoding or freeing of
 * pictures on the game's tick. */
#pragma once

#include "graphics/Bitmap32.h"

#include <future>
#include <string>

class tImagePropList;

class tLevelPicturesAhead {
public:
    tLevelPicturesAhead() = default;
    /// Waits for the worker.
    ~tLevelPicturesAhead();
    tLevelPicturesAhead(const tLevelPicturesAhead&) = delete;
    tLevelPicturesAhead& operator=(const tLevelPicturesAhead&) = delete;

    /// Starts the worker (after the last one is done), which reads the level's picture files (the
    /// package is only read there: nothing is mounted while a level can start), decodes and composes
    /// them into the pictures of the level before, and frees what it decoded on the way. Until Wait
    /// the description belongs to the worker.
    void Start(tImagePropList& Description, const std::string& AttributeMapPath);
    /// Started for this description and attribute map, and not waited for yet.
    bool IsFor(const tImagePropList& Description, const std::string& AttributeMapPath) const;
    /// Waits for the worker; raises what it raised (a picture that does not decode). False when a
    /// file could not be read: the level then loads as usual, and says what is missing.
    bool Wait();

    /// The pictures made; LoadLevel trades its own for them, which the next level's work reuses.
    tBitmap32 AttributeMap;
    tBitmap32 Background; ///< the attribute map's size, composed as tImagePropList::Compose does

private:
    /// Waits for a started worker, unless it was deferred and never asked for (then it is dropped).
    void Finish();

    const tImagePropList* FDescription = nullptr;
    std::string FAttributeMapPath;
    std::future<bool> FWork;
};
