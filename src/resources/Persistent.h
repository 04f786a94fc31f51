/** @file Published properties: the small reflection layer through which the definition-file reader
 * and the reference holders see a class's properties by name, kind and setter.
 *
 * Declaring a class with published properties:
 *
 *     // header
 *     class tFrogResource : public tResource {
 *         PUBLISHED_CLASS(tFrogResource, tResource)
 *     public:
 *         int Hops = 0;
 *         float Weight = 1.0f;
 *         bool Green = true;
 *         tDrawMode DrawMode = dmBlend;
 *         std::string FileName;
 *         TStringList Croaks;                                 // read-only object property
 *         tReferenceSlot<tSpriteAnimationResourceReferance> Walk;  // owned reference
 *         static void Publish(tPublisher<tFrogResource>& p);
 *         void Load() override;
 *         void Unload() override;
 *     };
 *
 *     // source file
 *     void tFrogResource::Publish(tPublisher<tFrogResource>& p) {
 *         p.Integer("Hops", &tFrogResource::Hops);
 *         p.Float("Weight", &tFrogResource::Weight);
 *         p.Boolean("Green", &tFrogResource::Green);
 *         p.Enumeration("DrawMode", &tFrogResource::DrawMode, {"dmOpaque", "dmBlend", "dmCustom",
 * "dmTransparent"}); p.String("FileName", &tFrogResource::FileName); p.Object("Croaks",
 * &tFrogResource::Croaks); p.Object("Walk", &tFrogResource::Walk);
 *     }
 *
 * A class's properties are its base's followed by its own (a redeclared name replaces the base's
 * entry in place). Accessor pairs work too: p.String("Name", &tResource::Name, &tResource::SetName).
 * A class that publishes nothing new may omit Publish. Classes that are not abstract and have a
 * default constructor get a virtual constructor: StaticClass().Create().
 */
#pragma once

#include "core/GameError.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TPersistent;
class tClassInfo;

/// A class reference used where a type was expected of an object of another type.
class EInvalidCast : public EGameError {
public:
    EInvalidCast() : EGameError("Invalid class typecast") {}
};
/// An Assign between classes that do not know each other.
class EConvertError : public EGameError {
public:
    using EGameError::EGameError;
};

enum tPropertyKind { pkInteger, pkCharacter, pkEnumeration, pkBoolean, pkFloat, pkString, pkObject };

/// One published property. Only the accessors of its kind are set; a missing setter means read-only.
struct tPropertyInfo {
    std::string Name;
    tPropertyKind Kind = pkInteger;
    /// Enumeration members in declaration order ("False", "True" for a Boolean).
    std::vector<std::string> EnumNames;
    /// The declared class of an object-valued property (looked up late, so a class may name itself).
    const tClassInfo& (*DeclaredClass)() = nullptr;

    std::function<void(TPersistent&, std::int64_t)> SetOrdinal; ///< integer, character, enumeration index
    std::function<std::int64_t(const TPersistent&)> GetOrdinal;
    std::function<void(TPersistent&, double)> SetFloat;
    std::function<double(const TPersistent&)> GetFloat;
    std::function<void(TPersistent&, const std::string&)> SetString;
    std::function<std::string(const TPersistent&)> GetString;
    std::function<TPersistent*(TPersistent&)> GetObject;
    /// Stores a new object (the property takes it over and frees the one it held) or nothing.
    std::function<void(TPersistent&, TPersistent*)> SetObject;

    const tClassInfo* ObjectClass() const { return DeclaredClass ? &DeclaredClass() : nullptr; }
};

/// A class reference: name, base, published properties and (for concrete classes) a virtual constructor.
class tClassInfo {
public:
    using tFactory = TPersistent* (*)();
    using tPublishFunction = void (*)(tClassInfo&);

    tClassInfo(std::string name, const tClassInfo* parent, tFactory factory, tPublishFunction publish);
    tClassInfo(const tClassInfo&) = delete;
    tClassInfo& operator=(const tClassInfo&) = delete;

