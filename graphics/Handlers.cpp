/*
 * Prints the records of a graphics stream. Each record is framed by RunFramed: title, length read,
 * then a body one indent level in. Simple records run a FieldRow table through RunFields; the
 * others have hand-written bodies whose layout depends on counts, flags or lengths. All of them
 * share GraphicsState through Gfx(). DumpStart sets the precision that every later coordinate read
 * uses. DumpObjectCapsule fills a capsule table that later DumpObjectImage records consume in
 * order through imageIndex. Reads return 0 once the data has ended, and counted arrays are clipped
 * to what the record holds by FittingElements and StopAtRecordEnd.
 */
#include "graphics/Handlers.h"

#include <algorithm>
#include <string>

#include "engine/Format.h"
#include "engine/ShapeNames.h"
#include "graphics/Dialect.h"
#include "graphics/Fields.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsState.h"
#include "graphics/Reader.h"

namespace graphics {

namespace {

// The 16 named pen styles, looked up through kPenStyleNames.
constexpr const char* kPenStyles[] = {
    "solid [291,0]", "biggest dash [218,73]", "big dash [145,73]", "medium dash [73,73]",
    "small dash [36,36]", "smallest dash [18,18]", "dotted [18,55]", "three dots [18,55,18,55,18,127]",
    "dash dot [164,55,18,55]", "dash dot dot [145,36,18,36,18,36]", "dash dash dot [91,55,91,55,18,55]",
    "dash dash dot dot [91,36,91,36,18,36,18,36]", "big & little dash [182,73,73,73]",
    "big little little dash [182,36,55,36,55,36]", "big big little dash [255,73,266,73,73,73]",
    "big big little little dash [273,36,273,36,55,36,55,36]",
};
constexpr const char* kPatterns[] = {
    " - solid ", " - 50% gray ", " - 25% gray ", " - 12% gray ", " - cross stitch 1 ", " - cross stitch 2 ",
    " - cross stitch 3 ", " - cross stitch 4 ", " - lines 1 ", " - lines 2 ", " - lines 3 ", " - lines 4 ",
    " - lines 5 ", " - lines 6 ", " - lines 7 ", " - lines 8 ", " - checker board 1 ", " - checker board 2 ",
    " - bricks 1 ", " - bricks 2 ", " - fish scales ", " - honey comb ", " - patio ", " - chain link ",
    " - weave ", " - plaid ", " - balls ", " - mesh ", " - crosses ", " - triangles ", " - waves ", " - arches ",
};
constexpr const char* kFormats[] = {
    "Quillwright 1.X Graphic", "Quillwright 2.X Graphic", "Unknown", "Unknown", "Unknown",
    "Microsoft Windows 3.0 Bitmap", "Computer Graphics Metafile", "Dr. Halo PIC", "AutoCad",
    "Encapsulated PostScript", "GEM Draw", "CompuServe Graphics Interchange", "Hewlett-Packard Graphics Language",
    "GEM Paint", "Lasergraphics Language", "Microsoft Windows Paint", "NeXT TIFF Format",
    "Microsoft Windows OLE 1.x", "PC Paintbrush", "Lotus 1-2-3 PIC", "Macintosh Quickdraw Picture",
    "Presentation Manager Metafile", "Macintosh MacPaint", "PC Paint Plus", "PostScript",
    "Scan Conversion Object Description", "Sun Raster Image", "TrueVision TGA", "Tagged Image File",
    "General Parametrics Enhanced NAPLPS", "Windows Metafile", "X Windows Bitmap", "Unknown",
    "Microsoft Windows OLE 2.x",
};
constexpr const char* kBitsPerPixel[] = {"1", "2", "4", "8", "16", "16", "16", "24", "32", "48", "64"};
constexpr NameTable kBitsPerPixelNames{kBitsPerPixel, "??", 1};
constexpr const char* kHorizontal[] = {"Left ", "Center ", "Right "};
constexpr const char* kHorizontalPath[] = {"Left ", "Center ", "Right ", "Full "};
constexpr const char* kVertical[] = {"Top ", "Cap ", "X Line ", "BaseLine ", "Bottom "};
constexpr NameTable kHorizontalNames{kHorizontal, "Undefined "};
constexpr NameTable kHorizontalPathNames{kHorizontalPath, "Undefined "};
constexpr NameTable kVerticalNames{kVertical, "Undefined "};
constexpr const char* kChartTypes[] = {"Data Chart", "Text Chart", "Organizational Chart"};
constexpr NameTable kChartTypeNames{kChartTypes, "Unknown"};
constexpr const char* kGradients[] = {
    " - None ", " - Linear (parallel bands) ", " - Polygonal (convergent polygons) ", " - Concentric Circles ",
    " - Convergent Circles ", " - Concentric Ellipses ", " - Convergent Ellipses ", " - Concentric Squares ",
    " - Convergent Squares ", " - Concentric Rectangles ", " - Convergent Rectangles ",
};
constexpr NameTable kGradientNames{kGradients, " - Unknown "};

using engine::Format;

// Header lines gate the plain value lines; DetailLines also needs the detail flag.
bool Lines() { return !Gfx().headerLinesOff; }
bool Older() { return CurrentDumpDialect().olderHandlers; }
bool DetailLines() { return !Gfx().headerLinesOff && Gfx().detail; }
// After the end of data, each read helper returns 0 without reading. A handler then keeps its
// field order and prints zeros rather than stopping.
uint32_t Byte() { return Gfx().endOfData ? 0 : static_cast<uint8_t>(ReadQwgByte()); }
uint32_t Word() { return Gfx().endOfData ? 0 : static_cast<uint16_t>(ReadQwgWord()); }
uint32_t Dword() { return Gfx().endOfData ? 0 : ReadQwgDword(); }
uint32_t Coord() { return Gfx().endOfData ? 0 : ReadCoordinate(Gfx().precision); }
// Matches ReadCoordinate: 4 bytes in double precision, 2 in single.
uint32_t CoordSize() { return Gfx().precision == Precision::Double ? 4 : 2; }

// n bytes read and dropped, counted.
void Drop(uint32_t n) {
    GraphicsState& g = Gfx();
    // Nothing is dropped for zero bytes or after the end of data.
    if (n == 0 || g.endOfData) return;
    // The hex flag is cleared around HexDumpRest, so the bytes are consumed without being printed;
    // the flag is then restored.
    const int saved = g.hexDump;
    g.hexDump = 0;
    g.out.HexDumpRest(n);
    g.hexDump = saved;
}

// The bytes left in the record, dumped (or dropped without the hex flag).
void HexLeft() { Out().HexDumpRest(RecordLeft()); }

// Indentation, then the text with the value for each conversion.
void ValueLine(const FieldRow& r, unsigned v) {
    DumpPrinter& out = Out();
    if (r.flags & kFieldIndented)
        out.EmitFormatted(r.text, out.Indentation().c_str(), v, v, v, v);
    else
        out.EmitFormatted(r.text, v, v, v, v);
}
// The same as ValueLine, but for dword rows whose text uses long conversions.
void LongLine(const FieldRow& r, unsigned long v) {
    DumpPrinter& out = Out();
    if (r.flags & kFieldIndented)
        out.EmitFormatted(r.text, out.Indentation().c_str(), v, v, v, v);
    else
        out.EmitFormatted(r.text, v, v, v, v);
}
// An indented text is used as a format with the indentation as its one argument; otherwise the
// text is printed as is.
void TextLine(const char* text, bool indented) {
    DumpPrinter& out = Out();
    if (indented)
        out.EmitFormatted(text, out.Indentation().c_str());
    else
        out.EmitFormatted("%s", text);
}
// The value, then its name from the row's table.
void NamedLine(const FieldRow& r, unsigned v) {
    DumpPrinter& out = Out();
    const char* name = (*r.names)(v);
    if (r.flags & kFieldIndented)
        out.EmitFormatted(r.text, out.Indentation().c_str(), v, name);
    else
        out.EmitFormatted(r.text, v, name);
}

// ShowArea picks one of these three label sets by its labels argument: kCorners, kShapeCorners, or
// anything else for edges.
constexpr const char* kEdgeLabels[] = {engine::SharedText(engine::Msg::LeftEdge), engine::SharedText(engine::Msg::BottomEdge), engine::SharedText(engine::Msg::RightEdge),
                                       engine::SharedText(engine::Msg::TopEdge)};
constexpr const char* kCornerLabels[] = {"        LLeft X:  =", "        LLeft Y:  =", "        URight X: =",
                                         "        URight Y: ="};
constexpr const char* kShapeLabels[] = {"LLeft X:  =", "LLeft Y:  =", "URight X: =", "URight Y: ="};

// An area of four coordinates x1 y1 x2 y2 already read.
void ShowArea(const char* title, const char* check, const char* sizeTitle, uint32_t labels, bool shown,
              const uint32_t (&c)[4]) {
    DumpPrinter& out = Out();
    // With shown false the area prints nothing here, but the image check and size block below
    // still run.
    if (shown) {
        if (title) out.EmitBlockTitle(title);
        out.ChangeIndent(kIndentIn);
        const char* const* names = labels == rows::kCorners ? kCornerLabels
                                   : labels == rows::kShapeCorners ? kShapeLabels
                                                                   : kEdgeLabels;
        // Under the identity transform, edge labels use the compact edges form. EmitEdges takes
        // left, right, bottom, top, which are c[0], c[2], c[1], c[3].
        if (IsIdentityTransform() && labels == rows::kEdges) {
            out.EmitEdges(c[0], c[2], c[1], c[3]);
        } else {
            uint32_t t[4];
            TransformPoint(c[0], c[1], &t[0], &t[1]);
            TransformPoint(c[2], c[3], &t[2], &t[3]);
            // The before/after headings appear only when the transform changes the coordinates.
            if (!IsIdentityTransform()) {
                out.EmitIndented("%s", engine::Text(engine::Msg::BeforeTransformation));
                out.EmitIndented("%s", engine::Text(engine::Msg::AfterTransformation));
            }
            for (int i = 0; i < 4; ++i) out.EmitTransformedCoord(names[i], c[i], t[i]);
        }
        out.ChangeIndent(kIndentOut);
    }
    // The image check runs whether or not the area is shown.
    if (check) out.CheckBoxInImage(c[0], c[2], c[1], c[3], check);
    // The size block needs detail lines, independent of shown.
    if (sizeTitle && DetailLines()) {
        out.EmitBlockTitle(sizeTitle);
        out.ChangeIndent(kIndentIn);
        out.EmitWidthHeight(c[0], c[2], c[1], c[3]);
        out.ChangeIndent(kIndentOut);
    }
}

// Four coordinates in the current precision: x1, y1, x2, y2.
void ReadArea(uint32_t (&c)[4]) {
    for (uint32_t& v : c) v = Coord();
}

// A counted array of `size`-byte elements: as many as the record holds are
// read, `each` reading and showing one and saying whether the data went on;
// then the rest of the count is stopped at.
template <class Each>
void EachElement(uint32_t count, uint32_t size, Each each) {
    // The start is taken before any element is read, so StopAtRecordEnd measures count * size from
    // where the array began. For example, count 10 of size 4 with 12 bytes left gives fit 3, and
    // the 28 bytes that did not fit are passed on to StopAtRecordEnd.
    const uint32_t from = Gfx().bytePosition;
    const uint32_t fit = FittingElements(count, size);
    for (uint32_t i = 0; i < fit; ++i)
        if (!each(i)) break;
    StopAtRecordEnd(from, static_cast<uint64_t>(count) * size);
}

// The counted points of a poly record: read, shown and checked against the image.
template <class Show>
void EachPoint(uint32_t count, Show show) {
    // Each point is two coordinates. It is checked against the image even when lines are off.
    EachElement(count, 2 * CoordSize(), [&](uint32_t i) {
        const uint32_t x = Coord(), y = Coord();
        if (Gfx().endOfData) return false;
        uint32_t tx = 0, ty = 0;
        TransformPoint(x, y, &tx, &ty);
        if (Lines()) show(i, x, y, tx, ty);
        Out().CheckPointInImage(x, y, "Point");
        return true;
    });
}

}  // namespace

const NameTable kPenStyleNames{kPenStyles, "User defined (custom)"};
const NameTable kPatternNames{kPatterns, " - User defined (custom) "};
const NameTable kObjectFormatNames{kFormats, "Unknown", 1};

// last holds the most recent value read, so a BitSet row tests bits of the field before it. For
// example, a ByteLine reading 0x05 followed by BitSet rows with arg 4 and arg 2 shows the first
// row's text and the second row's other text, if it has one. Every read happens whether or not the
// row is shown, so the position never depends on the print flags.
void RunFields(std::span<const FieldRow> fields) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    uint32_t last = 0;
    for (const FieldRow& r : fields) {
        // A row is shown when header lines are on and it is either not detail-only or detail is
        // on.
        const bool show = !g.headerLinesOff && (!(r.flags & kFieldDetail) || g.detail);
        const bool indented = (r.flags & kFieldIndented) != 0;
        switch (r.kind) {
            case FieldKind::Title: if (show) out.EmitBlockTitle(r.text); break;
            // Indent rows change the indent even when nothing is shown, so In and Out stay paired.
            case FieldKind::In: out.ChangeIndent(kIndentIn); break;
            case FieldKind::Out: out.ChangeIndent(kIndentOut); break;
            case FieldKind::Text: if (show) TextLine(r.text, indented); break;
            case FieldKind::ByteLine: last = Byte(); if (show) ValueLine(r, last); break;
            case FieldKind::WordLine: last = Word(); if (show) ValueLine(r, last); break;
            case FieldKind::ShortLine:
                last = Word();
                // The word is sign-extended before it is passed, so a signed conversion in the
                // row's text shows 0xFFFF as -1.
                if (show) ValueLine(r, static_cast<unsigned>(static_cast<int16_t>(last)));
                break;
            case FieldKind::DwordLine: last = Dword(); if (show) LongLine(r, last); break;
            case FieldKind::ByteValue: last = Byte(); if (show) out.EmitWordValue(r.text, last, " "); break;
            case FieldKind::WordValue: last = Word(); if (show) out.EmitWordValue(r.text, last, " "); break;
            case FieldKind::ShortValue: last = Word(); if (show) out.EmitShortValue(r.text, last, " "); break;
            case FieldKind::CoordValue: last = Coord(); if (show) out.EmitCoordValue(r.text, last, " "); break;
            case FieldKind::FixedValue: last = Dword(); if (show) out.EmitFixedValue(r.text, last, " "); break;
            case FieldKind::UFixedValue: last = Dword(); if (show) out.EmitUFixedValue(r.text, last, " "); break;
            case FieldKind::ByteNamed:
                last = Byte();
                // The range check runs whether or not the row is shown.
                if (r.range) out.CheckRange(static_cast<int32_t>(last), r.range->lo, r.range->hi, r.range->label);
                if (show) NamedLine(r, last);
                break;
            case FieldKind::WordNamed: last = Word(); if (show) NamedLine(r, last); break;
            case FieldKind::WordLabelNamed:
                last = Word();
                if (show) out.EmitWordValue(r.text, last, (*r.names)(last));
                break;
            case FieldKind::ByteLabelNamed:
                last = Byte();
                if (show) out.EmitWordValue(r.text, last, (*r.names)(last));
                break;
            case FieldKind::BitSet:
                if (!show) break;
                if (last & r.arg)
                    TextLine(r.text, indented);
                else if (r.other)
                    TextLine(r.other, indented);
                break;
            case FieldKind::Area: {
                uint32_t c[4];
                ReadArea(c);
                // For an Area row, text is the title, other the image-check label, sizeTitle the
                // size block title and arg the label set.
                ShowArea(r.text, r.other, r.sizeTitle, r.arg, show, c);
                break;
            }
            case FieldKind::ByteName:
                last = Byte();
                if (show) out.EmitFormatted("%s", (*r.names)(last));
                break;
            case FieldKind::WordPair: {
                const unsigned a = Word(), b = Word();
                if (show) out.EmitFormatted(r.text, out.Indentation().c_str(), a, b, a, b);
                break;
            }
            case FieldKind::Characterization: ReadCharacterization(); break;
            case FieldKind::TextKind: g.textKind = 1; break;
            case FieldKind::Skip: Drop(RecordLeft()); break;
            case FieldKind::HexRest: HexLeft(); break;
        }
    }
}

