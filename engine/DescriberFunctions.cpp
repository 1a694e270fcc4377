// The describers of variable-length function data, each a list of fields
// over the primitives of Describer.h. The cursor starts after the
// "Size of Non-Deleteable Data" word; the function's size bounds what is read.
#include "engine/DescriberFunctions.h"

#include <algorithm>

#include "engine/Codes.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "engine/ShapeNames.h"

namespace engine {

// ---- Name tables -----------------------------------------------------------

namespace {

// Arrow style names indexed by style code, 25 rows from 0 to 24; codes with no style have empty
// rows, and "Undefined" is the last row.
constexpr auto kArrowStyleRows = IndexedNames({
    "Flat End", "Rounded End", "", "", "", "", "", "", "", "",
    "solid arrow", "big solid arrow", "", "hollow arrow", "big hollow arrow", "line arrow",
    "big line arrow", "", "solid arrow tail", "hollow arrow tail", "", "", "circle", "big circle",
    "Undefined"});
constexpr NameTable kArrowStyles{"ArrowStyles", kArrowStyleRows};

// Row i names shadow corner code i; codes 0 to 4 are covered, and 0 means no shadow.
constexpr auto kShadowCornerRows = IndexedNames({"None", "Top-Left", "Bottom-Left", "Bottom-Right", "Top-Right"});
constexpr NameTable kShadowCorners{"ShadowCorners", kShadowCornerRows};

// Indexed by the low two bits of the gradient flags byte, so all four rows can be reached and the
// fourth is empty.
constexpr auto kGradientKindRows =
    IndexedNames({SharedText(Msg::LinearGradientFill), SharedText(Msg::RadialGradientFill), SharedText(Msg::RectangularGradientFill), ""});
constexpr NameTable kGradientKinds{"FunctionGradientKinds", kGradientKindRows};

// Eight rows, so a wrap byte masked with 7 always has a row; codes 4 and 5 share the both-sides
// text.
constexpr auto kWrapKindRows = IndexedNames({
    "   Wrap on Largest Side", "   Wrap on Left Side",  "   Wrap on Right Side",   "   Wrap on Neither Side",
    SharedText(Msg::WrapOnBothSides),   SharedText(Msg::WrapOnBothSides), "   NO wrap (write thru)", "   Undefined wrap code"});
constexpr NameTable kWrapKinds{"WrapKinds", kWrapKindRows};

// Indexed by the low two bits of the horizontal position flags of a rule.
constexpr auto kRuleHorizontalReferenceRows = IndexedNames(
    {SharedText(Msg::AbsoluteToPageLeft), SharedText(Msg::MarginRelative), "   between columns", "   left"});
constexpr NameTable kRuleHorizontalReferences{"RuleHorizontalReferences", kRuleHorizontalReferenceRows};
// Indexed by bits 2 to 4 of the horizontal position flags, so all eight rows can be chosen.
constexpr auto kRuleHorizontalAlignmentRows = IndexedNames(
    {"   left", "   right", "   centered", "   full", "   top", "   bottom", "   centered", "   full"});
constexpr NameTable kRuleHorizontalAlignments{"RuleHorizontalAlignments", kRuleHorizontalAlignmentRows};
// Indexed by the low two bits of the vertical position flags of a rule.
constexpr auto kRuleVerticalReferenceRows =
    IndexedNames({"   absolute (relative to top of page)", SharedText(Msg::MarginRelative), "   baseline",
                  SharedText(Msg::AbsoluteToPageLeft)});
constexpr NameTable kRuleVerticalReferences{"RuleVerticalReferences", kRuleVerticalReferenceRows};
// Only four rows, but the index is bits 2 to 4, so DescribeRulePosition passes an empty fallback
// for values 4 to 7.
constexpr auto kRuleVerticalAlignmentRows = IndexedNames({"   top", "   bottom", "   centered", "   full"});
constexpr NameTable kRuleVerticalAlignments{"RuleVerticalAlignments", kRuleVerticalAlignmentRows};

// Bit tables: row i names bit i.
constexpr auto kSuppressedPartRows = IndexedNames({
    "   suppress page numbering", "   suppress current page numbering", "   suppress header A",
    "   suppress header B",       "   suppress footer A",               "   suppress footer B",
    "   suppress watermark A",    "   suppress watermark B"});
// Eight rows, one for each bit of the suppress flags byte.
constexpr NameTable kSuppressedParts{"SuppressedParts", kSuppressedPartRows};
// Names bits 0 to 2 of the margin change flags byte.
constexpr auto kMarginFlagRows =
    IndexedNames({"   No room left for text", "   A Drop Cap affects the line", "   Wrap accross"});
constexpr NameTable kMarginFlags{"MarginChangeFlags", kMarginFlagRows};
// Names bits 0 to 5 of the draw object display flags word.
constexpr auto kDisplayFlagRows =
    IndexedNames({"    Mirror X the object", "    Mirror Y the object", "    Rotation the object",
                  "    Shear X the object", "    Shear Y the object", "    Edit Locks On the object"});
constexpr NameTable kDisplayFlags{"DrawObjectDisplayFlags", kDisplayFlagRows};

// Draw styles 0 to 7; DrawStyle prints "unknown" for any other byte.
constexpr auto kDrawStyleRows =
    IndexedNames({"2pt line", "3pt line", "polyline", "rectangle", "ellipse", "fat arrow", "polygon", "circle"});
constexpr NameTable kDrawStyles{"DrawObjectStyles", kDrawStyleRows};

// Shadow type codes 0 to 4; TemplateShadow passes its own fallback for other codes.
constexpr auto kTemplateShadowRows =
    IndexedNames({"Drop Shadow Type: None", "Drop Shadow Type: Upper-Left", "Drop Shadow Type: Lower-Left",
                  "Drop Shadow Type: Lower-Right", "Drop Shadow Type: Upper-Right"});
constexpr NameTable kTemplateShadows{"TemplateShadowTypes", kTemplateShadowRows};

}  // namespace

// These accessors return namespace-scope constexpr tables, so the references stay valid for the
// whole program.
const NameTable& ArrowStyleNames() { return kArrowStyles; }
const NameTable& ShadowCornerNames() { return kShadowCorners; }
const NameTable& GradientKindNames() { return kGradientKinds; }
const NameTable& WrapKindNames() { return kWrapKinds; }

// ---- Field shapes ----------------------------------------------------------

namespace {

// All describers share one describer state in the engine context; the cursor and function bytes
// used below come from it.
DescriberContext& D() { return Ctx().describer; }
// The cursor as a signed offset, so size arithmetic against it can go below zero without wrapping.
int64_t At() { return D().cursor; }
// The function's size word: what bounds the deletable part and the detail.
uint32_t FunctionSize() { return GetU16(D().function, 2); }

}  // namespace

// ---- Small describers ------------------------------------------------------

void DescribeNewWordValue(std::span<const uint8_t> function) {
    // The whole function is hex dumped first, then its single word field is decoded.
    HexDumpFunction(function);
    ShowWordField(SharedText(Msg::NewValue));
    ShowDeletableData();
}

// Same pattern as DescribeNewWordValue, with one byte field instead of a word.
void DescribeNewByteValue(std::span<const uint8_t> function) {
    HexDumpFunction(function);
    ShowByteField("  new value =  0x%02X");
    ShowDeletableData();
}

// Bit 0 of the byte picks the text: set gives ON, clear gives OFF.
void DescribeOnOffState(std::span<const uint8_t> function) {
    HexDumpFunction(function);
    ShowEitherOr(ReadFieldByte(), 0, " state = ON", " state = OFF");
    ShowDeletableData();
}

// Bit 0 of the mode byte picks Absolute or Relative, and then the word value follows.
void DescribeAbsoluteRelative(std::span<const uint8_t> function) {
    HexDumpFunction(function);
    ShowEitherOr(ReadFieldByte(), 0, "  Absolute", "  Relative");
    ShowWordField(SharedText(Msg::NewValue));
    ShowDeletableData();
}

// ShowByteField returns the byte it printed, and each set bit is then named from kSuppressedParts;
// no deletable data dump follows.
void DescribeSuppressFlags(std::span<const uint8_t> function) {
    HexDumpFunction(function);
    ShowSetBits(ShowByteField(SharedText(Msg::FlagsByte)), kSuppressedParts);
}

// Unlike the small describers above, this one does not hex dump the function first.
void DescribeWidowOrphan(std::span<const uint8_t>) {
    ShowEitherOr(ReadFieldByte(), 0, "Widow/Orphan state = ON", "Widow/Orphan state = OFF");
    ShowDeletableData();
}

void DescribeLinesToDisplay(std::span<const uint8_t>) {
    ShowWordField("Lines of text to display 0x%04X");
    ShowDeletableData();
}

void DescribeStyleReference(std::span<const uint8_t>) {
    ShowWordField("Hash value: 0x%04X");
    ShowByteField("System Style #: 0x%02X");
    ShowDeletableData();
}

// Decides from the function's size word alone: below 10 nothing is printed, exactly 10 prints the
// no-deletable-data line, and anything larger dumps the deletable part.
void DescribeNoDeletableData(std::span<const uint8_t>) {
    const uint32_t size = FunctionSize();
    if (size < 10) return;
    if (size == 10)
        ShowLine(Text(Msg::NoDeletableData));
    else
        ShowDeletableData();
}

// Only bit 0 of the flag byte is interpreted; when it is clear the name slot is filled with a
// single space.
void DescribeTabRegion(std::span<const uint8_t>) {
    const uint8_t v = ReadFieldByte();
    ShowNamedLine("Flag: 0x%02X (%s)", v, TestBit(v, 0) ? "Tab-able region" : " ");
    ShowDeletableData();
}

// The error type and tool bytes are named through key lookups, and the two level words sit between
// them.
void DescribeProofingLevel(std::span<const uint8_t>) {
    const uint8_t kind = ReadFieldByte();
    ShowNamedLine("Type of error/area type: 0x%02X (%s)", kind, LookupKeyName(kind, CheckTypeKeys()));
    ShowWordField("New Level: 0x%04X");
    ShowWordField("Old Level: 0x%04X");
    const uint8_t tool = ReadFieldByte();
    ShowNamedLine("Tool type: 0x%02X (%s)", tool, LookupKeyName(tool, CheckToolKeys()));
    ShowDeletableData();
}

namespace {

// Column definition layout: 1+2+2+2+4+1+2+2+1 = 17 bytes read in this order.
constexpr FieldRow kColumnDefinition[] = {
    ByteRow(SharedText(Msg::FlagsByteColon)),           WordRow("column width: 0x%04X"),
    WordRow("left gutter: 0x%04X"),     WordRow("right gutter: 0x%04X"),
    DwordRow("attributes: 0x%08X"),     ByteRow("alignment: 0x%02X"),
    WordRow("alignment position: 0x%04X"), WordRow("number type: 0x%04X"),
    ByteRow("currency index: 0x%02X"),
};

// Four words of new margins in QWU; NewMarginRows exposes this same list.
constexpr FieldRow kNewMargins[] = {
    WordRow("New left margin 0x%04X (qwu's)"),
    WordRow("New right margin 0x%04X (qwu's)"),
    WordRow("New temp left margin 0x%04X (qwu's)"),
    WordRow("New temp right margin 0x%04X (qwu's)"),
};
// Four words of old margins, 8 bytes in all; DescribeMarginChange shows them only when exactly 8
// deletable bytes remain.
constexpr FieldRow kOldMargins[] = {
    WordRow("  Old left margin 0x%04X (qwu's)"),
    WordRow("  Old right margin 0x%04X (qwu's)"),
    WordRow("  Old temp left margin 0x%04X (qwu's)"),
    WordRow("  Oldtemp right margin 0x%04X (qwu's)"),
};

}  // namespace

std::span<const FieldRow> NewMarginRows() { return kNewMargins; }

// A fixed row list followed by the generic deletable dump.
void DescribeColumnDefinition(std::span<const uint8_t>) {
    ShowFields(kColumnDefinition);
    ShowDeletableData();
}

// Only the two prefix ID words are shown; no deletable data dump follows.
void DescribeDelayCodes(std::span<const uint8_t>) {
    ShowWordField("Previous delay codes prefix ID 0x%04X");
    ShowWordField("Next delay codes prefix ID 0x%04X");
}

// The flags byte comes first, and its set bits are named from kMarginFlags before the new margins.
void DescribeMarginChange(std::span<const uint8_t>) {
    ShowSetBits(ShowByteField(SharedText(Msg::FlagsByte)), kMarginFlags);
    ShowFields(kNewMargins);
    // The deletable byte count is the size minus the non-deletable size minus 10. For example,
    // size 30 with a non-deletable size of 12 gives 8, so the old margins are decoded.
    const int64_t deletable = int64_t{FunctionSize()} - D().nonDeletableSize - 10;
    if (deletable > 0) ShowLine(Text(Msg::DeletableData));
    // Any count other than 8, including zero or a negative one, falls back to the generic
    // deletable dump.
    if (deletable == 8)
        ShowFields(kOldMargins);
    else
        ShowDeletableData();
}

// ---- Border/fill override ---------------------------------------------------

namespace {

// The border template's fields by its flag bits, in this order.
bool BorderPrefixBytes(int&) {
    // Bit 15 section: a mask byte and then a flags byte.
    ShowByteField("  Border Prefix ID mask  0x%02X");
    ShowByteField("  Border Prefix ID flags 0x%02X");
    return true;
}
bool BorderGeneralBytes(int&) {
    ShowByteField("  Border General flags mask  0x%02X");
    ShowByteField("  Border General flags flags 0x%02X");
    return true;
}
bool BorderCornerRadius(int&) {
    ShowWordField("  Corder Radius 0x%04X");
    return true;
}
// Four inside spacing words, 8 bytes.
constexpr FieldRow kBorderInside[] = {
    WordRow("  Left Inside Spacing 0x%04X"), WordRow("  Right Inside Spacing 0x%04X"),
    WordRow("  Top Inside Spacing 0x%04X"), WordRow("  Bottom Inside Spacing 0x%04X")};
constexpr FieldRow kBorderOutside[] = {
    WordRow("  Left Outside Spacing 0x%04X"), WordRow("  Right Outside Spacing 0x%04X"),
    WordRow("  Top Outside Spacing 0x%04X"), WordRow("  Bottom Outside Spacing 0x%04X")};
constexpr FieldRow kBorderShadow[] = {
    ByteRow("  Drop Shadow Direction 0x%02X"), WordRow("  Drop Shadow Spacing 0x%04X"),
    RgbsRow("  Drop Shadow Color RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)")};
// The comma operator shows the rows and then yields true, which keeps the section walk going.
bool BorderInside(int&) { return ShowFields(kBorderInside), true; }
bool BorderOutside(int&) { return ShowFields(kBorderOutside), true; }
bool BorderShadow(int&) { return ShowFields(kBorderShadow), true; }
bool BorderColor(int&) {
    ShowRgbsField("  Border Color RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)");
    return true;
}
bool BorderVerticalShadow(int&) {
    ShowWordField("  Vertical Drop Shadow Spacing 0x%04X");
    return true;
}
// ShowFlagSections visits these entries from bit 15 down to bit 8. Each set bit runs its handler,
// and a null title prints no heading.
constexpr FlagSection<int> kBorderTemplate[] = {
    {15, nullptr, &BorderPrefixBytes}, {14, nullptr, &BorderGeneralBytes}, {13, nullptr, &BorderCornerRadius},
    {12, nullptr, &BorderInside},      {11, nullptr, &BorderOutside},      {10, nullptr, &BorderShadow},
    {9, nullptr, &BorderColor},        {8, nullptr, &BorderVerticalShadow},
};

}  // namespace

// An outer sized block holds the flags and up to two nested sized blocks, one for the border
// template and one for the fill template. Each block dumps its own unread rest.
void DescribeBorderFillOverride() {
    ShowLine(Text(Msg::BorderFillOverrideData));
    // The size word starts the outer block, and Rest later reports what this size has not yet
    // accounted for.
    const SizedBlock outer = BeginSizedBlock(ShowWordField("Size of Border/Fill Override data: 0x%04X"));
    // Bit 15 of this word selects the border template override and bit 14 the fill template
    // override.
    const uint16_t flags = ShowWordField("Border/Fill Override Flags: 0x%04X");
    if (TestBit(flags, 15)) {
        const SizedBlock border = BeginSizedBlock(ShowWordField("  Size of Border Template Override data: 0x%04X"));
        // The border template handlers take an int context they never use; this dummy only
        // satisfies the signature.
        int none = 0;
        ShowFlagSections<int>(ShowWordField("  Border Template Override Flags: 0x%04X"), kBorderTemplate, none);
        // Bytes of the border template block that the set flag bits did not read are dumped here,
        // using the signed remainder mode.
        DumpRemainder("  Other Border data", border.Rest(), Remainder::Signed);
    }
    if (TestBit(flags, 14)) {
        const SizedBlock fill = BeginSizedBlock(ShowWordField("Size of Fill Template Override data: 0x%04X"));
        // In the fill block, bit 15 of its own flags word adds the foreground and background
        // colors.
        if (TestBit(ShowWordField("Fill Template Override Flags: 0x%04X"), 15)) {
            ShowRgbsField(SharedText(Msg::ForegroundColor));
            ShowRgbsField("  Background/Start Color RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)");
        }
        DumpRemainder("  Other Fill data", fill.Rest(), Remainder::Signed);
    }
    // Last comes whatever the outer size covers beyond both nested blocks.
    DumpRemainder("Other Border/Fill data", outer.Rest(), Remainder::Signed);
}

void DescribeBorderFunction(std::span<const uint8_t> function) {
    // A first function byte of 0xD1 titles the output as a page border; any other value gives the
    // paragraph border title.
    ShowLine(GetU8(function, 0) == 0xD1 ? "Page Border" : Text(Msg::ParagraphBorder));
    // Fourteen reserved bytes come before the border and fill override.
    HexDumpField("14 bytes Reserved:", 14);
    DescribeBorderFillOverride();
    ShowDeletableData();
}

namespace {

// Drop cap fields: 1+2+2+2+2+4+4+4+2+2+1 = 26 bytes, followed by a border and fill override.
constexpr FieldRow kDropCap[] = {
    ByteRow("number of characters to affect: 0x%02X"),
    WordRow("text attributes first word data: 0x%04X"),
    WordRow("text attributes first word mask: 0x%04X"),
    WordRow("text attributes second word data: 0x%04X"),
    WordRow("text attributes second word mask: 0x%04X"),
    RgbsRow(SharedText(Msg::ForegroundColor)),
    DwordRow("drop cap text size (FIXED): 0x%08X"),
    DwordRow("paragraph vertical adjustment (FIXED): 0x%08X"),
    WordRow("kerning: 0x%04X"),
    WordRow("horiz pos adjustment: 0x%04X"),
    ByteRow(SharedText(Msg::FlagsByteColon)),
};

}  // namespace

void DescribeDropCap(std::span<const uint8_t>) {
    ShowLine("DropCap");
    ShowFields(kDropCap);
    DescribeBorderFillOverride();
    ShowDeletableData();
}

// ---- Table definition --------------------------------------------------------

namespace {

// Head of a table definition: 1+1+2+4 = 8 bytes; with the override size word after it, that is the
// 10 subtracted in DescribeTableDefinition.
constexpr FieldRow kTableHead[] = {
    ByteRow("table flags: 0x%02X"), ByteRow("table position: 0x%02X"),
    WordRow("offset from left edge: 0x%04X"), DwordRow("default line color: 0x%08X")};
// The fill rows total 1+2+2+1 = 6 bytes, which matches the r -= 6 step.
constexpr FieldRow kTableFill[] = {
    ByteRow("alternate fill: 0x%02X"), WordRow("count for fill pattern: 0x%04X"),
    WordRow("count for secondary fill pattern: 0x%04X"), ByteRow("overrides flag: 0x%02X")};
// Skew rows, shown only when non-deletable bytes still remain after the fill rows.
constexpr FieldRow kTableSkew[] = {
    WordRow("row skew value: 0x%04X"), WordRow("column skew value: 0x%04X"), ByteRow("skew flags: 0x%02X"),
    WordRow("skew row height: 0x%04X")};

// One override block of a table: size, flags and its data; what it takes
// from the count.
int64_t TableOverride(FieldFormat<1> sizeFormat) {
    // The size word covers the flags word and the data, so size 6 means 2 flag bytes and 4 data
    // bytes.
    const uint16_t size = ShowWordField(sizeFormat);
    ShowWordField("  flags: 0x%04X");
    HexDumpField("  data.", int64_t{size} - 2);
    // The bytes consumed include the size word itself, so size 6 uses up 8 bytes of the count.
    return int64_t{size} + 2;
}

}  // namespace

// r tracks how much of the non-deletable size is still unread. The optional fill and skew groups
// are shown only while r stays positive.
void DescribeTableDefinition(std::span<const uint8_t>) {
    int64_t r = D().nonDeletableSize;
    ShowFields(kTableHead);
    const uint16_t overrideSize = ShowWordField("override size: 0x%04X");
    // The 10 bytes are the 8-byte head plus the 2-byte override size word.
    r -= 10;
    // An override size of 2 or less leaves no room past the flags word, so the flags are not read.
    if (overrideSize > 2) {
        const uint16_t flags = ShowWordField("override flags: 0x%04X");
        r -= 2;
        // Bits 15 and 14 each add one sized override block, and TableOverride reports how many
        // bytes it took.
        if (TestBit(flags, 15)) r -= TableOverride("border data size: 0x%04X");
        if (TestBit(flags, 14)) r -= TableOverride("fill data size: 0x%04X");
    }
    // For example, a non-deletable size of 12 with no overrides leaves r = 2, so the fill rows are
    // shown; r then drops to -4 and the skew rows are skipped.
    if (r > 0) {
        ShowFields(kTableFill);
        r -= 6;
        if (r > 0) ShowFields(kTableSkew);
    }
    ShowDeletableData();
}

// ---- Rule position -------------------------------------------------------------

namespace {

constexpr FieldRow kRuleMeasures[] = {
    WordRow("Absolute Vert position: 0x%04X (QWU)"), WordRow("Rule Thickness: 0x%04X (QWU)"),
    WordRow("Rule Length: 0x%04X (QWU)")};
constexpr FieldRow kVerticalRuleSpacing[] = {WordRow("Kickout spacing: 0x%04X (QWU)"),
                                             WordRow("reserved: 0x%04X (QWU)")};
constexpr FieldRow kHorizontalRuleSpacing[] = {WordRow("Top spacing: 0x%04X (QWU)"),
                                               WordRow("Bottom spacing: 0x%04X (QWU)")};
constexpr FieldRow kRuleCalculated[] = {
    ByteRow("  Flag byte: 0x%02X"), WordRow("  Calculated X pos: 0x%04X (QWU)"),
    WordRow("  Calculated Y pos: 0x%04X (QWU)"), WordRow("  Calculated thickness: 0x%04X (QWU)"),
    WordRow("  Calculated length: 0x%04X (QWU)")};

}  // namespace

// The rule layout is fixed. Its field choices come from bits of the three position flag bytes, and
// the calculated values are printed under the deletable heading.
void DescribeRulePosition(std::span<const uint8_t>) {
    // Fourteen reserved bytes lead the function.
    HexDumpField("Reserved data area (14 bytes)", 14);
    ShowWordField("Size of rule positioning data #: 0x%04X");
    // Bit 0 picks a vertical or a horizontal rule, and bit 1 says whether the thickness comes from
    // the user or from the line style.
    const uint8_t general = ShowByteField("General Position flags: 0x%02X");
    ShowEitherOr(general, 0, "   Vertical Rule", "   Horizontal Rule");
    ShowEitherOr(general, 1, "   Rule thickness set by user", "   Rule thickness determined by line style");
    const uint8_t horizontal = ShowByteField("Horizontal Position flags: 0x%02X");
    // Bits 0 and 1 give the reference and bits 2 to 4 give the alignment. For example, 0x09 gives
    // reference 1 and alignment 2.
    ShowName(kRuleHorizontalReferences, horizontal & 3);
    ShowName(kRuleHorizontalAlignments, (horizontal >> 2) & 7);
    ShowWordField("Absolute Horz position: 0x%04X (QWU)");
    ShowByteField("Left column: 0x%02X");
    const uint8_t vertical = ShowByteField("Vertical Position flags: 0x%02X");
    ShowName(kRuleVerticalReferences, vertical & 3);
    ShowName(kRuleVerticalAlignments, (vertical >> 2) & 7, "");  // 4-7 have no name
    ShowFields(kRuleMeasures);
    // Bit 0 of the general flags chooses the spacing pair: a vertical rule has kickout and
    // reserved, and a horizontal rule has top and bottom spacing.
    ShowFields(TestBit(general, 0) ? std::span<const FieldRow>(kVerticalRuleSpacing)
                                   : std::span<const FieldRow>(kHorizontalRuleSpacing));
    ShowWordField("Size of line defination area: 0x%04X");
    // Bit 0 of the line definition flags says where segment colors come from.
    ShowEitherOr(ShowByteField("Line definition flags: 0x%02X"), 0, "   use color from rule template for all segments",
                 "   use color from line template segment definitions");
    ShowRgbsField("RGBS = ( 0x%02X, 0x%02X, 0x%02X, 0x%02X)");
    ShowWordField("Undocumented data: 0x%04X");
    ShowBlank();
    // The calculated fields below are printed under the deletable data heading, and then the
    // generic deletable dump runs.
    ShowLine(Text(Msg::DeletableDataDescribed));
    ShowFields(kRuleCalculated);
    ShowDeletableData();
}

// ---- Draw object ------------------------------------------------------------------

namespace {

// The formats of a fill template override: the draw object's and the box
// fill section's differ in their first lines.
struct FillFormats {
    // Heading line printed before the override.
    const char* title;
    // Format of the total size word; the size does not count the word itself.
    FieldFormat<1> total;
    // Format of the override flags word: bit 15 adds colors and bit 14 adds the gradient or
    // pattern data.
    FieldFormat<1> flags;
    // Line shown when the fill type byte is nonzero.
    const char* gradient;
    // Line shown when the fill type byte is zero.
    const char* pattern;
    // Format of the pattern set byte.
    FieldFormat<1> patternSet;
    // Format of the pattern index byte.
    FieldFormat<1> patternIndex;
};

// The draw object variant, with its lines indented by two spaces.
constexpr FillFormats kDrawObjectFill{"FILL DATA:",
                                      "  Total size (not inc this word) 0x%04X",
                                      "  Fill template override flags 0x%04X",
                                      "  Fill type: 0x01 (Gradient fill)",
                                      "  Fill type: 0x00 (QWG2 pattern fill)",
                                      "  QWG2 pattern set:   0x%02X",
                                      "  QWG2 pattern index: 0x%02X"};
// The box fill variant, with a different title and less indentation.
constexpr FillFormats kBoxFill{"Fill Template override data:",
                               " Total size (not inc this word) 0x%04X",
                               " Fill template override flags 0x%04X",
                               "Fill type: 0x01 (Gradient fill)",
                               "Fill type: 0x00 (QWG2 pattern fill)",
                               SharedText(Msg::PatternSet),
                               SharedText(Msg::PatternIndex)};

// Two RGBS colors, 8 bytes, read when override flag bit 15 is set.
constexpr FieldRow kFillColors[] = {RgbsRow("  Fore color = RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)"),
                                    RgbsRow("  Back color = RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)")};
// Gradient parameters, 2+4+2+2 = 10 bytes, read after the gradient flags byte.
constexpr FieldRow kGradient[] = {
    WordRow("  Num Setps = 0x%04X"), DwordRow("  Rotation = (fixed pt) 0x%08X"),
    WordRow("  X Offset = 0x%04X (/0x10000 fixed pt)"), WordRow("  Y Offset = 0x%04X (/0x10000 fixed pt)")};

// A fill template override at the cursor; it takes 2 + the greater of its
// total and what its fields read, so no caller dumps its bytes again.
void FillOverride(const FillFormats& f) {
    // Both variants share this single parser; only the format strings differ.
    ShowLine(f.title);
    const SizedBlock block = BeginSizedBlock(ShowWordField(f.total));
    const uint16_t flags = ShowWordField(f.flags);
    if (TestBit(flags, 15)) ShowFields(kFillColors);
    if (TestBit(flags, 14)) {
        // The fill type byte is read without being printed by itself: nonzero selects gradient and
        // zero selects pattern.
        if (ReadFieldByte() != 0) {
            ShowLine(f.gradient);
            const uint8_t g = ReadFieldByte();
            // The low two bits of the gradient flags index kGradientKinds, so every value has a
            // row.
            ShowNamedLine("  Gradient flags = 0x%02X (%s)", g, NameOf(kGradientKinds, g & 3));
            ShowFields(kGradient);
        } else {
            ShowLine(f.pattern);
            ShowByteField(f.patternSet);
            ShowByteField(f.patternIndex);
        }
    }
    // Only a positive rest is dumped, so fields that read past the total do not cause a second
    // dump.
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
}

// Two fixed-point scale factors, read when transformation flag bit 13 is set.
constexpr FieldRow kScaling[] = {DwordRow("  X Scaling (fixed pt) = 0x%08X"),
                                 DwordRow("  Y Scaling (fixed pt) = 0x%08X")};
constexpr FieldRow kTranslation[] = {DwordRow("  X Translation (fixed pt) = 0x%08X"),
                                     DwordRow("  Y Translation (fixed pt) = 0x%08X")};

// A sized transformation block. Bits 15 to 11 of its flags select mirror lines, scaling,
// translation and rotation.
void ShapeTransformation() {
    ShowLine(Text(Msg::TransformationDataFollows));
    const uint16_t size = ShowWordField(SharedText(Msg::DataSizeField));
    const SizedBlock block = BeginSizedBlock(size);
    // A zero size means no flags word is read, and the flags are treated as zero, so no optional
    // field is shown.
    const uint16_t flags = size != 0 ? ShowWordField(SharedText(Msg::FlagsField)) : 0;
    if (TestBit(flags, 15)) ShowLine(Text(Msg::MirrorX));
    if (TestBit(flags, 14)) ShowLine(Text(Msg::MirrorY));
    if (TestBit(flags, 13)) ShowFields(kScaling);
    if (TestBit(flags, 12)) ShowFields(kTranslation);
    if (TestBit(flags, 11)) ShowDwordField("  Rotation (fixed pt) = 0x%08X");
    // Bytes inside the size that the flagged fields did not read.
    DumpRemainder("other Transformation HEX data", block.Rest(), Remainder::PositiveOnly);
}

// One Bezier node is six words, the 12 bytes passed as the item size in SmartShape.
constexpr FieldRow kBezierNode[] = {
    WordRow("    Control 1 X Value = 0x%04x"), WordRow("    Control 1 Y Value = 0x%04x"),
    WordRow("    Anchor X Value = 0x%04x"),    WordRow("    Anchor Y Value = 0x%04x"),
    WordRow("    Control 2 X Value = 0x%04x"), WordRow("    Control 2 Y Value = 0x%04x")};
// Callout geometry: four text area edges and a point, six words in all.
constexpr FieldRow kShapeCallout[] = {
    WordRow("    Text Area Left = 0x%04x"),  WordRow("    Text Area Bottom = 0x%04x"),
    WordRow("    Text Area Right = 0x%04x"), WordRow("    Text Area Top = 0x%04x"),
    WordRow("    Point X  = 0x%04x"),        WordRow("    Point Y  = 0x%04x")};
// Arc geometry: the arc type and eight coordinate or radius words, 18 bytes.
constexpr FieldRow kShapeArc[] = {
    WordRow("    Arc Type  = 0x%04x"),       WordRow("    Center X  = 0x%04x"),
    WordRow("    Center Y  = 0x%04x"),       WordRow("    Beginning Pt X  = 0x%04x"),
    WordRow("    Beginning Pt Y  = 0x%04x"), WordRow("    Ending Pt X  = 0x%04x"),
    WordRow("    Ending Pt Y  = 0x%04x"),    WordRow("    Horizontal Radius  = 0x%04x"),
    WordRow("    Vertical Radius    = 0x%04x")};

// The smart-shape block; it takes 2 + the greater of its size and what its
// fields read.
void SmartShape() {
    // As with the transformation block, a zero size skips the flags word and all optional fields.
    const uint16_t size = ShowWordField(SharedText(Msg::DataSizeField));
    const SizedBlock block = BeginSizedBlock(size);
    const uint16_t flags = size != 0 ? ShowWordField(SharedText(Msg::FlagsField)) : 0;
    if (TestBit(flags, 15)) {
        // The shape ID is read and shown together with a name from ShapeNameOf, looked up after
        // subtracting kShapeCodeBias. The widened int32_t lets that result go below zero.
        const uint16_t id = ReadFieldWord();
        // ShowNamedLine receives two formats here, one with a name slot and one without.
        ShowNamedLine("    Smart Shape ID = 0x%04x (%s)", "    Smart Shape ID = 0x%04x", id,
                      ShapeNameOf(int32_t{id} - kShapeCodeBias));
    } else {
        ShowLine(Text(Msg::UseShapeIdDefinedAbove));
    }
    if (TestBit(flags, 14)) {
        const uint16_t glyphs = ShowWordField("   # of Glyphs = 0x%04x");
        // The glyph count is followed by one word per glyph, so the item size is 2.
        ShowCountedItems(glyphs, 2, [](uint32_t) { ShowWordField("     Glyph value = 0x%04x"); });
    }
    if (TestBit(flags, 13)) ShapeTransformation();
    if (TestBit(flags, 12)) {
        ShowLine(Text(Msg::BezierDataFollows));
        const uint16_t nodes = ShowWordField("  Bezier nodes = 0x%04X");
        // Each Bezier node is read as the six-word kBezierNode list.
        ShowCountedItems(nodes, 12, [](uint32_t) { ShowFields(kBezierNode); });
    }
    if (TestBit(flags, 11)) {
        ShowLine(Text(Msg::CalloutDataFollows));
        ShowFields(kShapeCallout);
    }
    if (TestBit(flags, 12)) {
        ShowLine(Text(Msg::ArcDataFollows));
        ShowFields(kShapeArc);
    }
    DumpRemainder("other Smart Shape HEX data", block.Rest(), Remainder::PositiveOnly);
}

// Draw-object sections by flag bit, in this order.
bool DrawStyle(int&) {
    // The style byte is named from kDrawStyles, and a byte outside 0 to 7 is shown as "unknown".
    ShowNamedByte("STYLE = 0x%02X (%s)", kDrawStyles, "unknown");
    return true;
}
bool DrawStyleData(int&) {
    ShowDwordField("  Style data = 0x%08X");
    return true;
}
// The point count is followed by one X/Y word pair per point, 4 bytes each; the lambda gets the
// point index for the printed label.
bool DrawLine(int&) {
    const uint16_t points = ShowWordField("  Points = 0x%04X");
    ShowCountedItems(points, 4, [](uint32_t i) { ShowPointField("  %d:  X: 0x%04x (%d)  Y: 0x%04x (%d)", i); });
    return true;
}
bool DrawFill(int&) {
    FillOverride(kDrawObjectFill);
    return true;
}
bool DrawArrows(int&) {
    // The start and end arrow bytes are both named from kArrowStyles, with "Undefined" as the
    // fallback.
    ShowNamedByte("  line starting style = 0x%02X (%s)", kArrowStyles, "Undefined");
    ShowNamedByte("  line ending style = 0x%02X (%s)", kArrowStyles, "Undefined");
    return true;
}
bool DrawRotation(int&) {
    // The set bits of the display flags word are named from kDisplayFlags, and then the rotation
    // angle word is shown.
    ShowSetBits(ShowWordField("  Display flags = 0x%04X"), kDisplayFlags);
    ShowWordPair("  Rotation angle = 0x%04X (%d)");
    return true;
}
constexpr FieldRow kPen[] = {WordRow("  Pen Thickness = 0x%04X"), ByteRow("  Pen Style = 0x%02X"),
                             RgbsRow("  Pen color = RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)")};
bool DrawPen(int&) { return ShowFields(kPen), true; }
bool DrawLineAngle(int&) {
    ShowDwordField("  Fixed line angle = 0x%08X");
    return true;
}
bool DrawCallout(int&) {
    ShowDwordField("  Callout data = 0x%08X");
    return true;
}
constexpr FieldRow kShadow[] = {WordRow("  Width = 0x%04X"), WordRow("  Height = 0x%04X"),
                                RgbsRow("  Shadow color: R(0x%02X) G(0x%02X) B(0x%02X) S(0x%02X)")};
bool DrawShadow(int&) {
    // The flags byte is named from kShadowCorners, and then the shadow size and color follow.
    ShowNamedByte("  Flags = 0x%02X (%s)", kShadowCorners);
    ShowFields(kShadow);
    return true;
}
// Each row shows one word in hex and as a number, six words in all.
constexpr FieldRow kDataSize[] = {
    PairRow("  Data Width     = 0x%04X (%d)"), PairRow("  Data Height    = 0x%04X (%d)"),
    PairRow("  Viewport X     = 0x%04X (%d)"), PairRow("  Viewport Y     = 0x%04X (%d)"),
    PairRow("  Viewport Width = 0x%04X (%d)"), PairRow("  Viewport Height= 0x%04X (%d)")};
bool DrawDataSize(int&) { return ShowFields(kDataSize), true; }
bool DrawShape(int&) { return SmartShape(), true; }

// Draw sections visited from bit 15 down to bit 3. Bit 12 prints its own title inside
// FillOverride, and bit 4 prints a title with no data.
constexpr FlagSection<int> kDrawSections[] = {
    {15, "STYLE TYPE:", &DrawStyle},
    {14, "STYLE DATA:", &DrawStyleData},
    {13, "LINE DATA:", &DrawLine},
    {12, nullptr, &DrawFill},
    {11, "ARROW DATA:", &DrawArrows},
    {10, "ROTATION DATA:", &DrawRotation},
    {9, "PEN DATA:", &DrawPen},
    {8, "LINE ANGLE DATA:", &DrawLineAngle},
    {7, "CALLOUT DATA:", &DrawCallout},
    {6, "SHADOW DATA:", &DrawShadow},
    {5, "DATA SIZE & LOCATION:", &DrawDataSize},
    {4, "REGENERATE .QWG file from draw object struct (no data for this bit)", nullptr},
    {3, "RENENERATE SHAPE DATA follows:", &DrawShape},
};

}  // namespace

// The sections list is passed in so another list can drive the same walk; DescribeDrawObject
// passes kDrawSections.
void DescribeDrawObjectWith(std::span<const DrawSection> sections) {
    const uint16_t size = ShowWordField("Size of DRAW OBJECT data = 0x%04X");
    // A zero size ends the draw object right after its size word, and no flags word is read.
    if (size == 0) return;
    const SizedBlock block = BeginSizedBlock(size);
    int none = 0;
    // The dummy int again only satisfies the handler signature.
    ShowFlagSections<int>(ShowWordField("DRAW OBJECT flags = 0x%04X"), sections, none);
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
}

// Used by the box draw object section and by any caller that wants the default section list.
void DescribeDrawObject() { DescribeDrawObjectWith(kDrawSections); }

// Returns the default draw sections, so callers can build on them or pass them back.
std::span<const DrawSection> DrawObjectSections() { return kDrawSections; }

// ---- Box function ------------------------------------------------------------------

namespace {

using Box = BoxDetail;

// A bit 15 in the override flags adds a mask byte and a data byte. The size word is shown but not
// used to bound this section.
bool BoxCounter(Box&) {
    ShowWordField(SharedText(Msg::OverrideDataSize));
    if (TestBit(ShowWordField(SharedText(Msg::OverrideFlags)), 15)) {
        ShowByteField(SharedText(Msg::IdFlagMask));
        ShowByteField(SharedText(Msg::IdFlagData));
    }
    return true;
}

// Horizontal position fields: flags, an offset shown as hex and as a number, and the left and
// right columns.
constexpr FieldRow kBoxHorizontal[] = {ByteRow("Horz Pos flags = 0x%02X"), PairRow("Horz Offset  = 0x%04X (%d)"),
                                       ByteRow("Left Column  = 0x%02X"), ByteRow("Right Column = 0x%02X")};

// Sized positioning override. Bits 15 to 9 each add a field group, and any unread part of the size
// is dumped at the end.
bool BoxPositioning(Box&) {
    const uint16_t size = ShowWordField(SharedText(Msg::OverrideDataSize));
    // A zero size means no flags word and no fields are read.
    if (size == 0) return true;
    const SizedBlock block = BeginSizedBlock(size);
    const uint16_t flags = ShowWordField(SharedText(Msg::OverrideFlags));
    if (TestBit(flags, 15)) {
        ShowByteField(SharedText(Msg::IdFlagMask));
        ShowByteField(SharedText(Msg::IdFlagData));
    }
    if (TestBit(flags, 14)) {
        ShowByteField("general flag mask = 0x%02X");
        ShowByteField("general flag data = 0x%02X");
    }
    if (TestBit(flags, 13)) ShowFields(kBoxHorizontal);
    if (TestBit(flags, 12)) {
        ShowByteField("Vert Pos flags = 0x%02X");
        ShowWordPair("Vert Offset    = 0x%04X (%d)");
    }
    if (TestBit(flags, 11)) {
        ShowByteField("Width flags  = 0x%02X");
        ShowWordPair("Box Width   = 0x%04X (%d)");
    }
    if (TestBit(flags, 10)) {
        ShowByteField("Height flags = 0x%02X");
        ShowWordPair("Box Height   = 0x%04X (%d)");
    }
    // The z-order group needs a byte and a word, so it is read only when more than 2 bytes of the
    // size remain.
    if (TestBit(flags, 9) && block.Rest() > 2) {
        const uint8_t z = ReadFieldByte();
        ShowNamedLine("ZORDER flags = 0x%02X %s", z, TestBit(z, 0) ? "ABOVE TEXT" : "BELOW TEXT");
        ShowWordField("LAYER   = 0x%04X");
    }
    // Bytes of the size that no flagged group read.
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
    return true;
}

// A mask and data byte pair shared by the text box, image and equation contents.
void PrefixOverrideBytes() {
    ShowByteField("Prefix ID flag override mask - 0x%02X");
    ShowByteField("Prefix ID flag override data - 0x%02X");
}

void RenderOverrideBytes() {
    ShowByteField("Content render flag override mask - 0x%02X");
    ShowByteField("Content render flag override data - 0x%02X");
}

// Text box content: bit 15 adds the prefix override bytes and bit 14 the render override bytes.
// Its size word is not used to bound the reads.
void TextBoxContent() {
    ShowWordField("Size of TEXT BOX data = 0x%04X");
    const uint16_t f = ShowWordField("TEXT BOX override flags = 0x%04X");
    if (TestBit(f, 15)) PrefixOverrideBytes();
    if (TestBit(f, 14)) RenderOverrideBytes();
}

constexpr FieldRow kImageSize[] = {WordRow("Image native width  (QWU's) - 0x%04X"),
                                   WordRow("Image native height (QWU's) - 0x%04X")};
constexpr FieldRow kImageScaling[] = {DwordRow("X scaling (Fixed pt) - 0x%08X"),
                                      DwordRow("Y scaling (Fixed pt) - 0x%08X")};
constexpr FieldRow kImageTranslation[] = {DwordRow("X translation (Fixed pt) - 0x%08X"),
                                          DwordRow("Y translation (Fixed pt) - 0x%08X")};
constexpr FieldRow kHalftone[] = {
    DwordRow("Halftone screen LPI - 0x%08X"), DwordRow("Plane 0 halftone angle - 0x%08X"),
    DwordRow("Plane 1 halftone angle - 0x%08X"), DwordRow("Plane 2 halftone angle - 0x%08X"),
    DwordRow("Plane 3 halftone angle - 0x%08X")};
constexpr FieldRow kDither[] = {ByteRow("Image dither flag override mask - 0x%02X"),
                                ByteRow("Image dither flag override data - 0x%02X")};

// Image content: bits 15 down to 5 each add one optional group, read in bit order.
void ImageContent() {
    ShowWordField("Size of IMAGE data = 0x%04X");
    const uint16_t f = ShowWordField("IMAGE override flags = 0x%04X");
    if (TestBit(f, 15)) PrefixOverrideBytes();
    if (TestBit(f, 14)) ShowFields(kImageSize);
    if (TestBit(f, 13)) RenderOverrideBytes();
    if (TestBit(f, 12)) ShowFields(kImageScaling);
    if (TestBit(f, 11)) ShowFields(kImageTranslation);
    if (TestBit(f, 10)) ShowDwordField("Rotation (Fixed pt) - 0x%08X");
    if (TestBit(f, 9)) ShowByteField("Black & White threshold - 0x%02X");
    if (TestBit(f, 8)) ShowDwordField("Lightness value (Fixed pt) - 0x%08X");
    if (TestBit(f, 7)) ShowDwordField("Contrast value (Fixed pt) - 0x%08X");
    if (TestBit(f, 6)) ShowFields(kHalftone);
    if (TestBit(f, 5)) ShowFields(kDither);
}

// Equation content: bits 15 to 11 add the prefix and render overrides, base font size, color and
// rotation.
void EquationContent() {
    ShowWordField("Size of EQUATION data = 0x%04X");
    const uint16_t f = ShowWordField("EQUATION override flags = 0x%04X");
    if (TestBit(f, 15)) PrefixOverrideBytes();
    if (TestBit(f, 14)) RenderOverrideBytes();
    if (TestBit(f, 13)) ShowWordField("Equation base font size - 0x%04X");
    if (TestBit(f, 12)) ShowDwordField("Equation color (RGBS) - 0x%08X");
    if (TestBit(f, 11)) ShowDwordField("Equation Rotation (Fixed pt) - 0x%08X");
}

// False when an unknown content kind ends the whole box detail.
bool BoxContent(Box&) {
    // Content flags: bit 15 adds a mask and data pair, bit 14 a kind byte, bit 13 detail for that
    // kind, and bit 12 alignment bytes.
    ShowWordField("Size of Content data = 0x%04X");
    const uint16_t flags = ShowWordField("Content flags = 0x%04X");
    if (TestBit(flags, 15)) {
        ShowByteField("Content mask - 0x%02X");
        ShowByteField("Content data - 0x%02X");
    }
    // Stays 0 when bit 14 is clear, so a set bit 13 then shows no kind detail.
    uint8_t kind = 0;  // none read
    if (TestBit(flags, 14)) {
        kind = ReadFieldByte();
        // Kinds 1, 3 and 4 are known. Any other byte prints the unknown type line and returns
        // false.
        switch (kind) {
            case 1: ShowLine(Text(Msg::TypeTextBox)); break;
            case 3: ShowLine("Type: IMAGE"); break;
            case 4: ShowLine(Text(Msg::TypeEquation)); break;
            default: ShowLine(Text(Msg::TypeUnknown)); return false;
        }
    }
    // The kind detail depends on the kind byte read above; a kind of 0 matches none of the three.
    if (TestBit(flags, 13)) {
        if (kind == 1) TextBoxContent();
        if (kind == 3) ImageContent();
        if (kind == 4) EquationContent();
    }
    if (TestBit(flags, 12)) {
        ShowByteField("Content Alignment info mask - 0x%02X");
        ShowByteField("Content Alignment info data - 0x%02X");
    }
    return true;
}

// Three optional groups under bits 15, 14 and 13; the caption size word is shown but not used as a
// bound.
bool BoxCaption(Box&) {
    ShowWordField("Size of Caption data = 0x%04X");
    const uint16_t flags = ShowWordField("Caption flags = 0x%04X");
    if (TestBit(flags, 15)) {
        ShowByteField("Caption ID flag mask = 0x%02X");
        ShowByteField("Caption ID flag data = 0x%02X");
    }
    if (TestBit(flags, 14)) {
        ShowByteField("Caption Pos flags = 0x%02X");
        ShowWordField("Caption alignment Offset  = 0x%04X");
    }
    if (TestBit(flags, 13)) {
        ShowByteField("Caption formatting flags = 0x%02X");
        ShowWordField("Caption formatting data  = 0x%04X");
    }
    return true;
}

// The border, fill, wrapping and grouping sections: what their fields and
// blocks take comes off their size; a positive rest is dumped.
bool BoxBorder(Box&) {
    // The border size opens a block, so bytes left over after the ID bytes and the template
    // override are dumped at the end.
    const SizedBlock block = BeginSizedBlock(ShowWordField(SharedText(Msg::BorderDataSize)));
    const uint16_t flags = ShowWordField(SharedText(Msg::BorderFlags));
    if (TestBit(flags, 15)) {
        ShowByteField("  Border ID flag override mask = 0x%02X");
        ShowByteField("  Border ID flag override data = 0x%02X");
    }
    // The byte count returned by DescribeTemplateOverride is not needed here, because the
    // enclosing block already tracks the position.
    if (TestBit(flags, 14)) DescribeTemplateOverride();
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
    return true;
}

// Bit 15 adds a prefix override, and bit 14 a fill template override parsed by FillOverride in its
// box variant.
bool BoxFill(Box&) {
    const SizedBlock block = BeginSizedBlock(ShowWordField("Size of Fill data = 0x%04X"));
    const uint16_t flags = ShowWordField("Fill flags = 0x%04X");
    if (TestBit(flags, 15)) {
        ShowLine(Text(Msg::BoxFillPrefixOverrideData));
        ShowByteField("Prefix mask = 0x%02X");
        // Bit 0 of the prefix data byte means the fill data is held in the prefix, and a line says
        // so.
        if (TestBit(ShowByteField("Prefix data = 0x%02X"), 0)) ShowLine(Text(Msg::FillDataInPrefix));
    }
    if (TestBit(flags, 14)) FillOverride(kBoxFill);
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
    return true;
}

// Bit 15 adds the ID override pair, and bit 14 the wrapping mask and data bytes.
bool BoxWrapping(Box&) {
    const SizedBlock block = BeginSizedBlock(ShowWordField("Size of Wrapping data = 0x%04X"));
    const uint16_t flags = ShowWordField("Wrapping flags = 0x%04X");
    if (TestBit(flags, 15)) {
        ShowByteField(SharedText(Msg::IdOverrideMask));
        ShowByteField(SharedText(Msg::IdOverrideData));
    }
    if (TestBit(flags, 14)) {
        ShowByteField("Wrapping flags MASK= 0x%02X");
        const uint8_t wrap = ShowByteField("Wrapping flags DATA= 0x%02X");
        // Bit 4 of the wrap data picks contour or square wrapping, and its low three bits index
        // kWrapKinds.
        ShowEitherOr(wrap, 4, "   Contour wrapped", "   Square wrapped");
        ShowName(kWrapKinds, wrap & 7);
    }
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
    return true;
}

// The first word is normally the section's size, but a value of 257 or more is taken as the flags
// word itself.
bool BoxHypertext(Box&) {
    const uint16_t word = ShowWordField("Size of hypertext wrap data = 0x%04X");
    uint16_t flags = word;
    // A word of 257 or more is the flags: the section then has no size,
    // and no rest is dumped.
    const SizedBlock block = BeginSizedBlock(word < 257 ? word : 0);
    if (word < 257) {
        flags = ShowWordField("hypertext wrap override flags = 0x%04X");
    } else {
        ShowFinding(Text(Msg::NoHypertextSizeWord), kTagDamage);
        ShowLine(Format<Msg::HypertextOverrideFlags>(static_cast<unsigned>(word)));
    }
    if (TestBit(flags, 15)) {
        ShowByteField(SharedText(Msg::IdOverrideMask));
        ShowByteField(SharedText(Msg::IdOverrideData));
    }
    if (TestBit(flags, 14)) ShowByteField("hypertext flags override DATA= 0x%02X");
    // With no size word there is no rest. Otherwise only a rest of 1 to 15 bytes is dumped; larger
    // or negative values are left alone.
    const int64_t rest = word < 257 ? block.Rest() : 0;
    if (rest >= 1 && rest <= 15) HexDumpField("HEX data", rest);
    return true;
}

// Bit 15 adds mask and data words and bit 14 a count word, all inside a sized block whose rest is
// dumped.
bool BoxGrouping(Box&) {
    const SizedBlock block = BeginSizedBlock(ShowWordField("Size of Grouping data = 0x%04X"));
    const uint16_t flags = ShowWordField("Grouping flags = 0x%04X");
    if (TestBit(flags, 15)) {
        ShowWordField("flags MASK= 0x%04X");
        ShowWordField("flags DATA= 0x%04X");
    }
    if (TestBit(flags, 14)) ShowWordField("COUNT = 0x%04X");
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
    return true;
}

// The box's draw object is parsed with the default draw section list.
bool BoxDrawObject(Box&) {
    DescribeDrawObject();
    return true;
}

// The size counts only the bytes after the size word, and all of them are hex dumped.
bool BoxActiveX(Box&) {
    const uint16_t size = ShowWordField("Size of Active X Control data = 0x%04X");
    if (size != 0) HexDumpField("Rest of the data in HEX", size);
    return true;
}

// This size includes the flags word, so size minus 2 bytes of data follow it. A size of 2 or less
// dumps nothing.
bool BoxUndocumented(Box&) {
    const uint16_t size = ShowWordField("Size of UNDOCUMENTED data = 0x%04X");
    ShowWordField("UNDOCUMENTED flags = 0x%04X");
    if (size > 2) HexDumpField("HEX data", int64_t{size} - 2);
    return true;
}

// Box sections visited from bit 15 down to bit 0. The entries with a null handler print only their
// title, and BoxContent can stop the walk.
constexpr FlagSection<Box> kBoxSections[] = {
    {15, "BOX COUNTER DATA", &BoxCounter},
    {14, "BOX POSITIONING DATA", &BoxPositioning},
    {13, "BOX CONTENT DATA", &BoxContent},
    {12, "BOX CAPTION DATA", &BoxCaption},
    {11, SharedText(Msg::BoxBorderData), &BoxBorder},
    {10, "BOX FILL DATA", &BoxFill},
    {9, "BOX WRAPPING DATA", &BoxWrapping},
    {8, "BOX HYPERTEXT WRAP DATA", &BoxHypertext},
    {7, "BOX HTML DATA (No local: uses prefix data only)", nullptr},
    {6, "BOX GROUPING DATA", &BoxGrouping},
    {5, SharedText(Msg::BoxDrawObjectData), &BoxDrawObject},
    {4, "UANAME DATA (No local: uses prefix data only)", nullptr},
    {3, "SGML DATA (None: use prefix data only)", nullptr},
    {2, "OBJECT IS A SHAPE, (No local: uses prefix data in .qwg image)", nullptr},
    {1, "Active X Control Data", &BoxActiveX},
    {0, "UNDOCUMENTED DATA (BIT 0)", &BoxUndocumented},
};

// Two words: the override and wrap rect data size, then the override data size.
constexpr FieldRow kBoxHead[] = {WordRow("Size of override and wrap rect data = 0x%04X"),
                                 WordRow(SharedText(Msg::OverrideDataSize))};
// One platform rectangle is four offset words, the 8 bytes passed as the item size.
constexpr FieldRow kPlatformRect[] = {
    WordRow("Left   offset from rect to box = 0x%04X"), WordRow("Right  offset from rect to box = 0x%04X"),
    WordRow("Top    offset from rect to box = 0x%04X"), WordRow("Bottom offset from rect to box = 0x%04X")};

// The deletable part in detail: the valid mark 0x45 and exactly 36 more
// bytes before the trailer.
bool BoxDeletableDetail() {
    // The detail is decoded only when the cursor is inside the data and the byte under it is the
    // valid mark 0x45; otherwise the caller uses the generic dump.
    if (!CursorInside() || GetU8(D().base, static_cast<size_t>(At())) != 0x45) return false;
    // The function's size must also equal the cursor offset plus 40; any other size falls back to
    // the generic dump.
    if (int64_t{FunctionSize()} != At() + 1 + 39) return false;
    ShowBlank();
    ShowLine(Text(Msg::DeletableDataInDetail));
    // This shows the 0x45 mark that was already checked above.
    ShowByteField("Valid mark DATA= 0x%02X");
    ShowByteField("Revision # = 0x%02X");
    ShowLine(Text(Msg::RelativeToXYWidthHeight));
    // Each quad is four words of X, Y, width and height, as the line printed above says.
    ShowWordQuad("Box Pos        (page): 0x%04X 0x%04X 0x%04X 0x%04X");
    ShowWordQuad("Content Pos     (box): 0x%04X 0x%04X 0x%04X 0x%04X");
    ShowWordQuad("Caption Pos     (box): 0x%04X 0x%04X 0x%04X 0x%04X");
    ShowWordQuad("Outside spacing(page): 0x%04X 0x%04X 0x%04X 0x%04X");
    ShowByteField("Column # box is in = 0x%02X");
    ShowWordField("Box edit # (0 rel) = 0x%04X");
    return true;
}

}  // namespace

// The default entry point, driven by kBoxSections.
void DescribeBoxFunction(std::span<const uint8_t>) { DescribeBoxFunctionWith(kBoxSections); }

// Exposes the default box sections so callers can pass a changed list to DescribeBoxFunctionWith.
std::span<const BoxSection> BoxSections() { return kBoxSections; }

// Fourteen reserved bytes and the head words come first, then the flag-driven sections, the
// platform rectangles, and the deletable part.
void DescribeBoxFunctionWith(std::span<const BoxSection> sections) {
    HexDumpField("reserved data area (14 bytes)", 14);
    ShowFields(kBoxHead);
    Box box;
    // When the section walk reports failure, as after an unknown content kind, the function ends
    // here and the rectangles and deletable part are not shown.
    if (!ShowFlagSections<Box>(ShowWordField("Box override flags = 0x%04X"), sections, box,
                               SectionTitle::AfterBlank))
        return;
    ShowBlank();
    // The rectangle count is followed by that many 8-byte rectangles.
    const uint16_t rects = ShowWordField("Platform rectangles = 0x%04X");
    ShowCountedItems(rects, 8, [](uint32_t) { ShowFields(kPlatformRect); });
    // When the fixed deletable layout does not match, the generic deletable dump is shown instead.
    if (!BoxDeletableDetail()) ShowDeletableData();
}

// ---- Template override (shared with the box style packet) -----------------------

namespace {

// The template sections mirror the border template sections: bits 15 to 8, each run when its bit
// is set.
bool TemplateIdBytes(int&) {
    ShowByteField("Template ID flag override mask = 0x%02X");
    ShowByteField("Template ID flag override data = 0x%02X");
    return true;
}
bool TemplateFlagBytes(int&) {
    ShowByteField("Template flag override mask = 0x%02X");
    ShowByteField("Template flag override data = 0x%02X");
    return true;
}
bool TemplateCorner(int&) {
    ShowWordField("Corner Radius = 0x%04X");
    return true;
}
// Four inside spacing words, 8 bytes.
constexpr FieldRow kTemplateInside[] = {
    WordRow("Left   Inside Spacing = 0x%04X"), WordRow("Right  Inside Spacing = 0x%04X"),
    WordRow("Top    Inside Spacing = 0x%04X"), WordRow("Bottom Inside Spacing = 0x%04X")};
constexpr FieldRow kTemplateOutside[] = {
    WordRow("Left   Outside Spacing = 0x%04X"), WordRow("Right  Outside Spacing = 0x%04X"),
    WordRow("Top    Outside Spacing = 0x%04X"), WordRow("Bottom Outside Spacing = 0x%04X")};
bool TemplateInside(int&) { return ShowFields(kTemplateInside), true; }
bool TemplateOutside(int&) { return ShowFields(kTemplateOutside), true; }
// The shadow type byte has no hex line of its own; its name line stands for it, with an
// unknown-type fallback.
bool TemplateShadow(int&) {
    ShowName(kTemplateShadows, ReadFieldByte(), "Drop Shadow Type: Unknown");
    ShowWordField("Shadow Thickness = 0x%04X");
    ShowRgbsField("Shadow color = RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)");
    return true;
}
bool TemplateColor(int&) {
    ShowRgbsField("Border override color = RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)");
    return true;
}
bool TemplateVerticalShadow(int&) {
    ShowWordField("Shadow Vertical Thickness = 0x%04X");
    return true;
}
// Visited from bit 15 down to bit 8, with no titles; each handler prints its own lines.
constexpr FlagSection<int> kTemplateSections[] = {
    {15, nullptr, &TemplateIdBytes}, {14, nullptr, &TemplateFlagBytes}, {13, nullptr, &TemplateCorner},
    {12, nullptr, &TemplateInside},  {11, nullptr, &TemplateOutside},   {10, nullptr, &TemplateShadow},
    {9, nullptr, &TemplateColor},    {8, nullptr, &TemplateVerticalShadow},
};

}  // namespace

// Parses one sized template override and returns the number of bytes it moved the cursor,
// including the size word and any dumped rest.
int64_t DescribeTemplateOverride() {
    // The starting cursor is saved so the return value is the distance moved, even when the fields
    // read more than the size word states.
    const int64_t start = At();
    const SizedBlock block = BeginSizedBlock(ShowWordField("Size of Template override data = 0x%04X"));
    int none = 0;
    ShowFlagSections<int>(ShowWordField("Template override flags = 0x%04X"), kTemplateSections, none);
    DumpRemainder("HEX data", block.Rest(), Remainder::PositiveOnly);
    return At() - start;
}

}  // namespace engine
