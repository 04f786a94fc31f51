#include "resources/PallixResources.h"

#include "core/Text.h"
#include "package/PackageFiles.h"
#include "resources/ObjectStorage.h"

#include <algorithm>
#include <string_view>

namespace {
struct tRegistry {
    std::vector<tResource*> Resources;
    bool Sorted = true;
    std::vector<const tClassInfo*> Classes;
};

// Lives for the whole run: FreeAllResources empties it at shut-down, and no destructor runs at exit.
tRegistry& Registry() {
    static auto* registry = new tRegistry;
    return *registry;
}

/// Letters folded to upper case, then character codes; a prefix sorts first.
int CompareNames(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

void tResource::Publish(tPublisher<tResource>& p) {
    p.String("Name", &tResource::Name, &tResource::SetName);
    p.String("Group", &tResource::Group);
}

tResource::tResource() {
    tRegistry& r = Registry();
    r.Resources.push_back(this);
    r.Sorted = false;
    SetName("[unnamed]");
    Group = "[no group]";
}

tResource::~tResource() {
    tRegistry& r = Registry();
    auto it = std::find(r.Resources.begin(), r.Resources.end(), this);
    if (it != r.Resources.end()) {
        r.Resources.erase(it);
    }
}

void tResource::SetName(const std::string& value) {
    if (value == FName) {
        return;
    }
    FName = std::string(TrimSpaces(value));
    Registry().Sorted = false;
}

tResource* FindResource(const std::string& name) {
    tRegistry& r = Registry();
    if (!r.Sorted) {
        std::sort(r.Resources.begin(), r.Resources.end(), [](const tResource* a, const tResource* b) {
            return CompareNames(TrimSpaces(a->Name()), TrimSpaces(b->Name())) < 0;
        });
        r.Sorted = true;
    }
    const std::string wanted(TrimSpaces(name));
    const std::size_t count = r.Resources.size();
    // Halving steps over a power-of-two span; indexes past the end count as greater names.
    std::ptrdiff_t s = 1;
    while (static_cast<std::size_t>(s) <= count) {
        s *= 2;
    }
    std::ptrdiff_t i = s / 2 - 1;
    while (s > 1) {
        const bool inside = i >= 0 && static_cast<std::size_t>(i) < count;
        const int c =
            inside ? CompareNames(wanted, TrimSpaces(r.Resources[static_cast<std::size_t>(i)]->Name())) : -1;
        if (c == 0) {
            return r.Resources[static_cast<std::size_t>(i)];
        }
        s /= 2;
        if (c < 0) {
            i -= s / 2;
        } else {
            i += s / 2;
        }
    }
    return nullptr;
}

std::vector<tResource*> AllResources() {
    return Registry().Resources;
}

void LoadEveryResource() {
    for (tResource* r : AllResources()) {
        try {
            r->Load();
        } catch (const EGameError&) {
            // Not loaded: the next look-up tries again and reports it there.
        }
    }
}

std::size_t ResourceCount() {
    return Registry().Resources.size();
}

bool ResourceListSorted() {
    return Registry().Sorted;
}

void RegisterResourceClass(const tClassInfo& cls) {
    Registry().Classes.push_back(&cls);
    RegisterClass(cls);
}

const tClassInfo* FindResourceClass(const std::string& name) {
    for (const tClassInfo* c : Registry().Classes) {
        if (SameText(c->ClassName(), name)) {
            return c;
        }
    }
    return nullptr;
}

const std::vector<const tClassInfo*>& ResourceClasses() {
    return Registry().Classes;
}

tResource* CreateResourceOfClass(const std::string& className, const std::string& sourceFile) {
    const tClassInfo* cls = FindResourceClass(className);
    if (!cls || !cls->InheritsFrom(tResource::StaticClass())) {
        return nullptr;
    }
    std::unique_ptr<TPersistent> object = cls->Create();
    if (!object) {
        return nullptr;
    }
    // From here the registry holds the resource.
    auto* resource = static_cast<tResource*>(object.release());
    resource->SourceFile = sourceFile;
    return resource;
}

void ReadDefinitionFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    {
        tPackageFileStream stream(path);
        bytes = stream.Bytes();
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ReadDefinitionLines(SplitTextLines(text), path);
}

void LoadAllResourceDefinitions() {
    for (const std::string& path : ListPackageFiles(".dukres")) {
        ReadDefinitionFile(path);
    }
}

void FreeAllResources() {
    tRegistry& r = Registry();
    while (!r.Resources.empty()) {
        tResource* first = r.Resources.front();
        delete first;
        // A destructor that failed to deregister must not keep this loop going.
        if (!r.Resources.empty() && r.Resources.front() == first) {
            r.Resources.erase(r.Resources.begin());
        }
    }
    r.Sorted = true;
}

void tResourceReferance::Publish(tPublisher<tResourceReferance>& p) {
    p.String("Name", &tResourceReferance::Name, &tResourceReferance::SetName);
}

void tResourceReferance::SetName(const std::string& value) {
    FName = value;
    ResolveState = rsNameChanged;
}

namespace {
bool IsReferenceProperty(const tPropertyInfo& p) {
    const tClassInfo* cls = p.Kind == pkObject ? p.ObjectClass() : nullptr;
    return cls && cls->InheritsFrom(tResourceReferance::StaticClass()) && p.SetObject;
}
} // namespace

void tResourceReferanceHolder::CreateReferences() {
    for (const tPropertyInfo* p : ClassInfo().Properties()) {
        if (IsReferenceProperty(*p)) {
            std::unique_ptr<TPersistent> reference = p->ObjectClass()->Create();
            if (reference) {
                p->SetObject(*this, reference.release());
            }
        }
    }
}

void tResourceReferanceHolder::FreeReferences() {
    for (const tPropertyInfo* p : ClassInfo().Properties()) {
        if (IsReferenceProperty(*p)) {
            p->SetObject(*this, nullptr);
        }
    }
}