// The row's expected length goes to ReadRecordLength; the length it returns is handed to the body.
void RunFramed(const RecordRow& row, RecordBody body) {
    Out().EmitRecordTitle(row.title);
    const uint32_t length = ReadRecordLength(row.expectedLength);
    Out().ChangeIndent(kIndentIn);
    body(row, length);
    Out().ChangeIndent(kIndentOut);
}

void DumpFieldRecord(const RecordRow& row) {
    // A table-driven body ignores the length and runs the row's field list.
    RunFramed(row, [](const RecordRow& r, uint32_t) { RunFields({r.fields, r.fieldCount}); });
}

// ---- handlers with control flow

void DumpStart(const RecordRow&, uint32_t) {
    // Reads two DPI words, a precision byte, the viewport and image areas, and the next object id
    // word.
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    const bool lines = Lines();
    const uint32_t hdpi = Word(), vdpi = Word();
    if (lines) {
        out.EmitWordValue("Horizontal DPI = ", hdpi, " ");
        out.EmitWordValue("Vertical DPI   = ", vdpi, " ");
    }
    const uint32_t precision = Byte();
    // Values above 1 are reported by the range check but still select double precision.
    out.CheckRange(static_cast<int32_t>(precision), 0, 1, "Data Precision");
    // Every later coordinate read uses this setting, starting with the two areas below.
    g.precision = precision != 0 ? Precision::Double : Precision::Single;
    if (lines)
        out.EmitIndented(precision != 0 ? "Positional Data is Double Precision "
                                        : "Positional Data is Single Precision ");
    uint32_t view[4], image[4];
    ReadArea(view);
    ShowArea("ViewPort Extents", nullptr, "Viewport Size", rows::kEdges, lines, view);
    ReadArea(image);
    // Stored as left, right, bottom, top, taken from x1, x2, y1, y2.
    g.extents = {image[0], image[2], image[1], image[3]};
    ShowArea("Image Extents", nullptr, "Image Size", rows::kEdges, lines, image);
    const uint32_t next = Word();
    if (lines)
        out.EmitIndented("Next Available Object ID = %8lxh (%10lu) ", static_cast<unsigned long>(next),
                         static_cast<unsigned long>(next));
}

