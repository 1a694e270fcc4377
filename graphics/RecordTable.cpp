// The handler of each record type: its title, its expected length, and its
// fields as rows or a handler of its own where the reading branches.

#include "graphics/ChartStyle.h"
#include "graphics/Handlers.h"
#include "graphics/Records.h"

namespace graphics {

namespace {

using namespace rows;

// With first 1, chart data byte 1 names "Version 1 " and 3 names "Version 3 "; 0 and anything
// above 3 give "Unknown ".
constexpr const char* kChartData[] = {"Version 1 ", "Version 2 ", "Version 3 "};
constexpr NameTable kChartDataNames{kChartData, "Unknown ", 1};
// Eleven names for bytes 0 to 10, where 3 to 9 read "Custom" and 10 "Arrow"; bytes above 10 fall
// to the "Custom" default.
constexpr const char* kLineCaps[] = {"Flat",   "Round",  "Square", "Custom", "Custom", "Custom",
                                     "Custom", "Custom", "Custom", "Custom", "Arrow"};
constexpr NameTable kLineCapNames{kLineCaps, "Custom"};
// Bytes 0 to 3 are named; kLineJoinRange below checks the same bounds before the value is shown.
constexpr const char* kLineJoins[] = {"None", "Bevel", "Miter", "Round"};
constexpr NameTable kLineJoinNames{kLineJoins, "Custom"};

// Six coordinates in two groups of three shared labels, then the flags word; each Bit row tests a
// mask against that word, the last value read, so flags 3 show both set lines and 0 both clear
// ones.
constexpr FieldRow kGrid[] = {
    Coord(engine::SharedText(engine::Msg::GridOffset)), Coord(engine::SharedText(engine::Msg::GridSize)), Coord(engine::SharedText(engine::Msg::GridDisplayInterval)),
    Coord(engine::SharedText(engine::Msg::GridOffset)), Coord(engine::SharedText(engine::Msg::GridSize)), Coord(engine::SharedText(engine::Msg::GridDisplayInterval)),
    WordValue("Grid Flags = "),
    Bit(1, "%sDisplay Grid ", "%sDon't Display Grid "),
    Bit(2, "%sSnap Objects to Grid ", "%sDon't Snap Objects to Grid "),
};
// The format has no leading "%s", so its indentation is the literal spaces and the row is not
// marked indented.
constexpr FieldRow kObjectLink[] = {Word("    Packet ID of Prefix Filename Packet = %u ")};
// The byte after the label is shown by its name alone, then whatever remains of the record is hex
// dumped.
constexpr FieldRow kChartDataFields[] = {
    Text("%sChart Data ID = "),
    ByteName(kChartDataNames),
    HexRest(),
};
// Only the entity head; rows 20 and 26 share it.
constexpr FieldRow kCharacterized[] = {Characterize()};
constexpr FieldRow kClipRegion[] = {Characterize(), Area("Region Extents", "Clip Region", "Clip Region Size")};
// The area has no title and uses the corner labels; the two radii follow it under their own title.
constexpr FieldRow kRectangle[] = {
    Characterize(),
    Area(nullptr, "Rectangle", "Rectangle Size", kCorners),
    Title("Corner Radius"),
    Coord("        Horizontal Corner Radius ="),
    Coord("        Vertical Corner Radius   ="),
};
constexpr FieldRow kBitmap[] = {
    Characterize(),
    Area("Bitmap Area", "Bitmap Area", "Bitmap Area Size"),
    Title("Bitmap Resolution"),
    Word("%sX Resolution = %4xh (%5u) "),
    Word("%sY Resolution = %4xh (%5u) "),
};
// Area label and box check use the same shared text; setting the text kind is the record's last
// step.
constexpr FieldRow kTextBlock[] = {Characterize(), Area(engine::SharedText(engine::Msg::TextBlockArea), engine::SharedText(engine::Msg::TextBlockArea), "Text Block Size"),
                                   SetTextKind()};
// Reads and drops the rest of the record; both No-op rows use it.
constexpr FieldRow kSkip[] = {Skip()};
constexpr FieldRow kHex[] = {HexRest()};
// Named formats take the value then its name, as "%3u - %s"; without a leading "%s" NamedFormat
// leaves the row unindented and the literal spaces do the indenting.
constexpr FieldRow kPenStyle[] = {WordNamed("        Pen Style  = %3u - %s ", kPenStyleNames)};
constexpr FieldRow kPenPattern[] = {WordLabelNamed("Pen Pattern =", kPatternNames)};
constexpr FieldRow kBrushPattern[] = {WordLabelNamed("Brush Pattern =", kPatternNames)};
constexpr FieldRow kPenSize[] = {WordValue("Pen Width  = "), WordValue("Pen Height = ")};
// Two unsigned 16.16 values, eight bytes in all, matching the length 8 that row 44 gives.
constexpr FieldRow kWidePenSize[] = {UFixed("    Pen Width ="), UFixed("    Pen Height =")};
constexpr FieldRow kLineCap[] = {
    ByteNamed("        Initial Line Cap Style   = %3u - %s ", kLineCapNames),
    ByteNamed("        Terminal Line Cap Style   = %3u - %s ", kLineCapNames),
};
// Checks the join byte against 0 to 3, the same span the name table covers.
constexpr RangeCheck kLineJoinRange{0, 3, "Line Join Style"};
constexpr FieldRow kLineJoin[] = {ByteNamed("        Line Join Style  = %3u - %s ", kLineJoinNames, &kLineJoinRange)};
constexpr FieldRow kHorizontalLine[] = {Coord("        Y:  ="), Coord("        X1: ="), Coord("        X2: =")};
constexpr FieldRow kVerticalLine[] = {Coord("        X:  ="), Coord("        Y1: ="), Coord("        Y2: =")};
// The Bit row tests mask 1 of the poster flags byte and shows only with detail on; the two page
// bytes follow the margins and form size.
constexpr FieldRow kPoster[] = {
    Byte("%sPoster Flags = %4xh (%5u) "),
    Bit(1, "%sPoster Mode is On ", "%sPoster Mode is Off ", kFieldDetail),
    Title("Poster Margins"),
    Coord("Left   ="), Coord("Right  ="), Coord("Top    ="), Coord("Bottom ="),
    Title("Poster Form Size"),
    Coord("Width  ="), Coord("Length ="),
    Byte("%sPoster Page Height = %u "),
    Byte("%sPoster Page Width  = %u "),
};
// One byte and one dword, five bytes, matching the length 5 of row 57; the Bit rows test masks of
// the dword, the last value read, one step in, each shown only with detail on.
constexpr FieldRow kImageState[] = {
    Byte("%sOriginal File Format = %4xh (%5u) "),
    Dword("%sImage State Flags = %8lxh (%9lu) "),
    In(),
    Bit(0x1, "%sTransform all Bitmaps for Editing ", kFieldDetail),
    Bit(0x2, "%sFormat Text before display ", kFieldDetail),
    Bit(0x01000000, "%sThis file created by QWCORP Conversions ", kFieldDetail),
    Out(),
};
// WordPair reads two words and prints each twice, hex then decimal: tiles 2 and 3 give "0x0002
// 0x0003 (    2     3)".
constexpr FieldRow kBrushTexture[] = {
    Word("%sBrush Texture Index = 0x%04x (%5u) "),
    Byte("%sStyle = 0x%02x (%3u) "),
    WordPair("%sNumber Tiles = 0x%04x 0x%04x (%5u %5u) "),
};
// One alignment byte then four reference words, each shown in hex and decimal.
constexpr FieldRow kTextureAlignment[] = {
    Byte("%sAlignment = 0x%02x (%3u) "),
    Word("%sHorziontal Reference = 0x%04x (%5u) "),
    Word("%sVertical Reference = 0x%04x (%5u) "),
    Word("%sHorziontal Object Reference = 0x%04x (%5u) "),
    Word("%sVertical Object Reference = 0x%04x (%5u) "),
};
constexpr FieldRow kPenTexture[] = {Word("%sPen Texture Index = 0x%04x (%5u) ")};

// N is taken from the array, so the row count stored with the title always matches the field list
// handed to DumpFieldRecord.
template <size_t N>
constexpr RecordRow Rows(const char* title, uint16_t length, const FieldRow (&f)[N]) {
    return {title, length, DumpFieldRecord, f, static_cast<uint16_t>(N)};
}
// The body is a template argument, so each Framed instance is a plain function with that body
// fixed; such a row carries no field list.
template <RecordBody body>
constexpr RecordRow Code(const char* title, uint16_t length) {
    return {title, length, Framed<body>};
}

// The position in this array is the record type, so the index comments must stay in step with the
// order. kAnyLength rows accept any header length; the others give the length expected, such as 4
// for single and 8 for double precision colors, which share DumpColorRecord. Row 0 has no handler,
// and End QWG Data has length 0 with DumpFieldRecord and no field rows.
constexpr RecordRow kRows[kRecordTableRows] = {
    /*  0 */ {nullptr, kAnyLength, nullptr},
    /*  1 */ Code<DumpStart>("Start QWG Data", kAnyLength),
    /*  2 */ {"End QWG Data", 0, DumpFieldRecord},
    /*  3 */ Code<DumpFormSettings>("Form Settings", kAnyLength),
    /*  4 */ Code<DumpRulerSettings>("Ruler Settings", kAnyLength),
    /*  5 */ Rows("Grid Settings", kAnyLength, kGrid),
    /*  6 */ Code<DumpLayer>("Layer", kAnyLength),
    /*  7 */ Rows("Object Link", kAnyLength, kObjectLink),
    /*  8 */ Code<DumpPenStyleDef>("Pen Style Definition", kAnyLength),
    /*  9 */ Code<DumpPatternDef>("Pattern Definition", kAnyLength),
    /* 10 */ Code<DumpComment>("Comment", kAnyLength),
    /* 11 */ Code<DumpColorTransfer>("Color Transfer", kAnyLength),
    /* 12 */ Code<DumpColorPalette>("Color Palette", kAnyLength),
    /* 13 */ Code<DumpColorPalette>("Double Precision Color Palette", kAnyLength),
    /* 14 */ Code<DumpBitmapData>("Bitmap Data", kAnyLength),
    /* 15 */ Code<DumpTextData>("Text Data", kAnyLength),
    /* 16 */ Code<DumpChartStyle>("Chart Style", kAnyLength),
    /* 17 */ Rows("Chart Data", kAnyLength, kChartDataFields),
    /* 18 */ Code<DumpObjectImage>("Object Image", kAnyLength),
    /* 19 */ Rows("Clip Region", kAnyLength, kClipRegion),
    /* 20 */ Rows("Clip Path", kAnyLength, kCharacterized),
    /* 21 */ Code<DumpPolyline>("Polyline", kAnyLength),
    /* 22 */ Code<DumpPolyspline>("Polyspline", kAnyLength),
    /* 23 */ Code<DumpPolycurve>("Polycurve", kAnyLength),
    /* 24 */ Rows("Rectangle", kAnyLength, kRectangle),
    /* 25 */ Code<DumpArc>("Arc", kAnyLength),
    /* 26 */ Rows("Compound Polygon", kAnyLength, kCharacterized),
    /* 27 */ Rows("Bitmap", kAnyLength, kBitmap),
    /* 28 */ Code<DumpTextLine>("Text Line", kAnyLength),
    /* 29 */ Rows("Text Block", kAnyLength, kTextBlock),
    /* 30 */ Code<DumpTextPath>("Text Path", kAnyLength),
    /* 31 */ Code<DumpChart>("Chart", kAnyLength),
    /* 32 */ Code<DumpGroup>("Group", kAnyLength),
    /* 33 */ Code<DumpObjectCapsule>("Object Capsule", kAnyLength),
    /* 34 */ Code<DumpFontSettings>("Font Settings", kAnyLength),
    /* 35 */ Rows("No-op", kAnyLength, kSkip),
    /* 36 */ Rows("No-op", kAnyLength, kSkip),
    /* 37 */ Code<DumpColorRecord>(engine::SharedText(engine::Msg::PenForegroundColor), 4),
    /* 38 */ Code<DumpColorRecord>("Double Precision Pen Foreground Color", 8),
    /* 39 */ Code<DumpColorRecord>("Pen Background Color", 4),
    /* 40 */ Code<DumpColorRecord>("Double Precision Pen Background Color", 8),
    /* 41 */ Rows("Pen Style", 2, kPenStyle),
    /* 42 */ Rows("Pen Pattern", 2, kPenPattern),
    /* 43 */ Rows("Pen Size", 4, kPenSize),
    /* 44 */ Rows("Double Precision Pen Size", 8, kWidePenSize),
    /* 45 */ Rows("Line Cap", 2, kLineCap),
    /* 46 */ Rows("Line Join", 1, kLineJoin),
    /* 47 */ Code<DumpBrushGradient>("Brush Gradient", kAnyLength),
    /* 48 */ Code<DumpBrushGradient>("Double Precision Brush Gradient", kAnyLength),
    /* 49 */ Code<DumpBrushForeground>("Brush Foreground Color", kAnyLength),
    /* 50 */ Code<DumpBrushForeground>("Double Precision Brush Foreground Color", kAnyLength),
    /* 51 */ Code<DumpColorRecord>("Brush Background Color", 4),
    /* 52 */ Code<DumpColorRecord>("Double Precision Brush Background Color", 8),
    /* 53 */ Rows("Brush Pattern", 2, kBrushPattern),
    /* 54 */ Rows("Horizontal Line", kAnyLength, kHorizontalLine),
    /* 55 */ Rows("Vertical Line", kAnyLength, kVerticalLine),
    /* 56 */ Rows("Poster Settings", kAnyLength, kPoster),
    /* 57 */ Rows("Image State", 5, kImageState),
    /* 58 */ Rows("Envelope Definition", kAnyLength, kHex),
    /* 59 */ Rows("Envelope", kAnyLength, kHex),
    /* 60 */ Code<DumpTextureDef>("Texture Definition", kAnyLength),
    /* 61 */ Rows("Brush Texture", kAnyLength, kBrushTexture),
    /* 62 */ Rows("Texture Alignment", kAnyLength, kTextureAlignment),
    /* 63 */ Rows("Pen Texture", kAnyLength, kPenTexture),
    /* 64 */ Rows("Chart Style 7 (Hex display only)", kAnyLength, kHex),
    /* 65 */ Rows("Chart Data 7 (Hex display only)", kAnyLength, kHex),
    /* 66 */ Code<DumpShapeObject>("Shape Object", kAnyLength),
    /* 67 */ Rows("Text In Shape (Hex display only)", kAnyLength, kHex),
    /* 68 */ Rows(engine::SharedText(engine::Msg::UnknownFunction), kAnyLength, kHex),
    /* 69 */ Rows(engine::SharedText(engine::Msg::UnknownFunction), kAnyLength, kHex),
    /* 70 */ Rows(engine::SharedText(engine::Msg::UnknownFunction), kAnyLength, kHex),
};

}  // namespace

// Returns the whole table as a span over the static array, valid for the program's life.
std::span<const RecordRow> SalvinoRecordTable() { return kRows; }

}  // namespace graphics
