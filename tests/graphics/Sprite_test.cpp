// Sprites, animations and the playback rules of animation references.
#include "GraphicsTestSupport.h"

#include "graphics/PallixDib32.h"

using namespace gts;

namespace {

class Sprites : public tScratchFolderTest {
protected:
    void SetUp() override {
        tScratchFolderTest::SetUp();
        Sheet = new tBitmap32RuntimeResource;
        Sheet->SetName("Sheet");
        Sheet->Bitmap->SetSize(64, 64);
        Sheet->Bitmap->Clear(0xFFFF0000);
    }
    /// An animation "Anim<count><kind>" of count frames cut from the sheet.
    std::string MakeAnimation(int count, tSpriteAnimationKind kind) {
        std::string name = "Anim" + std::to_string(count) + "k" + std::to_string(int(kind));
        auto* a = new tSpriteAnimationResource;
        a->SetName(name);
        a->AnimationKind = kind;
        for (int i = 0; i < count; ++i) {
            auto* s = new tSimpleSpriteResource;
            s->SetName(name + "_Frame_" + std::to_string(i));
            s->ImageName = "Sheet";
            s->Left = i;
            s->Width = s->Height = 1;
            a->FrameNames.Add(s->Name());
        }
        return name;
    }
    /// A reference to a fresh animation, resolved, at position start.
    std::unique_ptr<tSpriteAnimationResourceReferance> Reference(int count, tSpriteAnimationKind kind,
                                                                 float start) {
        auto r = std::make_unique<tSpriteAnimationResourceReferance>();
        r->SetName(MakeAnimation(count, kind));
        EXPECT_NE(r->GetAnimation(), nullptr);
        r->SetAnimationposition(start);
        return r;
    }
    static std::vector<float> Steps(tSpriteAnimationResourceReferance& r, float amount, int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            r.Advance(amount);
            out.push_back(r.Animationposition());
        }
        return out;
    }
    tBitmap32RuntimeResource* Sheet = nullptr;
};

} // namespace

TEST_F(Sprites, CycleWrapsByWholeCountsButFallsBackToZeroAfterTheLastFrame) {
    auto r = Reference(4, saCycle, 0);
    EXPECT_EQ(Steps(*r, 0.5f, 8), (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 3, 0, 0.5f}));
    r->SetAnimationposition(9.2f);
    EXPECT_FLOAT_EQ(r->Animationposition(), 9.2f - 8);
    EXPECT_EQ(r->GetCurrentFrame(), FindSprite(r->Name() + "_Frame_1"));
    // Speed 0.25: the last frame shows for one tick only.
    r->Speed = 0.25f;
    r->SetAnimationposition(0);
    int shownLast = 0;
    for (int i = 0; i < 16; ++i) {
        r->Advance(1);
        shownLast += r->GetCurrentFrame() == FindSprite(r->Name() + "_Frame_3");
    }
    EXPECT_EQ(shownLast, 1);
    EXPECT_FALSE(r->IsFinished());
}

TEST_F(Sprites, ForwardAndBackwardStopAtTheirEnds) {
    auto f = Reference(5, saForward, 3);
    EXPECT_EQ(Steps(*f, 1.5f, 2), (std::vector<float>{4, 4}));
    EXPECT_TRUE(f->IsFinished());
    EXPECT_TRUE(f->AnimatingForward());

    auto b = Reference(5, saBackWard, 0);
    EXPECT_FALSE(b->AnimatingForward());
    EXPECT_EQ(Steps(*b, 1, 2), (std::vector<float>{0, 0}));
    b->SetAnimationposition(4);
    EXPECT_FALSE(b->IsFinished());
    EXPECT_EQ(Steps(*b, 1.5f, 4), (std::vector<float>{2.5f, 1, 0, 0}));
    EXPECT_TRUE(b->IsFinished());
}

TEST_F(Sprites, PingPongReflectsAtBothEnds) {
    auto r = Reference(5, saPingPong, 3.5f);
    r->SetAnimatingForward(true);
    r->Advance(1);
    EXPECT_FLOAT_EQ(r->Animationposition(), 3.5f); // 4.5 reflected at 4
    EXPECT_FALSE(r->AnimatingForward());
    r->SetAnimatingForward(true);
    r->SetAnimationposition(4); // exactly the last frame keeps the direction
    EXPECT_TRUE(r->AnimatingForward());
    r->SetAnimationposition(-0.5f);
    EXPECT_FLOAT_EQ(r->Animationposition(), 0.5f);
    EXPECT_TRUE(r->AnimatingForward());
    r->SetAnimationposition(13); // 13 -> -5 -> 5 -> 3
    EXPECT_FLOAT_EQ(r->Animationposition(), 3);
    EXPECT_FALSE(r->AnimatingForward());

    auto one = Reference(1, saPingPong, 0.7f);
    EXPECT_EQ(one->Animationposition(), 0);
    EXPECT_EQ(Steps(*one, 1, 2), (std::vector<float>{0, 0}));
}