void DumpFormSettings(const RecordRow&, uint32_t) {
    // Every fixed field is read before any is printed, since the margins are shown ahead of the
    // size.
    DumpPrinter& out = Out();
    const bool lines = Lines();
    const uint32_t width = Coord(), height = Coord();
    const uint32_t type = Word();
    const uint32_t left = Coord(), right = Coord(), top = Coord(), bottom = Coord();
    const uint32_t nameLength = Word();
    if (lines) {
        out.EmitBlockTitle("Form Margins");
        out.ChangeIndent(kIndentIn);
        // The margins are read as left, right, top, bottom but passed as left, right, bottom, top.
        out.EmitEdges(left, right, bottom, top);
        out.ChangeIndent(kIndentOut);
        out.EmitBlockTitle("Form Size");
        out.ChangeIndent(kIndentIn);
        out.EmitUCoordValue(engine::Text(engine::Msg::WidthField), width, " ");
        out.EmitUCoordValue(engine::Text(engine::Msg::HeightField), height, " ");
        out.ChangeIndent(kIndentOut);
        out.EmitWordValue("Form Type = ", type, " ");
        out.EmitWordValue("Form Name Length = ", nameLength, " ");
    }
    if (nameLength != 0) {
        if (lines) out.EmitBlockTitle("Form Name");
        const uint32_t from = Gfx().bytePosition;
        // The name length counts 16-bit units, so the bytes are twice it, clipped to what the
        // record holds. The full amount is still passed to StopAtRecordEnd.
        const uint32_t bytes = std::min<uint32_t>(nameLength * 2, RecordLeft());
        if (lines) out.HexDumpRest(bytes); else Drop(bytes);
        StopAtRecordEnd(from, static_cast<uint64_t>(nameLength) * 2);
    }
    // The orientation byte is read only when the record has bytes left after the name; a non-zero
    // value is landscape.
    if (RecordLeft() != 0) {
        const uint32_t orientation = Byte();
        if (lines) out.EmitWordValue("Form Orientation = ", orientation, orientation ? " - landscape " : " - portrait ");
    }
}

