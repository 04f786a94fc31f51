#include "resources/TestResources.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class ObjectStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestResourceClasses();
        FreeAllResources();
        O = new tTestResource; // the registry owns it
    }
    void TearDown() override { FreeAllResources(); }

    /// The resources that text declares, in the order they were made.
    static std::vector<tTestResource*> Read(const std::string& text) {
        const std::size_t before = ResourceCount();
        ReadDefinitionLines(SplitTextLines(text), "Media/test.dukres");
        std::vector<tTestResource*> made;
        std::vector<tResource*> all = AllResources();
        for (std::size_t i = before; i < all.size(); ++i) {
            made.push_back(dynamic_cast<tTestResource*>(all[i]));
        }
        return made;
    }
    static std::string MessageOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const EGameError& e) {
            return e.what();
        }
        return "<no exception>";
    }
    tTestResource* O = nullptr;
};

TEST_F(ObjectStorageTest, SplitsLinesAtCrLfAndCrLf) {
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines("\r\n"), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitTextLines("\n\r"), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(SplitTextLines("").empty());
}

TEST_F(ObjectStorageTest, SimpleLinesSetValuesWithoutTheBlanksAround) {
    for (const char* line : {"FileName = frog sheet.png ", "FileName=frog sheet.png",
                             "  filename\t=\tfrog sheet.png\r", "FILENAME   =   frog sheet.png"}) {
        O->FileName = "unset";
        ReadObjectProperties(*O, {line});
        EXPECT_EQ(O->FileName, "frog sheet.png") << line;
    }
    ReadObjectProperties(*O, {"FileName = a = b"});
    EXPECT_EQ(O->FileName, "a = b");
    ReadObjectProperties(*O, {"FileName ="});
    EXPECT_EQ(O->FileName, "");
    ReadObjectProperties(*O, {"Unknown = 5", "= 5", "", "   ", "Name = Fred"});
    EXPECT_EQ(O->Name(), "Fred");
}

TEST_F(ObjectStorageTest, IntegersDecimalAndHexadecimal) {
    struct tCase {
        const char* Value;
        bool Converts;
        int Expected;
    };
    const tCase cases[] = {
        {"42", true, 42},
        {"-17", true, -17},
        {"+5", true, 5},
        {"$1F", true, 31},
        {"$ff", true, 255},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"12abc", false, 0},
        {"2147483648", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"$123456789", false, 0},
        {"1.5", false, 0},
        {"--1", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
    };
    for (const tCase& c : cases) {
        O->Left = 999;
        ReadObjectProperties(*O, {std::string("Left = ") + c.Value});
        EXPECT_EQ(O->Left, c.Converts ? c.Expected : 999) << c.Value;
    }
    ReadObjectProperties(*O, {"Colour = $FF8000C0"});
    EXPECT_EQ(O->Colour, 0xFF8000C0u);
}