    const std::string& ClassName() const { return FName; }
    const tClassInfo* Parent() const { return FParent; }
    /// True for this class and every class derived from it.
    bool InheritsFrom(const tClassInfo& ancestor) const;

    /// Inherited properties first, then the class's own.
    const std::vector<const tPropertyInfo*>& Properties() const { return FAll; }
    /// Case-insensitive, spaces around name ignored; null when there is none.
    const tPropertyInfo* FindProperty(std::string_view name) const;

    bool CanCreate() const { return FFactory != nullptr; }
    /// The virtual constructor; null for abstract classes.
    std::unique_ptr<TPersistent> Create() const;

    /// Used by tPublisher while the class is being described.
    void AddProperty(tPropertyInfo property);

private:
    std::string FName;
    const tClassInfo* FParent;
    tFactory FFactory;
    std::vector<std::unique_ptr<tPropertyInfo>> FOwn;
    std::vector<const tPropertyInfo*> FAll;
};

/// Makes a class known for look-up by its name (FindClass).
void RegisterClass(const tClassInfo& cls);
/// Case-insensitive; null when no such class was registered.
const tClassInfo* FindClass(std::string_view name);

template <class C>
class tPublisher;

namespace published_detail {
template <class C>
TPersistent* Construct() {
    return new C();
}
template <class C>
constexpr tClassInfo::tFactory FactoryOf() {
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
        return &Construct<C>;
    } else {
        return nullptr;
    }
}
template <class C>
void PublishOf(tClassInfo& info) {
    if constexpr (requires(tPublisher<C> & p) { C::Publish(p); }) {
        tPublisher<C> publisher(info);
        C::Publish(publisher);
    }
}
} // namespace published_detail

/// Put first in a class body: declares StaticClass() and the ClassInfo() override.
#define PUBLISHED_CLASS(Class, Parent)                                                                       \
public:                                                                                                      \
    static const tClassInfo& StaticClass() {                                                                 \
        static const tClassInfo info(#Class, &Parent::StaticClass(), published_detail::FactoryOf<Class>(),   \
                                     &published_detail::PublishOf<Class>);                                   \
        return info;                                                                                         \
    }                                                                                                        \
    const tClassInfo& ClassInfo() const override {                                                           \
        return StaticClass();                                                                                \
    }                                                                                                        \
                                                                                                             \
private:

/// The root of every class with published properties.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = default;
    TPersistent& operator=(const TPersistent&) = default;
    virtual ~TPersistent() = default;

    static const tClassInfo& StaticClass();
    virtual const tClassInfo& ClassInfo() const { return StaticClass(); }
    const std::string& ClassName() const { return ClassInfo().ClassName(); }
    bool InheritsFrom(const tClassInfo& cls) const { return ClassInfo().InheritsFrom(cls); }

    /// Copies source into this object; the base asks source to AssignTo this, which fails.
    virtual void Assign(const TPersistent& source);

protected:
    /// Raises EConvertError "Cannot assign a <source class> to a <target class>".
    virtual void AssignTo(TPersistent& target) const;
};

/// The checked downcast of the typed look-ups: EInvalidCast when object is not a T.
template <class T>
T& CheckedCast(TPersistent& object) {
    T* result = dynamic_cast<T*>(&object);
    if (!result) {
        throw EInvalidCast();
    }
    return *result;
}

/// Splits text at CR, LF or CR LF; a last line without terminator counts, a final terminator adds none.
std::vector<std::string> SplitTextLines(std::string_view text);

/// An ordered list of strings, the list kind of published property (FrameNames, FontNames...).
class TStringList : public TPersistent {
    PUBLISHED_CLASS(TStringList, TPersistent)
public:
    std::vector<std::string> Strings;

    int Count() const { return static_cast<int>(Strings.size()); }
    const std::string& operator[](int index) const { return Strings.at(static_cast<std::size_t>(index)); }
    void Add(std::string s) { Strings.push_back(std::move(s)); }
    void Clear() { Strings.clear(); }
    /// Replaces the items by the lines of text.
    void SetText(std::string_view text) { Strings = SplitTextLines(text); }
    /// Every item followed by CR LF.
    std::string Text() const;
    auto begin() const { return Strings.begin(); }
    auto end() const { return Strings.end(); }