// Reads two axes, each with origin, tick interval, hotzone width, a guide count and that many
// guide coordinates.
void DumpRulerSettings(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    const bool lines = Lines();
    for (const char* axis : {"Horizontal Ruler Settings", "Vertical Ruler Settings"}) {
        if (lines) out.EmitBlockTitle(axis);
        out.ChangeIndent(kIndentIn);
        const uint32_t origin = Coord(), tick = Coord(), hot = Coord();
        const uint32_t guides = Word();
        if (lines) {
            out.EmitCoordValue("Origin Offset = ", origin, " ");
            out.EmitCoordValue("Tick Interval = ", tick, " ");
            out.EmitCoordValue("Hotzone Width = ", hot, " ");
            out.EmitWordValue("Number of Alignment Guides = ", guides, " ");
        }
        const uint32_t from = Gfx().bytePosition;
        // The older loop runs to the count, but not past the end of the data:
        // a stored count of 65,535 would list that many zeros.
        const uint32_t fit = Older() ? guides : FittingElements(guides, CoordSize());
        for (uint32_t i = 0; i < fit; ++i) {
            const uint32_t v = Coord();
            if (Gfx().endOfData) break;
            if (lines) out.EmitCoordValue("", v, " ");
        }
        out.ChangeIndent(kIndentOut);
        // End of data also skips the vertical axis.
        if (Gfx().endOfData) break;  // nothing more of the record
        // When the guides did not all fit, the reader moves to the record end and the vertical
        // axis is not read.
        if (fit < guides) {
            StopAtRecordEnd(from, static_cast<uint64_t>(guides) * CoordSize());
            break;
        }
    }
}

void DumpLayer(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    const bool lines = Lines();
    // Flag bits 0, 1 and 2 give active, invisible and editing disabled.
    const uint32_t major = Byte(), minor = Byte(), flags = Word(), nameLength = Word();
    if (lines) {
        out.EmitFormatted("    Major Layer ID = %u ", major);
        out.EmitFormatted("    Minor Layer ID = %u ", minor);
        out.EmitFormatted("%s", flags & 1 ? "    Layer is Active " : "    Layer is Inacitve ");
        out.EmitFormatted("%s", flags & 2 ? "    Layer is Invisible " : "    Layer is Visible ");
        out.EmitFormatted("%s", flags & 4 ? "    Layer Editing is Disabled " : "    Layer Editing is Enabled ");
    }
    const uint32_t from = Gfx().bytePosition;
    // The name length counts 16-bit units; its bytes are printed only with detail lines and are
    // dropped otherwise.
    const uint32_t bytes = std::min<uint32_t>(nameLength * 2, RecordLeft());
    if (DetailLines()) {
        out.EmitBlockTitle("Layer Name");
        out.HexDumpRest(bytes);
    } else {
        Drop(bytes);
    }
    StopAtRecordEnd(from, static_cast<uint64_t>(nameLength) * 2);
}

void DumpPenStyleDef(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    const bool lines = Lines();
    const uint32_t index = Word(), pairs = Word();
    if (lines) {
        out.EmitFormatted("    Pen Style Index = %d ", static_cast<int>(index));
        out.EmitFormatted("    Number of Pen Style Pairs = %d ", static_cast<int>(pairs));
    }
    // Each pair is an on and an off coordinate, so an element takes two coordinate sizes.
    EachElement(pairs, 2 * CoordSize(), [&](uint32_t) {
        const uint32_t on = Coord(), off = Coord();
        if (Gfx().endOfData) return false;
        if (lines) {
            out.EmitCoordValue("    On Segment   =", on, " ");
            out.EmitCoordValue("    Off Segment  =", off, " ");
        }
        return true;
    });
}

void DumpPatternDef(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    const uint32_t index = Word(), count = Word();
    if (Lines()) {
        out.EmitFormatted("    Pattern Index = %5u ", index);
        out.EmitFormatted("    %u Resolution Thresholds ", count);
    }
    // The thresholds are words numbered from 0; they are read even when only the count is shown.
    EachElement(count, 2, [&](uint32_t i) {
        const uint32_t v = Word();
        if (Gfx().endOfData) return false;
        if (DetailLines()) out.EmitFormatted("        %u:    Resolution Threshold = %5u ", i, v);
        return true;
    });
}

void DumpComment(const RecordRow&, uint32_t length) {
    DumpPrinter& out = Out();
    // A dword tag length, the tag bytes, then a comment that fills the rest of the record by its
    // length.
    const uint32_t tag = Dword();
    if (Lines()) out.EmitIndented("Tag Length = %lxh (%lu) ", static_cast<unsigned long>(tag), static_cast<unsigned long>(tag));
    const uint32_t from = Gfx().bytePosition;
    const uint32_t tagBytes = std::min(tag, RecordLeft());
    // 4 is the tag length dword. For example, length 30 with tag 10 leaves a 16-byte comment.
    // int64 keeps a large tag from wrapping.
    const int64_t rest = static_cast<int64_t>(length) - tag - 4;
    if (DetailLines()) {
        if (tagBytes != 0) {
            out.EmitBlockTitle("Tag");
            out.HexDumpRest(tagBytes);
        }
    } else {
        Drop(tagBytes);
    }
    // A tag cut short by the record end moves the reader to the record end, and no comment is
    // read.
    if (tagBytes < tag) {
        StopAtRecordEnd(from, tag);
        return;
    }
    // The comment is clamped between 0 and what the record still holds.
    const uint32_t comment = static_cast<uint32_t>(std::clamp<int64_t>(rest, 0, RecordLeft()));
    if (DetailLines()) {
        out.EmitIndented("Comment Length = %lxh (%lu) ", static_cast<unsigned long>(comment),
                         static_cast<unsigned long>(comment));
        if (comment != 0) {
            out.EmitBlockTitle("Comment");
            out.HexDumpRest(comment);
        }
    } else {
        Drop(comment);
    }
}