TEST_F(ObjectStorageTest, FloatsIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // Any locale with a decimal comma will do, if one is installed.
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C"}) {
        if (std::setlocale(LC_ALL, locale)) {
            break;
        }
    }
    struct tCase {
        const char* Value;
        bool Converts;
        double Expected;
    };
    const tCase cases[] = {{"0.25", true, 0.25}, {"2.5E-1", true, 0.25}, {"25e-2", true, 0.25},
                           {"-1.5", true, -1.5}, {"+3", true, 3},        {".5", true, 0.5},
                           {"0,25", false, 0},   {"1.5x", false, 0},     {"inf", false, 0},
                           {"nan", false, 0},    {"", false, 0},         {"e5", false, 0}};
    for (const tCase& c : cases) {
        O->Scale = 7;
        O->Speed = 7;
        ReadObjectProperties(*O, {std::string("Scale = ") + c.Value, std::string("Speed=") + c.Value});
        EXPECT_DOUBLE_EQ(O->Scale, c.Converts ? c.Expected : 7) << c.Value;
        EXPECT_FLOAT_EQ(O->Speed, c.Converts ? static_cast<float>(c.Expected) : 7.0f) << c.Value;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(ObjectStorageTest, EnumerationsBooleansAndCharacters) {
    ReadObjectProperties(*O, {"Kind = TKPINGPONG", "Flag = tRuE"});
    EXPECT_EQ(O->Kind, tkPingPong);
    EXPECT_TRUE(O->Flag);
    ReadObjectProperties(*O, {"Kind = tkcycle", "Flag = FALSE"});
    EXPECT_EQ(O->Kind, tkCycle);
    EXPECT_FALSE(O->Flag);
    // A value naming no member leaves the property as it was.
    ReadObjectProperties(*O, {"Kind = tkSideways", "Flag = yes", "Kind = 2", "Flag = 1"});
    EXPECT_EQ(O->Kind, tkCycle);
    EXPECT_FALSE(O->Flag);
    ReadObjectProperties(*O, {"Key = xyz"});
    EXPECT_EQ(O->Key, 'x');
    ReadObjectProperties(*O, {"Key ="});
    EXPECT_EQ(O->Key, '\0');
}

TEST_F(ObjectStorageTest, StringListsAreReadOnlyThroughBlocks) {
    O->Frames.Add("old");
    ReadObjectProperties(*O, {"Frames = 'x'"});
    EXPECT_EQ(O->Frames.Strings, (std::vector<std::string>{"old"}));
    ReadObjectProperties(*O,
                         {"FrameNames {", "'ignored'", "}", "Frames {", "  'FrogWalkLeft1'", "'it's here'  ",
                          "no apostrophe", "'unclosed", "  ' spaced '", "}", "FileName = after"});
    EXPECT_EQ(O->Frames.Strings, (std::vector<std::string>{"FrogWalkLeft1", "it's here", "", " spaced "}));
    EXPECT_EQ(O->FileName, "after");
    // The opening brace may stand on the line after the header.
    ReadObjectProperties(*O, {"Frames", "{", "'a'", "'b'", "}"});
    EXPECT_EQ(O->Frames.Strings, (std::vector<std::string>{"a", "b"}));
    // Text after the brace on the header line is not part of the block.
    ReadObjectProperties(*O, {"Frames { 'header'", "'c'", "}"});
    EXPECT_EQ(O->Frames.Strings, (std::vector<std::string>{"c"}));
    ReadObjectProperties(*O, {"Frames {", "}"});
    EXPECT_TRUE(O->Frames.Strings.empty());
}

TEST_F(ObjectStorageTest, StringListWriterQuotesEachItem) {
    TStringList list;
    list.Add("a");
    list.Add("it's");
    std::vector<std::string> lines;
    WriteStringListToStrings(&list, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"'a'", "'it's'"}));
    TStringList back;
    ReadStringListFromStrings(&back, lines);
    EXPECT_EQ(back.Strings, list.Strings);
}

TEST_F(ObjectStorageTest, NestedObjectBlocksReachOnlyTheHeldObject) {
    O->Embedded.Inner = std::make_unique<tTestPart>();
    ReadObjectProperties(*O, {"Object Embedded {", "  Count = 3", "  FileName = inner", "  Object Inner {",
                              "    Text = deep", "    Left = 9", "  }", "  Text = shallow", "}", "Left = 5"});
    EXPECT_EQ(O->Embedded.Count, 3);
    EXPECT_EQ(O->Embedded.Text, "shallow");
    EXPECT_EQ(O->Embedded.Inner->Text, "deep");
    EXPECT_EQ(O->FileName, "unset");
    EXPECT_EQ(O->Left, 5);
    // A property that holds no object consumes its block.
    ReadObjectProperties(*O, {"Object Optional {", "FileName = lost", "}", "Scale = 2"});
    EXPECT_EQ(O->FileName, "unset");
    EXPECT_DOUBLE_EQ(O->Scale, 2);
    // Plain header form, and "nil".
    ReadObjectProperties(*O, {"Embedded {", "Count = 4", "}"});
    EXPECT_EQ(O->Embedded.Count, 4);
    ReadObjectProperties(*O, {"Embedded ( = nil", "Count = 8"});
    EXPECT_EQ(O->Embedded.Count, 4);
    // A simple line for an object property is ignored.
    ReadObjectProperties(*O, {"Embedded = {", "Count = 6", "}"});
    EXPECT_EQ(O->Embedded.Count, 4);
}

