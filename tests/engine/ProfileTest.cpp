// Name tables under a profile's overlay, the tag layout, and the profile a
// program installs.

#include <gtest/gtest.h>

#include "engine/EngineContext.h"
#include "engine/Profile.h"
#include "engine/ShapeNames.h"

using namespace engine;

namespace {
// Code 2 has two rows and code 4 has none, so Lookup has to handle both a duplicate and a miss.
constexpr NameRow kRows[] = {{1, "One"}, {2, "Two"}, {3, "Three"}, {2, "Second two"}};
constexpr NameTable kTable{"Numbers", kRows};

// A null name removes a code, and a code missing from the table (9) is added.
constexpr NameOverlayRow kNumberChanges[] = {{2, "Deux"}, {3, nullptr}, {9, "Nine"}};
// The tests below expect ShapeNameOf(0) and ShapeNameOf(1) to follow these two rows under kOlder.
constexpr NameOverlayRow kShapeChanges[] = {{83, "BASE"}, {84, nullptr}};
// Overlays are matched to tables by name: "Numbers" matches kTable.
constexpr NameOverlay kOverlays[] = {{"Numbers", kNumberChanges}, {"ShapeNames", kShapeChanges}};

// This profile has a 28-bit offset field, no cross-reference bit and 12 block bits. Salvino has 27
// offset bits and uses 0x08000000 as its cross-reference bit.
const Profile kOlder{
    .appName = "Older",
    .tagOffsetMask = 0x0FFFFFFF,
    .tagCrossRef = 0,
    .tagBlockBits = 12,
    .nameOverlays = kOverlays,
};
}  // namespace

TEST(Profile, SalvinoLayout) {
    const Profile& p = SalvinoProfile();
    EXPECT_STREQ(p.appName, "Salvino");
    EXPECT_EQ(p.tagOffsetMask, 0x07FFFFFFu);
    EXPECT_EQ(p.tagCrossRef, 0x08000000u);
    EXPECT_TRUE(p.nameOverlays.empty());
    // A fresh context takes the installed profile, which is Salvino by default.
    ResetContext();
    EXPECT_EQ(Ctx().profile, &p);
}

TEST(Profile, OverlayRenamesRemovesAndAdds) {
    struct Row {
        uint32_t code;
        const char* salvino;
        const char* older;
    };
    const Row rows[] = {
        {1, "One", "One"},          // untouched
        {2, "Two", "Deux"},         // renamed; the first row wins without overlay
        {3, "Three", nullptr},      // removed
        {9, nullptr, "Nine"},       // only in the older dialect
        {4, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        const char* s = kTable.Lookup(r.code, SalvinoProfile());
        const char* o = kTable.Lookup(r.code, kOlder);
        // A null result is mapped to "(none)" so that STREQ can compare it.
        EXPECT_STREQ(s ? s : "(none)", r.salvino ? r.salvino : "(none)") << r.code;
        EXPECT_STREQ(o ? o : "(none)", r.older ? r.older : "(none)") << r.code;
    }
}

TEST(Profile, ShapeLookupFollowsTheContextsProfile) {
    ResetContext();
    // The profile is set on the context directly, so only the next ResetContext undoes it.
    Ctx().profile = &kOlder;
    EXPECT_STREQ(ShapeNameOf(0), "BASE");
    EXPECT_EQ(ShapeNameOf(1), nullptr);
    EXPECT_STREQ(ShapeNameOf(2), "SS_TRAPEZOID");
    ResetContext();
    EXPECT_STREQ(ShapeNameOf(1), "SS_PARALLELOGRAM");
}

TEST(Profile, TagLayoutOfBothWidths) {
    struct Row {
        const char* what;
        uint32_t tag;
        uint32_t offset27, offset28;
        uint32_t block11, block12;
    };
    const Row rows[] = {
        {"a place above 0x07FFFFFF", 0x0ABCDEF1, 0x02BCDEF1, 0x0ABCDEF1, 0x2BC, 0xABC},
        {"kind bits stay out", kTagDamage | kTagUndo | 0x12345, 0x12345, 0x12345, 0x1, 0x1},
        {"the cross-reference bit is an offset bit of the wider layout", 0x08000010, 0x10, 0x08000010, 0, 0x800},
    };
    const Profile& s = SalvinoProfile();
    for (const Row& r : rows) {
        EXPECT_EQ(s.OffsetOf(r.tag), r.offset27) << r.what;
        EXPECT_EQ(kOlder.OffsetOf(r.tag), r.offset28) << r.what;
        EXPECT_EQ(s.BlockOf(r.tag), r.block11) << r.what;
        EXPECT_EQ(kOlder.BlockOf(r.tag), r.block12) << r.what;
    }
    // A block tag keeps the block within its field and the id within 16 bits.
    EXPECT_EQ(s.MakeBlockTag(0x7FF, 0x1234), 0x17FF1234u);
    // 0x800 needs 12 bits, so Salvino's 11-bit field drops it to 0. kOlder keeps it, and the id
    // 0x11234 is cut to 0x1234.
    EXPECT_EQ(s.MakeBlockTag(0x800, 0x1234), 0x10001234u);
    EXPECT_EQ(kOlder.MakeBlockTag(0x800, 0x1234), 0x18001234u);
    EXPECT_EQ(kOlder.MakeBlockTag(0xFFF, 0x11234), 0x1FFF1234u);
    for (uint32_t block : {0u, 1u, 0x3FFu, 0x7FFu})
        EXPECT_EQ(s.BlockOf(s.MakeBlockTag(block, 9)), block);
    EXPECT_EQ(kOlder.BlockOf(kOlder.MakeBlockTag(0xFFF, 9)), 0xFFFu);
}

TEST(Profile, AnInstalledProfileIsEveryFreshContextsUntilAnotherIs) {
    EXPECT_EQ(&InstalledProfile(), &SalvinoProfile());
    // The page number is set so the reset done by InstallProfile can be seen.
    Ctx().sink.pageNumber = 5;
    InstallProfile(kOlder);
    // Installing resets the context: nothing of the previous dialect stays.
    EXPECT_EQ(Ctx().sink.pageNumber, 0);
    EXPECT_EQ(Ctx().profile, &kOlder);
    // The free OffsetOf uses the context's profile, and its 28-bit mask keeps the whole value.
    EXPECT_EQ(OffsetOf(0x0ABCDEF1), 0x0ABCDEF1u);
    ResetContext();
    // A reset after installing keeps the installed profile.
    EXPECT_EQ(Ctx().profile, &kOlder);
    EXPECT_STREQ(ShapeNameOf(0), "BASE");
    InstallProfile(SalvinoProfile());
    EXPECT_EQ(Ctx().profile, &SalvinoProfile());
    // Back under Salvino, the 27-bit mask drops bit 27.
    EXPECT_EQ(OffsetOf(0x0ABCDEF1), 0x02BCDEF1u);
    EXPECT_STREQ(ShapeNameOf(1), "SS_PARALLELOGRAM");
}