void DumpColorTransfer(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    const uint32_t count = Word();
    if (Lines()) out.EmitFormatted("    Number of Color Transfer Functions = %d ", static_cast<int>(count));
    static constexpr const char* kKinds[] = {"        Contrast Function ", "        Brightness Function ",
                                             "        Warmth Function "};
    static constexpr const char* kValues[] = {"        Contrast Adjustment = %8lxh (%10lu) ",
                                              "        Brightness Adjustment = %8lxh (%10lu) ",
                                              "        Warmth Adjustment = %8lxh (%10lu) "};
    // Each function needs at least its kind and size bytes left.
    for (uint32_t i = 0; i < count && RecordLeft() >= 2 && !Gfx().endOfData; ++i) {
        const uint32_t kind = Byte(), size = Byte();
        if (Gfx().endOfData) break;
        // Kinds 1 to 3 read a dword whatever their size byte says. Any other kind is dropped by
        // its size byte, clipped to the record.
        if (kind >= 1 && kind <= 3) {
            const uint32_t v = Dword();
            if (Gfx().endOfData) break;
            if (Lines()) out.EmitFormatted("%s", kKinds[kind - 1]);
            if (DetailLines()) out.EmitFormatted(kValues[kind - 1], static_cast<unsigned long>(v), static_cast<unsigned long>(v));
        } else {
            const uint32_t from = Gfx().bytePosition;
            Drop(std::min(size, RecordLeft()));
            StopAtRecordEnd(from, size);
        }
    }
}

void DumpColorPalette(const RecordRow& row, uint32_t) {
    DumpPrinter& out = Out();
    // A title that begins with 'D' marks the wide form, with 16-bit components.
    const bool wide = row.title[0] == 'D';
    const uint32_t start = Word(), entries = Word();
    // A count of 0 is reported by the range check; the loop then reads nothing.
    out.CheckRange(static_cast<int32_t>(entries), 1, 65535, "Number of entries");
    if (Lines()) {
        if (wide) {
            out.EmitFormatted("    Starting Color Index = %4xh (%5u) ", start, start);
            out.EmitFormatted("    Number of Entries = %4xh (%5u) ", entries, entries);
        } else {
            out.EmitIndented("Starting Color Index = %4xh (%5u) ", start, start);
            out.EmitIndented("Number of Entries = %4xh (%5u) ", entries, entries);
        }
    }
    // Each entry is four components: 8 bytes when wide, 4 otherwise.
    EachElement(entries, wide ? 8 : 4, [&](uint32_t i) {
        const uint32_t r = ReadComponent(wide), gr = ReadComponent(wide), b = ReadComponent(wide),
                       t = ReadComponent(wide);
        if (Gfx().endOfData) return false;
        // Entries are read and kept in step even when they are not shown.
        if (!DetailLines()) return true;
        if (wide) {
            out.EmitFormatted("    %4u: R %4xh (%5u)", i, r, r);
            out.EmitFormatted(" G %4xh (%5u)", gr, gr);
            out.EmitFormatted(" B %4xh (%5u)", b, b);
            out.EmitFormatted(" T %4xh (%5u) ", t, t);
        } else {
            out.EmitFormatted("%4u: R %2xh (%3u) G %2xh (%3u) B %2xh (%3u) T %2xh (%3u) ", i, r, r, gr, gr, b, b, t, t);
        }
        return true;
    });
}

void DumpBitmapData(const RecordRow&, uint32_t length) {
    DumpPrinter& out = Out();
    const bool lines = Lines();
    const uint32_t width = Word(), height = Word(), format = Byte(), compression = Byte();
    // The range checks report odd values but do not stop the read.
    out.CheckRange(static_cast<int32_t>(format), 1, 11, "Color Format");
    out.CheckRange(static_cast<int32_t>(compression), 0, 1, "Compression Format");
    if (lines) {
        out.EmitIndented("Bitmap Width in Pixels = %4xh (%5u) ", width, width);
        out.EmitIndented("Bitmap Height in Pixels = %4xh (%5u) ", height, height);
        out.EmitIndented("Source Depth Format = %u;", format);
        out.EmitIndented("Bits per Pixel = %s ", kBitsPerPixelNames(format));
        if (compression == 0)
            out.EmitIndented("Bitmap Data is Uncompressed Raw Binary ");
        else if (compression == 1)
            out.EmitIndented("Bitmap Data is QWC Run-Length Encoded ");
        else
            out.EmitIndented("Bitmap Data Compression is Unknown:  Compression Format = %u ", compression);
    }
    // 6 is the header just read (two words and two bytes). For example, length 406 leaves 400
    // pixel bytes, clamped to what the record holds.
    const uint32_t pixels = static_cast<uint32_t>(std::clamp<int64_t>(static_cast<int64_t>(length) - 6, 0, RecordLeft()));
    out.HexDumpRest(pixels);
}

void DumpTextData(const RecordRow&, uint32_t) {
    GraphicsState& g = Gfx();
    // The describer gets every byte left in the record as its code count; the count it returns is
    // not used here.
    uint32_t count = RecordLeft();
    DescribeGraphicText(count);
    // The text's reader may stop short of the end or pass it: the record
    // ends where its header says.
    if (g.bytePosition < g.recordEnd) Drop(g.recordEnd - g.bytePosition);
}

// Declared ahead because DumpObjectImage shows an entry in the older dialect.
static void ShowCapsuleEntry(const CapsuleEntry& e, uint32_t number);

void DumpObjectImage(const RecordRow&, uint32_t length) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    // A non-zero optional length word is followed by four fixed dwords; they are read whether or
    // not they are shown.
    const uint32_t optional = Word();
    if (DetailLines() && !Older()) out.EmitFormatted("  Optional data length: 0x%04X", optional);
    if (optional != 0) {
        const uint32_t left = Dword(), bottom = Dword(), right = Dword(), top = Dword();
        if (Lines()) {
            out.EmitBlockTitle("Postscript Box");
            out.ChangeIndent(kIndentIn);
            out.EmitFixedValue(engine::Text(engine::Msg::LeftEdge), left, " ");
            out.EmitFixedValue(engine::Text(engine::Msg::BottomEdge), bottom, " ");
            out.EmitFixedValue(engine::Text(engine::Msg::RightEdge), right, " ");
            out.EmitFixedValue(engine::Text(engine::Msg::TopEdge), top, " ");
            out.ChangeIndent(kIndentOut);
            out.EmitBlockTitle("Postscript Box Size");
            out.ChangeIndent(kIndentIn);
            // The size is the difference of the edges plus 0x10000.
            out.EmitUFixedValue(engine::Text(engine::Msg::WidthField), right - left + 0x10000, " ");
            out.EmitUFixedValue(engine::Text(engine::Msg::HeightField), top - bottom + 0x10000, " ");
            out.ChangeIndent(kIndentOut);
        }
    }
    // Each object image takes the next capsule entry in order; DumpObjectCapsule resets the index
    // to 0.
    const uint32_t index = g.imageIndex++;
    // No entry at the index: not an embedded graphic. Nesting stops at 64.
    const bool hasEntry = index < g.capsules.size();
    // Recursion needs an entry whose format has 2 in its low seven bits, the plain-lines flag off,
    // and a nesting depth below 64.
    const bool embedded = hasEntry && (g.capsules[index].format & 0x7F) == 2 &&
                          (g.dumpFlags & kDumpPlainLines) == 0 && g.nesting < 64;
    // The older image describes its own entry; without one it is as above.
    const bool ownEntry = Older() && hasEntry;
    if (ownEntry && DetailLines()) ShowCapsuleEntry(g.capsules[index], index + 1);
    if (embedded) {
        // The nested records print one indent level out, at the enclosing record's level, and the
        // indent and depth are restored afterwards.
        ++g.nesting;
        out.ChangeIndent(kIndentOut);
        DumpEmbeddedRecords();
        out.ChangeIndent(kIndentIn);
        --g.nesting;
    } else {
        if (DetailLines() || ownEntry) out.EmitBlockTitle("Dump of Object Image EMBEDDED records");
        // 2 is the optional length word. The rest of the record is dumped as hex, clamped to what
        // the record holds.
        const int64_t rest = static_cast<int64_t>(length) - optional - 2;
        out.HexDumpRest(static_cast<uint32_t>(std::clamp<int64_t>(rest, 0, RecordLeft())));
    }
}