TEST_F(ObjectStorageTest, UnclosedBlockRaises) {
    for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{{"Frames {", "'a'"},
                                                                                       {"Frames {", "{", "}"},
                                                                                       {"Object Embedded {"},
                                                                                       {"Frames"},
                                                                                       {"Frames {", "}}"}}) {
        EXPECT_EQ(MessageOf([&] { ReadObjectProperties(*O, lines); }),
                  "Unexpected end of data while reading properties")
            << lines[0];
    }
}

TEST_F(ObjectStorageTest, CustomEntryWithoutReaderRaises) {
    class tNoReader : public TPersistent {
        PUBLISHED_CLASS(tNoReader, TPersistent)
    };
    class tHasNoReader : public TPersistent {
        PUBLISHED_CLASS(tHasNoReader, TPersistent)
    public:
        tNoReader Value;
        static void Publish(tPublisher<tHasNoReader>& p) { p.Object("Value", &tHasNoReader::Value); }
    };
    static const bool registered = [] {
        RegisterCustomProperty(tNoReader::StaticClass(), nullptr, nullptr);
        return true;
    }();
    (void)registered;
    tHasNoReader holder;
    EXPECT_EQ(
        MessageOf([&] {
            ReadObjectProperties(holder, {"Value {", "x", "}"});
        }),
        "Attempted to load a custom multi-line property when no ReadFromStrings function exists for that "
        "type (tNoReader)");
    EXPECT_EQ(FindClass("TNOREADER"), &tNoReader::StaticClass());
}

TEST_F(ObjectStorageTest, CustomEntriesApplyToDerivedClasses) {
    class tSortedList : public TStringList {
        PUBLISHED_CLASS(tSortedList, TStringList)
    };
    class tListHolder : public TPersistent {
        PUBLISHED_CLASS(tListHolder, TPersistent)
    public:
        tSortedList List;
        static void Publish(tPublisher<tListHolder>& p) { p.Object("List", &tListHolder::List); }
    };
    ASSERT_NE(FindCustomPropertyEntry(tSortedList::StaticClass()), nullptr);
    EXPECT_EQ(FindCustomPropertyEntry(tSortedList::StaticClass())->PropertyClass,
              &TStringList::StaticClass());
    EXPECT_EQ(FindCustomPropertyEntry(tTestPart::StaticClass()), nullptr);
    tListHolder holder;
    ReadObjectProperties(holder, {"List {", "'x'", "}"});
    EXPECT_EQ(holder.List.Strings, (std::vector<std::string>{"x"}));
    ASSERT_GE(CustomPropertyEntries().size(), 2u);
    EXPECT_EQ(CustomPropertyEntries()[0].PropertyClass, &TStringList::StaticClass());
    EXPECT_EQ(CustomPropertyEntries()[1].PropertyClass, &tBinaryProperty::StaticClass());
    EXPECT_EQ(CustomPropertyEntries()[0].Marker, 1);
}

TEST_F(ObjectStorageTest, BinaryBlocksAreHexadecimalTokens) {
    ReadObjectProperties(*O, {"Blob {", "  00 01 fF 7f 100 0x1E zz  ", "A1  B2", "", "}"});
    EXPECT_EQ(O->BlobPosition, 0);
    EXPECT_EQ(O->BlobBytes,
              (std::vector<std::uint8_t>{0x00, 0x01, 0xFF, 0x7F, 0x00, 0x1E, 0x00, 0xA1, 0x00, 0xB2}));
    std::string many;
    for (int i = 0; i < 70; ++i) {
        many += "11 ";
    }
    ReadObjectProperties(*O, {"Blob {", many, "22", "}"});
    ASSERT_EQ(O->BlobBytes.size(), 65u);
    EXPECT_EQ(O->BlobBytes.back(), 0x22);
}

