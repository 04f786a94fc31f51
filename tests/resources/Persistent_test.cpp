#include "resources/TestResources.h"

#include <gtest/gtest.h>

namespace {

class tBase : public TPersistent {
    PUBLISHED_CLASS(tBase, TPersistent)
public:
    int A = 0;
    int B = 0;
    static void Publish(tPublisher<tBase>& p) { p.Integer("A", &tBase::A).Integer("B", &tBase::B); }
};

class tRedeclares : public tBase {
    PUBLISHED_CLASS(tRedeclares, tBase)
public:
    int Doubled = 0;
    int GetB() const { return Doubled / 2; }
    void SetB(int v) { Doubled = 2 * v; }
    std::string C;
    static void Publish(tPublisher<tRedeclares>& p) {
        p.String("C", &tRedeclares::C).Integer("b", &tRedeclares::GetB, &tRedeclares::SetB);
    }
};

class tAddsNothing : public tRedeclares {
    PUBLISHED_CLASS(tAddsNothing, tRedeclares)
};

std::vector<std::string> NamesOf(const tClassInfo& cls) {
    std::vector<std::string> names;
    for (const tPropertyInfo* p : cls.Properties()) {
        names.push_back(p->Name);
    }
    return names;
}

TEST(PublishedProperties, DerivedClassesExtendTheirBasesList) {
    EXPECT_EQ(NamesOf(tBase::StaticClass()), (std::vector<std::string>{"A", "B"}));
    // A redeclared name takes the base's place.
    EXPECT_EQ(NamesOf(tRedeclares::StaticClass()), (std::vector<std::string>{"A", "b", "C"}));
    EXPECT_EQ(NamesOf(tAddsNothing::StaticClass()), NamesOf(tRedeclares::StaticClass()));
    EXPECT_EQ(tAddsNothing::StaticClass().Parent(), &tRedeclares::StaticClass());

    tAddsNothing o;
    ReadObjectProperties(o, {"A = 1", "B = 21", "C = x"});
    EXPECT_EQ(o.A, 1);
    EXPECT_EQ(o.B, 0);
    EXPECT_EQ(o.Doubled, 42);
    EXPECT_EQ(o.C, "x");
    EXPECT_EQ(tAddsNothing::StaticClass().FindProperty("  b ")->GetOrdinal(o), 21);
    EXPECT_EQ(tAddsNothing::StaticClass().FindProperty("D"), nullptr);
}

TEST(PublishedProperties, KindsAndDeclaredClasses) {
    const tClassInfo& cls = tTestResource::StaticClass();
    struct tCase {
        const char* Name;
        tPropertyKind Kind;
    };
    for (const tCase& c : {tCase{"Name", pkString}, tCase{"Group", pkString}, tCase{"Left", pkInteger},
                           tCase{"Key", pkCharacter}, tCase{"Flag", pkBoolean}, tCase{"Kind", pkEnumeration},
                           tCase{"Speed", pkFloat}, tCase{"Frames", pkObject}}) {
        ASSERT_NE(cls.FindProperty(c.Name), nullptr) << c.Name;
        EXPECT_EQ(cls.FindProperty(c.Name)->Kind, c.Kind) << c.Name;
    }
    EXPECT_EQ(cls.FindProperty("Kind")->EnumNames,
              (std::vector<std::string>{"tkNone", "tkCycle", "tkPingPong"}));
    EXPECT_EQ(cls.FindProperty("Flag")->EnumNames, (std::vector<std::string>{"False", "True"}));
    EXPECT_EQ(cls.FindProperty("Frames")->ObjectClass(), &TStringList::StaticClass());
    EXPECT_FALSE(cls.FindProperty("Frames")->SetObject); // embedded: read-only
    EXPECT_TRUE(cls.FindProperty("Optional")->SetObject);
    EXPECT_TRUE(cls.InheritsFrom(tResource::StaticClass()));
    EXPECT_FALSE(tResource::StaticClass().InheritsFrom(cls));
}

TEST(PublishedProperties, VirtualConstructorsAndCasts) {
    EXPECT_FALSE(tResource::StaticClass().CanCreate());
    EXPECT_EQ(tResource::StaticClass().Create(), nullptr);
    std::unique_ptr<TPersistent> made = tBase::StaticClass().Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "tBase");
    EXPECT_NO_THROW(CheckedCast<tBase>(*made));
    EXPECT_THROW(CheckedCast<tRedeclares>(*made), EInvalidCast);

    tTestResource holder;
    const tPropertyInfo* optional = tTestResource::StaticClass().FindProperty("Optional");
    optional->SetObject(holder, new tTestPart);
    EXPECT_NE(holder.Optional, nullptr);
    EXPECT_THROW(optional->SetObject(holder, new tBase), EInvalidCast); // refused and freed
    EXPECT_NE(holder.Optional, nullptr);
    optional->SetObject(holder, nullptr);
    EXPECT_EQ(holder.Optional, nullptr);
}

TEST(PublishedProperties, AssignBetweenUnrelatedClassesFails) {
    tBase a;
    TStringList list;
    try {
        a.Assign(list);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TStringList to a tBase");
    }
    TStringList copy;
    list.Add("x");
    copy.Assign(list);
    EXPECT_EQ(copy.Strings, list.Strings);
    EXPECT_EQ(list.Text(), "x\r\n");
}

} // namespace