void DumpPolyline(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    ReadCharacterization();
    const uint32_t count = Word();
    if (Lines()) out.EmitIndented("Number of Vertices = %4xh (%5u) ", count, count);
    // Each vertex prints as one line: index, X and Y, each with its transformed value.
    EachPoint(count, [&out](uint32_t i, uint32_t x, uint32_t y, uint32_t tx, uint32_t ty) {
        out.StartLine();
        out.AppendFormatted("%s%3u:  ", out.Indentation().c_str(), i);
        out.EmitTransformedCoord("X: =", x, tx);
        out.EmitTransformedCoord("  Y: =", y, ty);
        out.SendLine();
    });
}

void DumpPolyspline(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    ReadCharacterization();
    const uint32_t count = Word();
    // Fewer than 2 vertices is reported by the range check.
    out.CheckRange(static_cast<int32_t>(count), 2, 65535, "Number of vertices");
    if (Lines()) out.EmitFormatted("    Number of Vertices = %4xh (%5u) ", count, count);
    EachPoint(count, [&out](uint32_t i, uint32_t x, uint32_t y, uint32_t tx, uint32_t ty) {
        out.EmitFormatted("    %u:    ", i);
        out.EmitTransformedCoord("X: =", x, tx);
        out.EmitTransformedCoord("        Y: =", y, ty);
    });
}

void DumpPolycurve(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    ReadCharacterization();
    const uint32_t count = Word();
    // Each node holds three points, so a node count is checked as count * 3 points.
    out.CheckRange(static_cast<int32_t>(count * 3), 2, 65535, "Number of points");
    if (Lines()) out.EmitFormatted("    Number of Nodes = %4xh (%5u) ", count, count);
    static constexpr const char* kLabels[] = {"        Ctrl 1 X: =", "        Ctrl 1 Y: =", "        Anchor X: =",
                                              "        Anchor Y: =", "        Ctrl 2 X: =", "        Ctrl 2 Y: ="};
    // A node is six coordinates: control 1, anchor, control 2, each as X then Y. Only the anchor
    // is checked against the image.
    EachElement(count, 6 * CoordSize(), [&](uint32_t i) {
        uint32_t c[6], t[6];
        for (uint32_t& v : c) v = Coord();
        if (Gfx().endOfData) return false;
        for (int k = 0; k < 6; k += 2) TransformPoint(c[k], c[k + 1], &t[k], &t[k + 1]);
        if (Lines()) {
            out.EmitFormatted("    Node %u ", i);
            for (int k = 0; k < 6; ++k) out.EmitTransformedCoord(kLabels[k], c[k], t[k]);
        }
        out.CheckPointInImage(c[2], c[3], "Anchor Point");
        return true;
    });
}

void DumpArc(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    ReadCharacterization();
    // Bit 0x2000 of the characterization marks a filled arc; the closure word is described only
    // then.
    const bool filled = (Gfx().lastCharacterization & 0x2000) != 0;
    uint32_t c[8];
    // Read as center X and Y, horizontal and vertical radius, begin offset X and Y, end offset X
    // and Y. Only the center is transformed.
    for (uint32_t& v : c) v = Coord();
    const uint32_t closure = Word();
    if (Lines()) {
        uint32_t tx = 0, ty = 0;
        TransformPoint(c[0], c[1], &tx, &ty);
        out.EmitTransformedCoord("Center X:    =", c[0], tx);
        out.EmitTransformedCoord("Center Y:    =", c[1], ty);
        out.EmitCoordValue("Beg Offset X:=", c[4], " ");
        out.EmitCoordValue("Beg Offset Y:=", c[5], " ");
        out.EmitCoordValue("End Offset X:=", c[6], " ");
        out.EmitCoordValue("End Offset Y:=", c[7], " ");
        out.EmitCoordValue("Horz Radius: =", c[2], " ");
        out.EmitCoordValue("Vert Radius: =", c[3], " ");
    }
    if (Lines() && filled)
        out.EmitFormatted(closure & 1 ? "    Connect Ends to Each Other (Chord Closure) "
                                      : "    Connect Ends to Centerpoint (Wedge Closure) ");
}

void DumpTextLine(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    ReadCharacterization();
    const uint32_t flags = Word();
    const uint32_t x = Coord(), y = Coord();
    const uint32_t h = Byte(), v = Byte();
    // Horizontal 0 to 2 and vertical 0 to 4 index kHorizontal and kVertical.
    out.CheckRange(static_cast<int32_t>(h), 0, 2, engine::Text(engine::Msg::HorizontalAlignment));
    out.CheckRange(static_cast<int32_t>(v), 0, 4, engine::Text(engine::Msg::VerticalAlignment));
    const uint32_t angle = Dword();
    uint32_t tx = 0, ty = 0;
    TransformPoint(x, y, &tx, &ty);
    if (Lines()) {
        out.EmitTransformedCoord("        Ref Point X:  =", x, tx);
        out.EmitTransformedCoord("        Ref Point Y:  =", y, ty);
    }
    out.CheckPointInImage(x, y, "Text Line Reference Point");
    if (Lines()) {
        if (flags & 0x8000) out.EmitFormatted("    Text is mirrored over baseline ");
        if (flags & 0x4000) out.EmitFormatted("    Text is mirrored along baseline ");
        out.EmitFormatted("    Horizontal Justification = ");
        out.EmitFormatted("%s", kHorizontalNames(h));
        out.EmitFormatted("    Vertical Justification = ");
        out.EmitFormatted("%s", kVerticalNames(v));
        out.EmitUFixedValue("    Baseline Angle =", angle, " ");
    }
    Gfx().textKind = 1;
}