TEST_F(ObjectStorageTest, BinaryWriterPutsSixteenBytesPerLine) {
    tBinaryProperty blob;
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 18; ++i) {
        data.push_back(static_cast<std::uint8_t>(i * 15));
    }
    blob.OnWriteData = [&](TMemoryStream& s) { s.WriteBuffer(data.data(), data.size()); };
    std::vector<std::string> lines;
    WriteBinaryToStrings(&blob, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "00 0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1");
    EXPECT_EQ(lines[1], "F0 FF ");
    std::vector<std::uint8_t> back;
    blob.OnReadData = [&](TMemoryStream& s) { back = s.Bytes(); };
    ReadBinaryFromStrings(&blob, lines);
    EXPECT_EQ(back, data);
}

TEST_F(ObjectStorageTest, DefinitionKeywordsAndClassNamesIgnoreBlanksAndCase) {
    std::vector<tTestResource*> made = Read("  t Test Resource  \n   BEGIN\n    Name = First\n  End  \n"
                                            "TTESTRESOURCE\r\nbegin\r\nName=Second\r\nLeft = 3\r\nE N D\r\n");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Name(), "First");
    EXPECT_EQ(made[1]->Name(), "Second");
    EXPECT_EQ(made[1]->Left, 3);
    EXPECT_EQ(made[1]->SourceFile, "Media/test.dukres");
    EXPECT_FALSE(made[1]->Loaded);
}

TEST_F(ObjectStorageTest, LinesBetweenClassAndBeginAreIgnored) {
    std::vector<tTestResource*> made =
        Read("tTestResource\nstray\nName = NotABody\nbegin\nName = Real\nend\n");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Name(), "Real");
}

TEST_F(ObjectStorageTest, BlankLineAfterEndSwallowsTheNextDefinition) {
    std::vector<tTestResource*> made = Read(
        "tTestResource\nbegin\nName = A\nend\n\ntTestResource\nbegin\nName = B\nend\ntTestResource\nbegin\n"
        "Name = C\nend\n");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Name(), "A");
    EXPECT_EQ(made[1]->Name(), "C");
    // Also as the first line of a file.
    EXPECT_TRUE(Read("\ntTestResource\nbegin\nName = D\nend\n").empty());
}

TEST_F(ObjectStorageTest, UnknownClassesAndUnfinishedDefinitionsMakeNothing) {
    EXPECT_TRUE(Read("tNoSuchClass\nbegin\nName = X\nend\n").empty());
    EXPECT_TRUE(Read("tResource\nbegin\nName = Abstract\nend\n").empty());
    std::vector<tTestResource*> made =
        Read("tTestResource\nbegin\nName = Done\nend\ntTestResource\nbegin\nName = Open\n");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Name(), "Done");
    EXPECT_EQ(FindResource("Open"), nullptr);
}

TEST_F(ObjectStorageTest, SampleDefinitionFile) {
    std::vector<tTestResource*> made = Read(R"(tTestResource
begin
  Name = FrogWalkLeft
  Group = Frogs
  Kind = tkCycle
  Frames {
    'FrogWalkLeft1'
    'FrogWalkLeft2'
  }
  Left = 0
  Speed = 0.15
end
tOtherResource
begin
  Name = Other
end
)");
    ASSERT_EQ(made.size(), 2u);
    tTestResource* frog = dynamic_cast<tTestResource*>(FindResource("FrogWalkLeft"));
    ASSERT_NE(frog, nullptr);
    EXPECT_EQ(frog->Group, "Frogs");
    EXPECT_EQ(frog->Kind, tkCycle);
    EXPECT_EQ(frog->Frames.Strings, (std::vector<std::string>{"FrogWalkLeft1", "FrogWalkLeft2"}));
    EXPECT_FLOAT_EQ(frog->Speed, 0.15f);
    EXPECT_EQ(FindResource("other")->ClassName(), "tOtherResource");
}

} // namespace