TEST_F(Sprites, AbsurdPositionsEndInRangeWithoutHanging) {
    for (auto kind : {saCycle, saPingPong, saForward, saBackWard}) {
        auto r = Reference(4, kind, 0);
        for (float v : {1e30f, -1e30f, 3e9f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
            r->SetAnimationposition(v);
            EXPECT_GE(r->Animationposition(), 0) << kind << " " << v;
            EXPECT_LE(r->Animationposition(), 3) << kind << " " << v;
            EXPECT_NE(r->GetCurrentFrame(), nullptr);
        }
    }
}

TEST_F(Sprites, SpeedScalesTheStepAndTheKindOverrideSetsTheDirection) {
    auto r = Reference(8, saCycle, 0);
    r->Speed = 2;
    r->Advance(0.25f);
    EXPECT_FLOAT_EQ(r->Animationposition(), 0.5f);
    r->SetAnimationKind(saBackWard);
    EXPECT_EQ(r->AnimationKind(), saBackWard);
    EXPECT_FALSE(r->AnimatingForward());
    r->SetAnimationKind(saDefault); // back to the animation's own kind
    EXPECT_EQ(r->AnimationKind(), saCycle);
    EXPECT_TRUE(r->AnimatingForward());
}

TEST_F(Sprites, ReferencesResolveOnFirstUseAndDoNotRetryAFailure) {
    tSpriteAnimationResourceReferance r;
    EXPECT_EQ(r.Speed, 1.0f);
    EXPECT_EQ(r.GetAnimation(), nullptr);
    r.SetName("");
    r.SetAnimationposition(3);
    EXPECT_EQ(r.GetCurrentFrame(), nullptr);
    EXPECT_EQ(r.Animationposition(), 0);
    EXPECT_TRUE(r.AnimatingForward());
    EXPECT_FALSE(r.IsFinished());

    r.SetName("Missing");
    try {
        r.Advance(1);
        FAIL() << "no exception";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find sprite animation resource Missing");
    }
    EXPECT_EQ(r.ResolveState, tResourceReferance::rsFailed);
    EXPECT_NO_THROW(r.Advance(1));
    EXPECT_EQ(r.GetCurrentFrame(), nullptr);
    MakeAnimation(3, saForward);
    r.SetName("anim3k2");
    EXPECT_NE(r.GetCurrentFrame(), nullptr);
}

TEST_F(Sprites, AssignCopiesNameAndStateButNotSpeed) {
    auto a = Reference(5, saCycle, 2.5f);
    a->Speed = 3;
    a->SetAnimationKind(saPingPong);
    a->SetAnimatingForward(false);
    tSpriteAnimationResourceReferance b;
    b.Assign(*a);
    EXPECT_EQ(b.Name(), a->Name());
    EXPECT_EQ(b.ResolveState, tResourceReferance::rsNameChanged);
    EXPECT_EQ(b.Animationposition(), 2.5f);
    EXPECT_FALSE(b.AnimatingForward());
    EXPECT_EQ(b.KindOverride(), saPingPong);
    EXPECT_EQ(b.Speed, 1.0f);
    EXPECT_THROW(b.Assign(TStringList()), EConvertError);
}

TEST_F(Sprites, GetFrameWrapsEveryIndex) {
    FindAnimation(MakeAnimation(3, saCycle));
    tSpriteAnimation* a = FindAnimation("Anim3k1");
    EXPECT_EQ(a->GetFrame(4), a->Frames[1]);
    EXPECT_EQ(a->GetFrame(-1), a->Frames[2]);
    tSpriteAnimation empty;
    EXPECT_EQ(empty.GetFrame(0), nullptr);
}

TEST_F(Sprites, DrawingPlacesTheHandleAndSetsTheModes) {
    Define("tSimpleSpriteResource\nbegin\n Name = Frog\n ImageName = Sheet\n Left = 2\n Top = 3\n"
           " Width = 10\n Height = 20\n HandleX = 32\n HandleY = 63\n CombineMode = cmadd\nend\n");
    tSimpleSprite* s = FindSprite(" frog");
    EXPECT_EQ(s->GetBounds(100, 100), (tRect{68, 37, 78, 57}));
    EXPECT_EQ(s->DrawMode, dmBlend);
    EXPECT_EQ(s->CombineMode, cmAdd);

    tBitmap32 target(200, 200);
    target.Clear(0xFF000000);
    tXCanvas canvas(&target);
    {
        tCurrentCanvasScope scope(canvas);
        s->Alpha = 0.5f;
        s->DrawAt(99.5f, 100.5f, 1.0f); // rounds to (100, 100)
    }
    EXPECT_EQ(Sheet->Bitmap->MasterAlpha, 128u); // Round(127.5) goes to the even 128
    EXPECT_EQ(Sheet->Bitmap->DrawMode, dmBlend);
    tRect changed{1000, 1000, -1, -1};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (target.Pixel(x, y) != 0xFF000000) {
                changed = {std::min(changed.Left, x), std::min(changed.Top, y),
                           std::max(changed.Right, x + 1), std::max(changed.Bottom, y + 1)};
            }
    EXPECT_EQ(changed, (tRect{68, 37, 78, 57}));

    s->Alpha = 1;
    tBitmap32 direct(100, 100);
    s->DrawTo(direct, 40, 70, 3.0f); // factors above 1 draw fully opaque
    EXPECT_EQ(Sheet->Bitmap->MasterAlpha, 255u);
    EXPECT_NE(direct.Pixel(8, 7), 0u);
    EXPECT_EQ(direct.Pixel(7, 7), 0u);
}

TEST_F(Sprites, PositionsAtTheEndsOfTheIntegerRangeDrawNothingAndDoNotOverflow) {
    Define("tSimpleSpriteResource\nbegin\n Name = Wide\n ImageName = Sheet\n Width = 10\n Height = 20\n"
           " HandleX = -32\n HandleY = 63\nend\n");
    tSimpleSprite* s = FindSprite("Wide");
    tBitmap32 target(64, 64);
    target.Clear(0xFF000000);
    tXCanvas canvas(&target);
    {
        tCurrentCanvasScope scope(canvas);
        for (float v : {3e38f, -3e38f, -5e9f, 2147483520.0f, -2147483648.0f}) {
            s->DrawAt(v, v, 1.0f);
            s->DrawAt(v, 10.0f, 1.0f);
            s->DrawAt(10.0f, v, 1.0f);
        }
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(target.Pixel(x, y), 0xFF000000u) << x << "," << y;
    tBitmap32 direct(64, 64);
    s->DrawTo(direct, 2147483647, -2147483647 - 1, 1.0f);
    EXPECT_TRUE(std::all_of(direct.Bits(), direct.Bits() + 64 * 64, [](tColor32 c) { return c == 0; }));
    const tRect far = s->GetBounds(2147483647, -2147483647 - 1);
    EXPECT_GT(far.Left, 1 << 20);
    EXPECT_LT(far.Top, -(1 << 20));
    EXPECT_EQ(far.Right - far.Left, 10);
}

TEST_F(Sprites, DefinitionsAndLookUpMessages) {
    Define("tSpriteAnimationResource\nbegin\n Name = Walk\n AnimationKind = SAPINGPONG\n FrameNames {\n"
           "  'W0'\n  'W1'\n }\nend\n"
           "tSimpleSpriteResource\nbegin\nName=W0\nImageName=Sheet\nend\n"
           "tSimpleSpriteResource\nbegin\nName=W1\nImageName=Sheet\nend\n"
           "tSpriteAnimationResource\nbegin\n Name = Broken\n FrameNames {\n  'W0'\n  'Gone'\n  'W1'\n "
           "}\nend\n");
    tSpriteAnimation* walk = FindAnimation("WALK");
    ASSERT_EQ(walk->FrameCount(), 2);
    EXPECT_EQ(walk->Kind, saPingPong);
    EXPECT_EQ(walk->Frames[1], FindSprite("w1"));

    try {
        FindSprite("Gone");
        FAIL() << "no exception";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find sprite resource Gone");
    }
    try {
        FindAnimation("Gone");
        FAIL() << "no exception";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find sprite animation resource Gone");
    }
    EXPECT_THROW(FindSprite("Walk"), EInvalidCast);
    EXPECT_THROW(FindAnimation("W0"), EInvalidCast);

    // A missing frame: the exception comes out once, then the half-built animation stands still.
    EXPECT_THROW(FindAnimation("Broken"), EResourceNotFound);
    tSpriteAnimation* broken = FindAnimation("Broken");
    EXPECT_EQ(broken->Kind, saDefault);
    EXPECT_EQ(broken->Frames, (std::vector<tSimpleSprite*>{FindSprite("W0"), nullptr, nullptr}));
    tSpriteAnimationResourceReferance r;
    r.SetName("Broken");
    r.Advance(1);
    EXPECT_EQ(r.Animationposition(), 0);

    // A sprite whose image is missing raises once and then draws nothing.
    Define("tSimpleSpriteResource\nbegin\nName=NoImage\nImageName=Nowhere\nend\n");
    EXPECT_THROW(FindSprite("NoImage"), EResourceNotFound);
    EXPECT_EQ(FindSprite("NoImage")->Image, nullptr);
}

TEST_F(Sprites, ReferencesReadTheirPublishedProperties) {
    MakeAnimation(6, saCycle);
    tSpriteAnimationResourceReferance r;
    ReadObjectProperties(
        r, {"Name = Anim6k1", "Speed = 0.5", "AnimationKind = saForward", "Animationposition = 2.5"});
    EXPECT_EQ(r.Speed, 0.5f);
    EXPECT_EQ(r.AnimationKind(), saForward);
    EXPECT_NE(r.GetAnimation(), nullptr);
    EXPECT_FLOAT_EQ(r.Animationposition(), 2.5f);
    r.Advance(10);
    EXPECT_TRUE(r.IsFinished());
    const auto& props = tSpriteAnimationResourceReferance::StaticClass().Properties();
    std::vector<std::string> names;
    for (auto* p : props)
        names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Speed", "Animationposition", "AnimatingForward",
                                               "AnimationKind"}));
}