void DumpTextPath(const RecordRow&, uint32_t length) {
    DumpPrinter& out = Out();
    const uint32_t start = Gfx().bytePosition;
    const uint32_t charBytes = ReadCharacterization();
    const uint32_t flags = Word();
    (void)start;
    // Bits 3 and 4 give the horizontal value and bits 0 to 2 the vertical. For example, flags 0x1A
    // give h 3 ("Full") and v 2 ("X Line").
    const uint32_t h = (flags >> 3) & 3, v = flags & 7;
    out.CheckRange(static_cast<int32_t>(h), 0, 3, engine::Text(engine::Msg::HorizontalAlignment));
    out.CheckRange(static_cast<int32_t>(v), 0, 4, engine::Text(engine::Msg::VerticalAlignment));
    // The justification word is read only when the record length goes beyond the characterization
    // and the flags word; otherwise it is 0.
    const uint32_t justification = length > charBytes + 2 ? Word() : 0;
    if (Lines()) {
        out.EmitIndented("Text Flags = %xh (%u) ", flags, flags);
        if (Gfx().detail) {
            out.ChangeIndent(kIndentIn);
            if (flags & 0x8000) out.EmitIndented("Display path ");
            if (flags & 0x4000) out.EmitIndented("Wrap text around object ");
            if (flags & 0x0200) out.EmitIndented("Text is mirrored over path ");
            if (flags & 0x0100) out.EmitIndented("Text is mirrored along along ");
            out.EmitIndented("Horizontal Justification = ");
            out.EmitFormatted("%s", kHorizontalPathNames(h));
            out.EmitIndented("Vertical Alignment = ");
            out.EmitFormatted("%s", kVerticalNames(v));
            out.ChangeIndent(kIndentOut);
        }
        // Dividing by 655 gives the percent of the full word. For example, 32768 shows 50 and
        // 65535 shows 100.
        out.EmitIndented("Path Justification = %u (%u%%) ", justification, justification / 655);
    }
    Gfx().textKind = 1;
}

void DumpChart(const RecordRow&, uint32_t) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    ReadCharacterization();
    uint32_t c[4];
    ReadArea(c);
    // The type byte is kept in chartType; the two bytes after it are read and dropped.
    const uint32_t type = Byte();
    Byte();
    Byte();
    g.chartType = static_cast<uint8_t>(type);
    out.CheckBoxInImage(c[0], c[2], c[1], c[3], "Chart Area");
    if (DetailLines()) {
        ShowArea("Chart Area", nullptr, nullptr, rows::kEdges, true, c);
        out.EmitIndented("Chart Type = ");
        out.EmitIndented("%s", kChartTypeNames(type));
        // With shown false this call prints only the size block.
        ShowArea(nullptr, nullptr, "Chart Area Size", rows::kEdges, false, c);
    }
}

void DumpGroup(const RecordRow&, uint32_t) {
    ReadCharacterization();
    // The area is read only when bytes remain after the characterization, except in the older
    // dialect, where it is always read.
    if (RecordLeft() != 0 || Older()) {
        uint32_t c[4];
        ReadArea(c);
        ShowArea("Group Area", "Rectangle", "Group Area Size", rows::kEdges, Lines(), c);
    }
}

// One entry of the capsule table; the older object image shows its own
// without the flags byte's line.
static void ShowCapsuleEntry(const CapsuleEntry& e, uint32_t number) {
    DumpPrinter& out = Out();
    const bool older = Older();
    out.EmitIndented("Object Number = %u", number);
    // The older dialect names format 2 with a fixed text instead of the table.
    out.EmitIndented("Object Format = %u%s%s", e.format, out.Indentation().c_str(),
                     older && (e.format & 0x7Fu) == 2 ? "Quillwright 2.0 Graphic" : kObjectFormatNames(e.format & 0x7Fu));
    if (!older) out.EmitIndented("Object Description Flags = 0x%02X", e.flags);
    out.ChangeIndent(kIndentIn);
    out.EmitIndented(e.flags & 0x80 ? "Object is a vectored image" : "Object is a bitmap image");
    out.EmitIndented(e.flags & 0x40 ? "Object is a gray scale image" : "Object is a color image");
    if (e.flags & 0x20) out.EmitIndented("Object is for graphic editing applications only");
    if (e.flags & 0x10) out.EmitIndented("Object is for graphic rendering applications only");
    if (e.flags & 0x08) out.EmitIndented("Object is for printing only");
    out.EmitIndented(e.flags & 0x04 ? "Object is external" : "Object is internal");
    out.ChangeIndent(kIndentOut);
    out.EmitIndented("Object Image Bits Per Pixel = %u", e.bitsPerPixel);
    out.EmitIndented("Object Image Horizontal Resolution = %4xh (%5u)", e.xResolution, e.xResolution);
    out.EmitIndented("Object Image Vertical Resolution = %4xh (%5u)", e.yResolution, e.yResolution);
    out.EmitFormatted(" ");
}

void DumpObjectCapsule(const RecordRow&, uint32_t) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    ReadCharacterization();
    uint32_t c[4];
    ReadArea(c);
    ShowArea(engine::Text(engine::Msg::ObjectCapsuleArea), engine::Text(engine::Msg::ObjectCapsuleArea), "Object Capsule Area Size", rows::kEdges, Lines(), c);
    const uint32_t count = Word();
    if (Lines()) out.EmitIndented("Number of Object Capsules = %u ", count);
    // A new capsule record replaces the table and restarts the image index, so the next object
    // images take entries from the first.
    g.capsules.clear();
    g.imageIndex = 0;
    g.capsules.reserve(FittingElements(count, 8));
    // Each entry is 8 bytes: format, reserved, bits per pixel and flags bytes, then two resolution
    // words. An entry is kept only when all of it was read.
    EachElement(count, 8, [&](uint32_t i) {
        CapsuleEntry e;
        e.format = static_cast<uint8_t>(Byte());
        e.reserved = static_cast<uint8_t>(Byte());
        e.bitsPerPixel = static_cast<uint8_t>(Byte());
        e.flags = static_cast<uint8_t>(Byte());
        e.xResolution = static_cast<uint16_t>(Word());
        e.yResolution = static_cast<uint16_t>(Word());
        if (g.endOfData) return false;
        g.capsules.push_back(e);
        // The older capsule record lists none: each image shows its own.
        if (Lines() && !Older()) ShowCapsuleEntry(e, i + 1);
        return true;
    });
}