    void Assign(const TPersistent& source) override;
};

/// Declares the published properties of class C (see the top of this file).
template <class C>
class tPublisher {
public:
    explicit tPublisher(tClassInfo& info) : FInfo(info) {}

    template <class F, class O>
    requires std::derived_from<C, O> && std::is_integral_v<F> tPublisher& Integer(std::string name,
                                                                                  F O::*field) {
        return Ordinal(std::move(name), pkInteger, {}, field);
    }
    template <class G, class S>
    tPublisher& Integer(std::string name, G getter, S setter) {
        return OrdinalAccessors(std::move(name), pkInteger, {}, getter, setter);
    }

    template <class F, class O>
    requires std::derived_from<C, O> && std::is_integral_v<F> tPublisher& Character(std::string name,
                                                                                    F O::*field) {
        return Ordinal(std::move(name), pkCharacter, {}, field);
    }

    template <class O>
    requires std::derived_from<C, O> tPublisher& Boolean(std::string name, bool O::*field) {
        return Ordinal(std::move(name), pkBoolean, {"False", "True"}, field);
    }
    template <class G, class S>
    tPublisher& Boolean(std::string name, G getter, S setter) {
        return OrdinalAccessors(std::move(name), pkBoolean, {"False", "True"}, getter, setter);
    }

    /// members: the enumeration's member names in order of their values 0, 1, 2...
    template <class F, class O>
    requires std::derived_from<C, O> && std::is_enum_v<F> tPublisher&
    Enumeration(std::string name, F O::*field, std::initializer_list<const char*> members) {
        return Ordinal(std::move(name), pkEnumeration, Names(members), field);
    }
    template <class G, class S>
    tPublisher& Enumeration(std::string name, G getter, S setter,
                            std::initializer_list<const char*> members) {
        return OrdinalAccessors(std::move(name), pkEnumeration, Names(members), getter, setter);
    }

    template <class F, class O>
    requires std::derived_from<C, O> && std::is_floating_point_v<F> tPublisher& Float(std::string name,
                                                                                      F O::*field) {
        tPropertyInfo p = Start(std::move(name), pkFloat);
        p.SetFloat = [field](TPersistent& o, double v) { Self(o).*field = static_cast<F>(v); };
        p.GetFloat = [field](const TPersistent& o) { return static_cast<double>(Self(o).*field); };
        FInfo.AddProperty(std::move(p));
        return *this;
    }
    template <class G, class S>
    tPublisher& Float(std::string name, G getter, S setter) {
        tPropertyInfo p = Start(std::move(name), pkFloat);
        p.SetFloat = [setter](TPersistent& o, double v) { std::invoke(setter, Self(o), v); };
        p.GetFloat = [getter](const TPersistent& o) {
            return static_cast<double>(std::invoke(getter, Self(o)));
        };
        FInfo.AddProperty(std::move(p));
        return *this;
    }

    template <class O>
    requires std::derived_from<C, O> tPublisher& String(std::string name, std::string O::*field) {
        tPropertyInfo p = Start(std::move(name), pkString);
        p.SetString = [field](TPersistent& o, const std::string& v) { Self(o).*field = v; };
        p.GetString = [field](const TPersistent& o) { return Self(o).*field; };
        FInfo.AddProperty(std::move(p));
        return *this;
    }
    template <class G, class S>
    tPublisher& String(std::string name, G getter, S setter) {
        tPropertyInfo p = Start(std::move(name), pkString);
        p.SetString = [setter](TPersistent& o, const std::string& v) { std::invoke(setter, Self(o), v); };
        p.GetString = [getter](const TPersistent& o) { return std::string(std::invoke(getter, Self(o))); };
        FInfo.AddProperty(std::move(p));
        return *this;
    }

