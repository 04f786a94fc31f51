/** @file The resource registry: named media objects declared in ".dukres" files or made by code,
 * looked up by name; references by name and the holders that own them.
 *
 * A new resource class, declared with its published properties (see resources/Persistent.h):
 *
 *     class tPoemResource : public tResource {
 *         PUBLISHED_CLASS(tPoemResource, tResource)
 *     public:
 *         std::string FileName;
 *         static void Publish(tPublisher<tPoemResource>& p) { p.String("FileName", &tPoemResource::FileName);
 * } void Load() override;    // build the media object once, then Loaded = true void Unload() override;  //
 * free it, Loaded = false ~tPoemResource() override { Unload(); }
 *     };
 *     RegisterResourceClass<tPoemResource>();   // at start-up; definition files may then declare one
 *
 * A holder of references publishes them as owned slots, created with the object:
 *
 *     class tFrog : public tResourceReferanceHolder {
 *         PUBLISHED_CLASS(tFrog, tResourceReferanceHolder)
 *     public:
 *         tReferenceSlot<tSpriteAnimationResourceReferance> Walk;
 *         static void Publish(tPublisher<tFrog>& p) { p.Object("Walk", &tFrog::Walk); }
 *     };
 */
#pragma once

#include "core/GameError.h"
#include "resources/Persistent.h"

#include <memory>
#include <string>
#include <vector>

class EResourceNotFound : public EGameError {
public:
    using EGameError::EGameError;
};

/// A named media object. Creating one registers it (as "[unnamed]" in "[no group]"); destroying it
/// removes it from the registry. The registry owns every live resource (FreeAllResources frees them).
/// The base destructor cannot reach a subclass's Unload: a subclass whose Unload does more than free
/// its owned members calls Unload in its own destructor.
class tResource : public TPersistent {
    PUBLISHED_CLASS(tResource, TPersistent)
public:
    tResource();
    ~tResource() override;
    tResource(const tResource&) = delete;
    tResource& operator=(const tResource&) = delete;

    const std::string& Name() const { return FName; }
    /// A different value (compared exactly) is stored with spaces trimmed from both ends and marks the
    /// registry unsorted; the same value changes nothing.
    void SetName(const std::string& value);

    std::string Group;
    bool Loaded = false;
    /// The definition file this resource was declared in; empty for resources made by code.
    std::string SourceFile;

    /// Builds the media object unless Loaded, then sets Loaded. Harmless when called again.
    virtual void Load() = 0;
    /// Frees the media object if Loaded, then clears Loaded.
    virtual void Unload() = 0;

    static void Publish(tPublisher<tResource>& p);

private:
    std::string FName;
};

/// Name, case-insensitive, spaces around it ignored; null when unknown. Never raises.
tResource* FindResource(const std::string& name);
/// FindResource that raises EResourceNotFound(notFoundText + name) and checks the class (EInvalidCast).
template <class T>
T& FindTypedResource(const std::string& name, const std::string& notFoundText) {
    tResource* found = FindResource(name);
    if (!found) {
        throw EResourceNotFound(notFoundText + name);
    }
    return CheckedCast<T>(*found);
}

/// Every live resource, in the registry's current order (a copy: callers may free resources while walking
/// it).
std::vector<tResource*> AllResources();
std::size_t ResourceCount();
/// False after a rename or a new resource, until the next look-up sorts the list again.
bool ResourceListSorted();

/// Classes that definition files may instantiate, in registration order.
void RegisterResourceClass(const tClassInfo& cls);
template <class T>
void RegisterResourceClass() {
    RegisterResourceClass(T::StaticClass());
}
/// The first registered class of that name, case-insensitive; null when none.
const tClassInfo* FindResourceClass(const std::string& name);
const std::vector<const tClassInfo*>& ResourceClasses();

/// Creates a resource of a registered class by its virtual constructor, with SourceFile set; null for
/// an unknown class name.
tResource* CreateResourceOfClass(const std::string& className, const std::string& sourceFile);

/// Reads one definition file (opened as a tPackageFileStream) and creates what it declares.
void ReadDefinitionFile(const std::string& path);
/// Reads every ".dukres" file of the mounted packages, packages in mount order, each in directory order.
void LoadAllResourceDefinitions();
/// Loads every resource not loaded yet, so that nothing is loaded on first use later (the end of
/// loading). One that fails to load is left as it was, to raise its error where it is used.
void LoadEveryResource();
/// Destroys every resource.
void FreeAllResources();

/// A reference to a resource by name, resolved on first use by its subclass.
class tResourceReferance : public TPersistent {
    PUBLISHED_CLASS(tResourceReferance, TPersistent)
public:
    enum { rsResolved = 0, rsNameChanged = 1, rsFailed = 2 };

    /// 0 resolved (or nothing to resolve), 1 name changed and not yet resolved, 2 the last resolve failed.
    int ResolveState = rsResolved;

    const std::string& Name() const { return FName; }
    /// Stores the value as it stands and asks for a new resolve.
    void SetName(const std::string& value);

    /// Looks the name up and keeps the result; what a failure does is the subclass's business.
    virtual void Resolve() = 0;

    static void Publish(tPublisher<tResourceReferance>& p);

protected:
    std::string FName;
};

/// An owned reference member of a holder: it creates its reference with the holder (through the
/// declared class's virtual constructor) and frees it with the holder.
template <class T>
class tReferenceSlot {
public:
    using element_type = T;

    tReferenceSlot() : FObject(static_cast<T*>(T::StaticClass().Create().release())) {}
    tReferenceSlot(const tReferenceSlot&) = delete;
    tReferenceSlot& operator=(const tReferenceSlot&) = delete;

    T* get() const { return FObject.get(); }
    T* operator->() const { return FObject.get(); }
    T& operator*() const { return *FObject; }
    explicit operator bool() const { return FObject != nullptr; }
    void reset(T* object = nullptr) { FObject.reset(object); }

private:
    std::unique_ptr<T> FObject;
};

/// Base of objects that own resource references (the game, level and mini-game entities). Every
/// published object property whose declared class is a tResourceReferance holds its own reference
/// from construction to destruction (tReferenceSlot members); CreateReferences and FreeReferences
/// make them anew or free them by walking the published properties.
class tResourceReferanceHolder : public TPersistent {
    PUBLISHED_CLASS(tResourceReferanceHolder, TPersistent)
public:
    tResourceReferanceHolder() = default;
    tResourceReferanceHolder(const tResourceReferanceHolder&) = delete;
    tResourceReferanceHolder& operator=(const tResourceReferanceHolder&) = delete;

    /// For every published reference property: a new instance of its declared class.
    virtual void CreateReferences();
    /// For every published reference property: frees what it holds and leaves it empty.
    virtual void FreeReferences();
};
