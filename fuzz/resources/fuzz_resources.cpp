/** @file Fuzzes the definition-file reader with a resource class that publishes every kind of property. */
#include "resources/ObjectStorage.h"
#include "resources/PallixResources.h"

#include <cstddef>
#include <cstdint>

namespace {
enum tFuzzKind { fkOne, fkTwo, fkThree };

class tFuzzPart : public TPersistent {
    PUBLISHED_CLASS(tFuzzPart, TPersistent)
public:
    int Count = 0;
    std::string Text;
    std::unique_ptr<tFuzzPart> Inner;
    static void Publish(tPublisher<tFuzzPart>& p) {
        p.Integer("Count", &tFuzzPart::Count)
            .String("Text", &tFuzzPart::Text)
            .Object("Inner", &tFuzzPart::Inner);
    }
};

class tFuzzResource : public tResource {
    PUBLISHED_CLASS(tFuzzResource, tResource)
public:
    tFuzzResource() {
        Part.Inner = std::make_unique<tFuzzPart>();
        Blob.OnReadData = [this](TMemoryStream& s) { Bytes = s.Bytes(); };
    }
    int Left = 0;
    std::uint32_t Colour = 0;
    char Key = 0;
    bool Flag = false;
    tFuzzKind Kind = fkOne;
    float Speed = 0;
    double Scale = 0;
    std::string FileName;
    TStringList Names;
    tFuzzPart Part;
    tBinaryProperty Blob;
    std::vector<std::uint8_t> Bytes;

    static void Publish(tPublisher<tFuzzResource>& p) {
        p.Integer("Left", &tFuzzResource::Left)
            .Integer("Colour", &tFuzzResource::Colour)
            .Character("Key", &tFuzzResource::Key)
            .Boolean("Flag", &tFuzzResource::Flag)
            .Enumeration("Kind", &tFuzzResource::Kind, {"fkOne", "fkTwo", "fkThree"})
            .Float("Speed", &tFuzzResource::Speed)
            .Float("Scale", &tFuzzResource::Scale)
            .String("FileName", &tFuzzResource::FileName)
            .Object("Names", &tFuzzResource::Names)
            .Object("Part", &tFuzzResource::Part)
            .Object("Blob", &tFuzzResource::Blob);
    }
    void Load() override { Loaded = true; }
    void Unload() override { Loaded = false; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        RegisterResourceClass<tFuzzResource>();
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ReadDefinitionLines(SplitTextLines(text), "Media/fuzz.dukres");
        for (tResource* r : AllResources()) {
            (void)FindResource(r->Name());
        }
    } catch (const EGameError&) {
    }
    FreeAllResources();
    return 0;
}
