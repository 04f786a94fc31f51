/** @file Resource and holder classes that publish every kind of property, for the registry and reader tests.
 */
#pragma once

#include "resources/ObjectStorage.h"
#include "resources/PallixResources.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum tTestKind { tkNone, tkCycle, tkPingPong };

/// A nested object with properties of its own.
class tTestPart : public TPersistent {
    PUBLISHED_CLASS(tTestPart, TPersistent)
public:
    int Count = 0;
    std::string Text;
    std::unique_ptr<tTestPart> Inner;
    static void Publish(tPublisher<tTestPart>& p) {
        p.Integer("Count", &tTestPart::Count)
            .String("Text", &tTestPart::Text)
            .Object("Inner", &tTestPart::Inner);
    }
};

class tTestResource : public tResource {
    PUBLISHED_CLASS(tTestResource, tResource)
public:
    tTestResource() {
        Blob.OnReadData = [this](TMemoryStream& s) {
            BlobPosition = s.Position();
            BlobBytes = s.Bytes();
        };
    }
    int Left = 0;
    std::uint32_t Colour = 0;
    char Key = 'k';
    bool Flag = false;
    tTestKind Kind = tkNone;
    float Speed = 1.0f;
    double Scale = 1.0;
    std::string FileName = "unset";
    TStringList Frames;
    tTestPart Embedded;
    std::unique_ptr<tTestPart> Optional; ///< holds nothing unless a test puts something there
    tBinaryProperty Blob;
    std::vector<std::uint8_t> BlobBytes;
    std::int64_t BlobPosition = -1;
    int Loads = 0;

    static void Publish(tPublisher<tTestResource>& p) {
        p.Integer("Left", &tTestResource::Left)
            .Integer("Colour", &tTestResource::Colour)
            .Character("Key", &tTestResource::Key)
            .Boolean("Flag", &tTestResource::Flag)
            .Enumeration("Kind", &tTestResource::Kind, {"tkNone", "tkCycle", "tkPingPong"})
            .Float("Speed", &tTestResource::Speed)
            .Float("Scale", &tTestResource::Scale)
            .String("FileName", &tTestResource::FileName)
            .Object("Frames", &tTestResource::Frames)
            .Object("Embedded", &tTestResource::Embedded)
            .Object("Optional", &tTestResource::Optional)
            .Object("Blob", &tTestResource::Blob);
    }
    void Load() override {
        if (!Loaded) {
            ++Loads;
            Loaded = true;
        }
    }
    void Unload() override { Loaded = false; }
};

/// Another resource class, for class checks.
class tOtherResource : public tResource {
    PUBLISHED_CLASS(tOtherResource, tResource)
public:
    void Load() override { Loaded = true; }
    void Unload() override { Loaded = false; }
};

/// Registers the test classes once.
inline void RegisterTestResourceClasses() {
    static const bool done = [] {
        RegisterResourceClass<tTestResource>();
        RegisterResourceClass<tOtherResource>();
        return true;
    }();
    (void)done;
}