void DumpFontSettings(const RecordRow&, uint32_t) {
    DumpPrinter& out = Out();
    const uint32_t h = Word(), v = Word();
    if (Lines()) {
        out.EmitFormatted("    Horizontal Point Size = %4x (%5u)", h, h);
        out.EmitFormatted("    Vertical Point Size = %4x (%5u)", v, v);
    }
    // At most 22 bytes after the point sizes, clipped to the record.
    out.HexDumpRest(std::min<uint32_t>(22, RecordLeft()));
    const uint32_t block = Word();
    // A non-zero block length word is followed by four strings of 16-bit characters, each kept to
    // 255 characters. The length itself does not bound them.
    if (block != 0) {
        for (const char* title : {"Typeface Name & Pitch/Point Size", "Attribute Description", "Extension", "Group"}) {
            const std::string s = ReadWordString(255);
            if (Lines()) {
                out.EmitBlockTitle(title);
                out.EmitFormatted("        %s", s.c_str());
            }
        }
    }
}

void DumpColorRecord(const RecordRow& row, uint32_t) {
    const bool wide = row.title[0] == 'D';
    std::string caption = row.title;
    // Removes the "Double Precision " prefix; sizeof counts the terminator, hence the - 1.
    if (wide) caption.erase(0, sizeof("Double Precision ") - 1);
    if (caption == engine::Text(engine::Msg::PenForegroundColor)) caption = "Pen Foreground Color";
    Out().EmitColorList(caption.c_str(), 1, wide);
}

void DumpBrushGradient(const RecordRow& row, uint32_t) {
    DumpPrinter& out = Out();
    const bool wide = row.title[0] == 'D';
    // Angle dword, two reference words and a flags byte. Nothing more is read when header lines
    // are off.
    const uint32_t angle = Dword(), h = Word(), v = Word(), flags = Byte();
    if (!Lines()) return;
    out.EmitUFixedValue("    Gradient Angle =", angle, " ");
    out.EmitFormatted(wide ? "    Horizontal Gradient Reference = %x (%u)" : "    Horizontal Gradient Reference = %x (%u) ", h, h);
    out.EmitFormatted(wide ? "    Vertical Gradient Reference = %x (%u)" : "    Vertical Gradient Reference = %x (%u) ", v, v);
    // Flag bit 0x80 adds four extents, read in this branch as dwords when wide and words
    // otherwise.
    if (flags & 0x80) {
        out.EmitFormatted("    Gradient Anchored to the Following Extents: ");
        uint32_t e[4];
        for (uint32_t& x : e) x = wide ? Dword() : Word();
        out.EmitFormatted("    Gradient Extents: ");
        out.ChangeIndent(kIndentIn);
        out.EmitEdges(e[0], e[2], e[1], e[3]);
        out.ChangeIndent(kIndentOut);
    } else {
        out.EmitFormatted(wide ? "    Gradient Anchored to object " : "    Gradient Anchored to Object ");
    }
    out.EmitFormatted(flags & 0x40 ? "    Granularity Flag is Set "
                      : wide       ? "    Granularity Flag is not Set "
                                   : "    Granularity Flag is Not Set ");
}

void DumpBrushForeground(const RecordRow& row, uint32_t) {
    DumpPrinter& out = Out();
    const bool wide = row.title[0] == 'D';
    const uint32_t type = Byte();
    out.CheckRange(static_cast<int32_t>(type), 0, 10, "Gradient Type");
    if (Lines()) out.EmitWordValue("Gradient Type = ", type, kGradientNames(type));
    // Type 0 has no count word and means one colour.
    const uint32_t count = type != 0 ? Word() : 1;
    out.EmitColorList("Brush Foreground Color(s)", count, wide);
    // A position array of count - 1 entries follows when bytes remain or there is more than one
    // colour; a count of 0 gives 0 entries.
    if (!Gfx().endOfData && (RecordLeft() != 0 || count > 1)) out.EmitPositionArray(count == 0 ? 0 : count - 1);
}

void DumpTextureDef(const RecordRow&, uint32_t length) {
    GraphicsState& g = Gfx();
    DumpPrinter& out = g.out;
    // With header lines off, the rest of the record is dropped unread.
    if (g.headerLinesOff) {
        Drop(RecordLeft());
        return;
    }
    const uint32_t index = Word();
    const uint32_t b0 = Byte(), b1 = Byte(), b2 = Byte(), tile = Byte();
    out.EmitIndented("Texture Index = 0x%04x (%5u) ", index, index);
    // The three backup bytes are printed in reverse order of reading.
    out.EmitIndented("RGB Backup color = (0x%02x, 0x%02x, 0x%02x)", b2, b1, b0);
    out.EmitIndented("Tile Flag = 0x%02x (%3u) ", tile, tile);
    // A length of 6 is the index word and four bytes alone, so no name is read.
    if (g.detail && length != 6) {
        std::string name = out.Indentation() + "Name=";
        const size_t limit = name.size() + 255;
        // The name runs to a zero byte or the record end. Characters past the limit are still
        // read, so the reader reaches the terminator.
        while (RecordLeft() != 0 && !g.endOfData) {
            const uint32_t c = Byte();
            if (c == 0) break;
            if (name.size() < limit) name += static_cast<char>(c);
        }
        out.EmitLine(name.substr(0, 255));
    }
}

void DumpShapeObject(const RecordRow&, uint32_t length) {
    DumpPrinter& out = Out();
    const uint32_t charBytes = ReadCharacterization();
    uint32_t c[4];
    ReadArea(c);
    const uint32_t id = Word();
    if (Lines()) {
        ShowArea(nullptr, nullptr, nullptr, rows::kShapeCorners, true, c);
        out.EmitFormatted(" ");
        char name[81] = {};
        if (engine::LookupShapeName(static_cast<int16_t>(id), name, sizeof name) > 0)
            out.EmitIndented("Shape ID:  = 0x%04X (%s)", id, name);
        else
            out.EmitIndented("Shape ID:  = 0x%04X (Unknown Shape)", id);
    }
    // 18 is the area in double precision (16) plus the id word (2); single precision has an 8-byte
    // area, hence + 8. For example, length 40, characterization 12, single precision: 40 - 12 - 18
    // + 8 = 18 bytes, or 9 words.
    int64_t bytes = static_cast<int64_t>(length) - charBytes - 18;
    if (Gfx().precision == Precision::Single) bytes += 8;
    // Odd byte counts round up to a whole word; the words are clamped to what the record holds.
    const int64_t words = std::clamp<int64_t>((bytes + 1) / 2, 0, RecordLeft() / 2);
    // The length may claim far more than the file holds: the words end with the data.
    for (int64_t i = 0; i < words; ++i) {
        const uint32_t w = Word();
        if (Gfx().endOfData) break;
        if (Lines()) out.EmitIndented("Data word: = 0x%04X (%d)", w, static_cast<int>(static_cast<int16_t>(w)));
    }
}

}  // namespace graphics