    /// An object held by an owning pointer (std::unique_ptr<T>, tReferenceSlot<T>): writable.
    template <class P, class O>
    requires std::derived_from<C, O> && requires(P ptr) {
        typename P::element_type;
        ptr.get();
        ptr.reset();
    }
    tPublisher& Object(std::string name, P O::*field) {
        using T = typename P::element_type;
        tPropertyInfo p = Start(std::move(name), pkObject);
        p.DeclaredClass = &T::StaticClass;
        p.GetObject = [field](TPersistent& o) -> TPersistent* { return (Self(o).*field).get(); };
        p.SetObject = [field](TPersistent& o, TPersistent* value) { (Self(o).*field).reset(Take<T>(value)); };
        FInfo.AddProperty(std::move(p));
        return *this;
    }
    /// An object embedded in the class (a TStringList member): read-only.
    template <class T, class O>
    requires std::derived_from<C, O> && std::derived_from<T, TPersistent> tPublisher& Object(std::string name,
                                                                                             T O::*field) {
        tPropertyInfo p = Start(std::move(name), pkObject);
        p.DeclaredClass = &T::StaticClass;
        p.GetObject = [field](TPersistent& o) -> TPersistent* { return &(Self(o).*field); };
        FInfo.AddProperty(std::move(p));
        return *this;
    }
    /// Accessors: getter(C&) -> T*; setter(C&, T*) takes the object over (or pass nullptr: read-only).
    template <class T, class G, class S>
    tPublisher& Object(std::string name, G getter, S setter) {
        tPropertyInfo p = Start(std::move(name), pkObject);
        p.DeclaredClass = &T::StaticClass;
        p.GetObject = [getter](TPersistent& o) -> TPersistent* { return std::invoke(getter, Self(o)); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            p.SetObject = [setter](TPersistent& o, TPersistent* value) {
                std::invoke(setter, Self(o), Take<T>(value));
            };
        }
        FInfo.AddProperty(std::move(p));
        return *this;
    }

private:
    tClassInfo& FInfo;

    static C& Self(TPersistent& o) { return static_cast<C&>(o); }
    static const C& Self(const TPersistent& o) { return static_cast<const C&>(o); }
    static std::vector<std::string> Names(std::initializer_list<const char*> members) {
        return std::vector<std::string>(members.begin(), members.end());
    }
    static tPropertyInfo Start(std::string name, tPropertyKind kind) {
        tPropertyInfo p;
        p.Name = std::move(name);
        p.Kind = kind;
        return p;
    }
    /// Takes over value as a T; an object of another class is freed and refused.
    template <class T>
    static T* Take(TPersistent* value) {
        if (!value) {
            return nullptr;
        }
        T* typed = dynamic_cast<T*>(value);
        if (!typed) {
            delete value;
            throw EInvalidCast();
        }
        return typed;
    }
    template <class F, class O>
    tPublisher& Ordinal(std::string name, tPropertyKind kind, std::vector<std::string> members, F O::*field) {
        tPropertyInfo p = Start(std::move(name), kind);
        p.EnumNames = std::move(members);
        p.SetOrdinal = [field](TPersistent& o, std::int64_t v) { Self(o).*field = static_cast<F>(v); };
        p.GetOrdinal = [field](const TPersistent& o) { return static_cast<std::int64_t>(Self(o).*field); };
        FInfo.AddProperty(std::move(p));
        return *this;
    }
    template <class G, class S>
    tPublisher& OrdinalAccessors(std::string name, tPropertyKind kind, std::vector<std::string> members,
                                 G getter, S setter) {
        tPropertyInfo p = Start(std::move(name), kind);
        p.EnumNames = std::move(members);
        using A = std::decay_t<std::invoke_result_t<G, const C&>>;
        p.SetOrdinal = [setter](TPersistent& o, std::int64_t v) {
            std::invoke(setter, Self(o), static_cast<A>(v));
        };
        p.GetOrdinal = [getter](const TPersistent& o) {
            return static_cast<std::int64_t>(std::invoke(getter, Self(o)));
        };
        FInfo.AddProperty(std::move(p));
        return *this;
    }
};
