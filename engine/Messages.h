/*
 * Each message is reached by its `Msg` id, and the id's numeric value is the index of its row in
 * `kMessages`. `MessagesInOrder` is checked by a `static_assert`, so `SharedText` can index the
 * table directly with no search. `Format<id>(args...)` passes through `CheckedText`, which tests
 * the argument types against the shared row's conversions with `ArgumentsFit`, then asks `Text`
 * for the installed profile's form and hands both to `detail::FormatMessage`. Overlay rows never
 * reach that test themselves; the consteval constructor of `MessageOverlayRow` makes each one
 * match its shared row's conversions. So passing the shared row's test is enough for any overlaid
 * form.
 */
#pragma once
// The texts the system shows, each once under an id. A dialect words some of
// them its own way: its Profile overlays those rows (messages), and Text()
// and Format<>() give the installed profile's form. Formats stay checked when
// compiled: Format<id>(args...) refuses arguments that do not fit the id's
// conversions, and an overlay row must have the same conversions as the row
// it replaces.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "engine/Conversions.h"

namespace engine {

// Only named by reference in `Text`, so a declaration is all this header needs.
struct Profile;

// The ids start at zero and run without gaps, because each value is used as an index into
// `kMessages`. `Count` stays last and gives the number of rows. A new id must get a row at the
// same position in `kMessages`, or `MessagesInOrder` fails and the program does not compile. The
// `uint16_t` base keeps an id small where it is stored.
enum class Msg : uint16_t {
    // file and document errors
    ErrorReadingFile,
    ErrorWritingFile,
    ErrorSeekingFile,
    SeekIndexFailed,
    SeekFailed,
    OpeningStreamFailed,
    NoMemory,
    Canceled,
    ReadOnlyNotModified,
    CannotKeepRepaired,
    CannotKeepChanged,
    BeingChanged,
    RepairCanceled,
    FixCountsFailed,
    IndexInformation,
    IndexOffsetLow,
    DocumentOffset,
    TypeAndName,
    InvalidFunctionAt,
    FunctionLengthTooSmall,
    SingleByteCodeLine,
    HeaderInformation,
    PacketInformation,
    // the file header
    HeaderDocOffset,
    HeaderDocArea,
    HeaderProductType,
    HeaderFileType,
    HeaderMajorVersion,
    HeaderMinorVersion,
    HeaderEncryptionKey,
    IndexOffsetLine,
    IndexOffsetBytes,
    // the older open's refusals and boxes
    NotDocument,
    NotDocumentType,
    NotVersion6,
    DocumentEncrypted,
    ScrambleNotDone,
    // check findings and verdicts
    ChildListTooShort,
    TooManyChildren,
    ChildIdTooLarge,
    BlockBeyondPacket,
    NullByte,
    InvalidByte,
    EndGroupMismatch,
    InvalidEndLength,
    EndLengthMismatch,
    PrefixIdOutOfRange,
    CannotFitChildren,
    ExtraBytesLine,
    OverlapLine,
    DeletedSizeLine,
    DeletedSizeHexLine,
    UseMismatchLine,
    Max1Line,
    VerdictCorrupt,
    VerdictSound,
    OnlyFromUndo,
    ChildDeleted,
    FixedGates,
    IncompleteFunction,
    BeyondBlock,
    SizesDontMatch,
    RefCountMismatch,
    CannotReadPrefix,
    NoPacketTable,
    WriteFailed,
    WriteFailedBox,
    PrefixUsageHead,
    DocumentUsageHead,
    MinFlagUsage,
    UsedInPacketLine,
    UsedInSubdocLine,
    NotInPacketsLine,
    NotInBodyLine,
    FixedUseLine,
    FixedHiddenLine,
    RemovedMax1Line,
    AddedMinLine,
    // the repair's log lines and boxes
    UnusedStylePacket,
    NeverReferenced,
    UndoInformationPacket,
    ExtraWritingTools,
    RemovedPacketLine,
    RemovingCorruptedCodes,
    AllReferencesRemoved,
    DocumentStartChanged,
    FixedCodeLine,
    UndoRemovedLine,
    CorruptionRemovedLine,
    RunProcessing,
    RunRepairing,
    RunRemovingUndo,
    RunRemovingStyles,
    RunScrambling,
    RunExtracting,
    WriteIndexFailed,
    SeekEofFailed,
    OutputExistsReplace,
    SaveAsCaption,
    OutputIsDirectory,
    OutputReadOnly,
    OutputExistsAsk,
    CouldNotOpenOutput,
    OutputWasEmpty,
    OutputNotEmpty,
    CannotInitializeOutput,
    CouldNotOpenInput,
    // names
    NativeFilename,
    DeletablePacket,
    EmbeddedPrinterCommand,
    EquationBox,
    ParagraphBorder,
    DeletableHardEoc,
    DeletableHardEol,
    DeletableSoftEol,
    EgaReserved,
    HrfReserved,
    LinearGradientFill,
    RadialGradientFill,
    RectangularGradientFill,
    WrapOnBothSides,
    AbsoluteToPageLeft,
    MarginRelative,
    // describer fields
    TextBlockCount,
    FirstTextBlockOffset,
    FirstBlockBeyondPacket,
    TextBlockSize,
    DataBeforeText,
    TextBlockData,
    NameLibrarySize,
    LineNameLength,
    StyleNameLabel,
    LibraryStyle,
    IsLibraryStyle,
    IsLibraryStyleIndented,
    IsNotLibraryStyleIndented,
    BoxCounterIdFlags,
    BorderFlags,
    PatternSet,
    PatternIndex,
    OverrideDataSize,
    OverrideFlags,
    IdFlagMask,
    IdFlagData,
    IdOverrideMask,
    IdOverrideData,
    DataSizeField,
    FlagsField,
    NewValue,
    ForegroundColor,
    FlagsByte,
    FlagsByteColon,
    // graphics dump
    UnexpectedEof,
    OutOfRange,
    ColorsDefined,
    LeftEdge,
    RightEdge,
    TopEdge,
    BottomEdge,
    WidthField,
    HeightField,
    BeforeTransformation,
    AfterTransformation,
    HorizontalAlignment,
    VerticalAlignment,
    PenForegroundColor,
    ObjectCapsuleArea,
    TextBlockArea,
    UnknownFunction,
    GridOffset,
    GridSize,
    GridDisplayInterval,
    FunctionFlagLabel,
    PrefixIdsLabel,
    HashLabel,
    HorzExtentMax,
    AbsolutePosition,
    RelativePosition,
    ChartType,
    ChartTypeIndexed,
    ChartFlags,
    ChartColor,
    ChartStyle,
    ChartInfoFlags,
    ChartEntityFlags,
    ChartBoxStyle,
    ChartBorderColor,
    StyleOpCode,
    // window
    NoFileOpen,
    ListFiltered,
    AllFilteredOut,
    ApplyFilter,
    HexDisplay,
    ExtractTextTitle,
    PrintPageHead,
    LogHead,
    CouldNotPrintTo,
    NotWritten,
    DocumentFilesFilter,
    AllFilesFilter,
    PrintInHex,
    PrintSummary,
    PrintSelected,
    PrintAllDetail,
    CorruptionSummary,
    RepairDocument,
    SubDocument,
    PrefixSummary,
    FileFormatItem,
    ScrambleItem,
    PrintEveryCode,
    BoxBorderData,
    BoxDrawObjectData,
    PrintFilteredSummary,
    NoProgramPath,
    NothingOpensFile,
    ViewerTitle,
    QuillwrightFilesFilter,
    GraphicFilesFilter,
    BorderDataSize,
    PrefixRef,
    FunctionSize,
    VariableCode,
    Count
};

// One entry of the shared table. Keeping the id beside the text is what lets `MessagesInOrder`
// prove, when compiling, that each row sits at its id's position. The text is either a
// printf-style format or plain text with no conversions.
struct MessageRow {
    // Compared with the row's index, never used to look a row up.
    Msg id;
    // A string literal with static storage, so the pointer stays valid for the whole run and can
    // be returned by `SharedText`.
    const char* text;
};

// Salvino's forms, in the order of the ids; a few rows only the older
// inspector shows, where its form takes other values.
inline constexpr MessageRow kMessages[] = {
    // file and document errors
    {Msg::ErrorReadingFile, "Error reading file: "},
    {Msg::ErrorWritingFile, "Error Writing file: "},
    {Msg::ErrorSeekingFile, "Error seeking in file: "},
    {Msg::SeekIndexFailed, "I/O Error.  Seek to Index area failed"},
    {Msg::SeekFailed, "I/O Error.  Seek failed"},
    {Msg::OpeningStreamFailed, "I/O Error, opening stream"},
    {Msg::NoMemory, "Not enough memory to allocate buffer"},
    {Msg::Canceled, "User CANCELED loading!"},
    {Msg::ReadOnlyNotModified, " is READ ONLY, modification NOT made!"},
    {Msg::CannotKeepRepaired,
     "%s: the repaired copy cannot keep this file's owner or its other names; save it under a new name."},
    {Msg::CannotKeepChanged,
     "%s: the changed copy cannot keep this file's owner or its other names; save it under a new name."},
    {Msg::BeingChanged, "%s is being changed by another program; nothing was written."},
    {Msg::RepairCanceled, "Repair Canceled!"},
    {Msg::FixCountsFailed, "Error in QWFixPacketCounts"},
    {Msg::IndexInformation, "Index information"},
    {Msg::IndexOffsetLow, "Index offset = 0x10 bytes"},
    {Msg::DocumentOffset, "Document offset = 0x%X"},
    {Msg::TypeAndName, "type=0x%02X (%s)"},
    {Msg::InvalidFunctionAt, "Invalid function at 0x%06X"},
    {Msg::FunctionLengthTooSmall, "Function Length is too small!"},
    {Msg::SingleByteCodeLine, "Single byte Code 0x%02X   Mapped at Pos: %d"},
    {Msg::HeaderInformation, "Header Information"},
    {Msg::PacketInformation, "Packet Information"},
    // the file header (the older inspector lists the document area's offset
    // and the index offset with other values)
    {Msg::HeaderDocOffset, "Offset to codes= 0x%08X (%d)"},
    {Msg::HeaderDocArea, "Offset to document area = 0x%X"},
    {Msg::HeaderProductType, "Product type   = 0x%02X"},
    {Msg::HeaderFileType, "File Type      = 0x%02X"},
    {Msg::HeaderMajorVersion, "Major Version  = 0x%02X"},
    {Msg::HeaderMinorVersion, "Minor Version  = 0x%02X"},
    {Msg::HeaderEncryptionKey, "Encryption key = 0x%02X"},
    {Msg::IndexOffsetLine, "Index offset = 0x%04X (%d)"},
    {Msg::IndexOffsetBytes, "Index offset = 0x%X bytes"},
    // the older open's refusals and boxes: Salvino's name the file
    {Msg::NotDocument, "NOT a QW Document, QWG OR Set file"},
    {Msg::NotDocumentType, "NOT a QW Document, QWG, OR Set file"},
    {Msg::NotVersion6, "Not a QW6.0 or QW7.0 type document"},
    {Msg::DocumentEncrypted, "Document is encrypted"},
    {Msg::ScrambleNotDone, "Scramble not done yet!"},
    // check findings and verdicts
    {Msg::ChildListTooShort, "Too many child packets or packet size is too small."},
    {Msg::TooManyChildren, "TOO many child packets"},
    {Msg::ChildIdTooLarge, "Prefix ID is too large!"},
    {Msg::BlockBeyondPacket, "Tried to read Text Block beyond packet area"},
    {Msg::NullByte, "Encountered a NULL byte"},
    {Msg::InvalidByte, "Encountered Invalid 0xFF byte"},
    {Msg::EndGroupMismatch, "Error! Function End Group byte doesn't match beginning Group byte"},
    {Msg::InvalidEndLength, "Error. INVALID Function End length!"},
    {Msg::EndLengthMismatch, "Error. Function End length doesn't match begin length!"},
    {Msg::PrefixIdOutOfRange, "Prefix ID out of range!"},
    {Msg::CannotFitChildren, "Function length can't fit 0x%X child packets"},
    {Msg::ExtraBytesLine, "%8lX - Extra bytes in prefix area"},
    {Msg::OverlapLine, "%8lX - ERROR Prefix Data Overlap."},
    // the bytes of deleted packets: in decimal and hex, or (older) in hex alone
    {Msg::DeletedSizeLine, "%ld (0x%lX) bytes - in %d deleted packets"},
    {Msg::DeletedSizeHexLine, "%8lX - in %d deleted packets"},
    {Msg::UseMismatchLine, "Prefix ID#%04x Use Packet=0x%X, Calc=0x%X Hidden Packet=0x%X, Calc=0x%x. Type (%s)"},
    {Msg::Max1Line, "MAX1 error. Prefix ID#%04x  Use=0x%X, Calc=0x%X  Hidden=0x%X, Calc=0x%X. Type (%s)"},
    {Msg::VerdictCorrupt, "Document CORRUPT"},
    {Msg::VerdictSound, "No Corruption Found"},
    {Msg::OnlyFromUndo, "Only referenced from UNDO area"},
    {Msg::ChildDeleted, "Reference to Deleted or Available packet"},
    {Msg::FixedGates, "Error! Fixed length function gates do not match"},
    {Msg::IncompleteFunction, "Error. INCOMPLETE function!"},
    {Msg::BeyondBlock, "Error. Function length beyond text block."},
    {Msg::SizesDontMatch, "Error. Codes or function sizes don't match!"},
    {Msg::RefCountMismatch, "Packet reference count did not match expected value."},
    {Msg::CannotReadPrefix, "Can not read prefix information!"},
    {Msg::NoPacketTable, "PktInfo not initialized"},
    {Msg::WriteFailed, "Error writing to file."},
    {Msg::WriteFailedBox, "Error writing to file.\n"},
    {Msg::PrefixUsageHead, "------Prefix Usage List------"},
    {Msg::DocumentUsageHead, "------Document Usage List------"},
    {Msg::MinFlagUsage, " 1) Usage because of Min 1 flag  (0x08 bit on flags)."},
    {Msg::UsedInPacketLine, "%2x) Used in prefix packet 0x%02x"},
    {Msg::UsedInSubdocLine, "%2x) Used in subdoc, from prefix packet 0x%02x"},
    {Msg::NotInPacketsLine, "  Prefix 0x%04x, is NOT referenced from any prefix packets"},
    {Msg::NotInBodyLine, "  Prefix 0x%04x, is NOT referenced the main document body"},
    {Msg::FixedUseLine, "Fixed Packet 0x%04X, Use Count set to %d"},
    {Msg::FixedHiddenLine, "Fixed Packet 0x%04X, Hide Count set to %d"},
    {Msg::RemovedMax1Line, "Fixed Packet 0x%04X, Removed Max1 flag from header."},
    {Msg::AddedMinLine, "Fixed Packet 0x%04X, Added Min flag to header."},
    // the repair's log lines and boxes (a range's lines are written by planned
    // formats, in Salvino's form)
    {Msg::UnusedStylePacket, "Unused STYLE Packet"},
    {Msg::NeverReferenced, "NEVER referenced"},
    {Msg::UndoInformationPacket, "Undo information packet"},
    {Msg::ExtraWritingTools, "Removing Extra Writing Tools packet"},
    {Msg::RemovedPacketLine, "REMOVED Packet 0x%04X.  %s"},
    {Msg::RemovingCorruptedCodes, "Removing Corrupted codes in Prefix 0x%2X from 0x%06X, to 0x%06X"},
    {Msg::AllReferencesRemoved, "All references to prefix packet 0x%X were removed!!!"},
    {Msg::DocumentStartChanged, "Document start position changed from 0x%X to 0x%X."},
    {Msg::FixedCodeLine, "Fixed Code 0x%04X, Use Count set to %u"},
    {Msg::UndoRemovedLine, "0x%02X Bytes of Undo info removed, starting at offset 0x%X "},
    {Msg::CorruptionRemovedLine, "0x%02X Bytes of Corruption info removed, starting at offset 0x%X "},
    {Msg::RunProcessing, "Processing "},
    {Msg::RunRepairing, ": REPAIRING CORRUPTION "},
    {Msg::RunRemovingUndo, ": REMOVING UNDO INFORMATION "},
    {Msg::RunRemovingStyles, ": REMOVING UNUSED STYLES"},
    {Msg::RunScrambling, ": REPLACING ALL ASCII TEXT WITH \"Z\"'s"},
    {Msg::RunExtracting, ": Extracting all ASCII text from the file"},
    {Msg::WriteIndexFailed, "I/O Error.  Write to Index area failed"},
    {Msg::SeekEofFailed, "I/O Error.  Seek to EOF failed"},
    {Msg::OutputExistsReplace, "%s already exists.\nDo you want to replace it?"},
    {Msg::SaveAsCaption, "Save As"},
    {Msg::OutputIsDirectory, "Error, %s is a directory"},
    {Msg::OutputReadOnly, "Error, %s is set as READ ONLY!"},
    {Msg::OutputExistsAsk, "File \"%s\" exists.  Do you want to Replace it?"},
    {Msg::CouldNotOpenOutput, "Could not open File:%s"},
    {Msg::OutputWasEmpty, "%s file was empty!"},
    {Msg::OutputNotEmpty, "%s file not empty!"},
    {Msg::CannotInitializeOutput, "Error initializing Docfile %s"},
    {Msg::CouldNotOpenInput, "Error, Could not open file: %s"},
    // names
    {Msg::NativeFilename, "Native Filename"},
    {Msg::DeletablePacket, "Deletable Packet"},
    {Msg::EmbeddedPrinterCommand, "Embedded Printer Command"},
    {Msg::EquationBox, "Equation Box"},
    {Msg::ParagraphBorder, "Paragraph Border"},
    {Msg::DeletableHardEoc, "Deletable Hard EOC"},
    {Msg::DeletableHardEol, "Deletable Hard EOL"},
    {Msg::DeletableSoftEol, "Deletable Soft EOL"},
    {Msg::EgaReserved, "EGA (reserved for future use)"},
    {Msg::HrfReserved, "HRF (reserved for future use)"},
    {Msg::LinearGradientFill, "Linear Gradient fill"},
    {Msg::RadialGradientFill, "Radial Gradient fill"},
    {Msg::RectangularGradientFill, "Rectangular Gradient fill"},
    {Msg::WrapOnBothSides, "   Wrap on Both Sides"},
    {Msg::AbsoluteToPageLeft, "   absolute (relative to left of page)"},
    {Msg::MarginRelative, "   margin-relative"},
    // describer fields
    {Msg::TextBlockCount, "# of text blocks: 0x%04X"},
    {Msg::FirstTextBlockOffset, "offset to first text block: 0x%08X"},
    {Msg::FirstBlockBeyondPacket, "ERROR. Prefix ID 0x%02X. 1st Text block offset beyond prefix size"},
    {Msg::TextBlockSize, "size of text block : 0x%08X"},
    {Msg::DataBeforeText, "Undocumentated data BEFORE text data"},
    {Msg::TextBlockData, "Text Block data:"},
    {Msg::NameLibrarySize, "Size of NAME/LIBRARY data 0x%04X"},
    {Msg::LineNameLength, "Line name length 0x%04X"},
    {Msg::StyleNameLabel, "Style name: "},
    {Msg::LibraryStyle, "  Library style"},
    {Msg::IsLibraryStyle, "This is a Library style"},
    {Msg::IsLibraryStyleIndented, "  This is a Library style"},
    {Msg::IsNotLibraryStyleIndented, "  This is NOT a Library style"},
    {Msg::BoxCounterIdFlags, "Box counter prefix ID flags 0x%02X"},
    {Msg::BorderFlags, "Border flags = 0x%04X"},
    {Msg::PatternSet, "QWG2 pattern set:   0x%02X"},
    {Msg::PatternIndex, "QWG2 pattern index: 0x%02X"},
    {Msg::OverrideDataSize, "Size of override data = 0x%04X"},
    {Msg::OverrideFlags, "Override flags = 0x%04X"},
    {Msg::IdFlagMask, "Prefix ID flag mask = 0x%02X"},
    {Msg::IdFlagData, "Prefix ID flag data = 0x%02X"},
    {Msg::IdOverrideMask, "Prefix ID override MASK= 0x%02X"},
    {Msg::IdOverrideData, "Prefix ID override DATA= 0x%02X"},
    {Msg::DataSizeField, "  Data Size = 0x%04X"},
    {Msg::FlagsField, "  Flags     = 0x%04X"},
    {Msg::NewValue, "  new value =  0x%04X"},
    {Msg::ForegroundColor, "  Foreground/Start Color RGBS( 0x%02X, 0x%02X, 0x%02X, 0x%02X)"},
    {Msg::FlagsByte, "flags 0x%02X"},
    {Msg::FlagsByteColon, "flags: 0x%02X"},
    // graphics dump
    {Msg::UnexpectedEof, " Unexpected EOF while reading data. "},
    {Msg::OutOfRange, " is out of range."},
    {Msg::ColorsDefined, "%u Colors Defined"},
    {Msg::LeftEdge, "Left Edge (X)   ="},
    {Msg::RightEdge, "Right Edge (X)  ="},
    {Msg::TopEdge, "Top Edge (Y)    ="},
    {Msg::BottomEdge, "Bottom Edge (Y) ="},
    {Msg::WidthField, "Width (X)   ="},
    {Msg::HeightField, "Height (Y)  ="},
    {Msg::BeforeTransformation, "Before Transformation"},
    {Msg::AfterTransformation, "After Transformation"},
    {Msg::HorizontalAlignment, "Horizontal Alignment"},
    {Msg::VerticalAlignment, "Vertical Alignment"},
    {Msg::PenForegroundColor, "Pen ForegroundColor"},
    {Msg::ObjectCapsuleArea, "Object Capsule Area"},
    {Msg::TextBlockArea, "Text Block Area"},
    {Msg::UnknownFunction, "Unknown function"},
    {Msg::GridOffset, "Grid Offset           ="},
    {Msg::GridSize, "Grid Size             ="},
    {Msg::GridDisplayInterval, "Grid Display Interval ="},
    {Msg::FunctionFlagLabel, "Function Flag:           "},
    {Msg::PrefixIdsLabel, "Prefix ID's:             "},
    {Msg::HashLabel, "Hash:                    "},
    {Msg::HorzExtentMax, "Horz Extent Max: (1200)"},
    {Msg::AbsolutePosition, "    Absolute Position: %8lxh "},
    {Msg::RelativePosition, "    Relative Position: %8lxh "},
    {Msg::ChartType, "Type = %4xh (%5u) "},
    {Msg::ChartTypeIndexed, "Type[%2u] = %4xh (%5u) "},
    {Msg::ChartFlags, "Flags = %4xh (%5u) "},
    {Msg::ChartColor, "Color[%2u] = %02x %02x %02x %02x "},
    {Msg::ChartStyle, "Style = %4xh (%5u) "},
    {Msg::ChartInfoFlags, "Info Flags = %4xh (%5u) "},
    {Msg::ChartEntityFlags, "Entity Flags = %4xh (%5u) "},
    {Msg::ChartBoxStyle, "Box Style = %4xh (%5u) "},
    {Msg::ChartBorderColor, "Border Color = %02x %02x %02x %02x "},
    {Msg::StyleOpCode, "Style OpCode Name = %s, Number = %xh (%u), Length = %xh (%u)"},
    // window
    {Msg::NoFileOpen, "No File Open"},
    {Msg::ListFiltered, "  List is FILTERED"},
    {Msg::AllFilteredOut, "All items were filtered out!"},
    {Msg::ApplyFilter, "&Apply Filter"},
    {Msg::HexDisplay, "&Hex Display"},
    {Msg::ExtractTextTitle, "Extract Text"},
    {Msg::PrintPageHead, "---- File: %s   Page: %d ----"},
    {Msg::LogHead, "File: %s  ----- Date: %s"},
    {Msg::CouldNotPrintTo, "Could not print to %s."},
    {Msg::NotWritten, "File: %s, could not be written to.  Nothing written to disk."},
    {Msg::DocumentFilesFilter, "Quillwright Documents (*.qwd *.qwt *.qcm)"},
    {Msg::AllFilesFilter, "All Files (*)"},
    {Msg::PrintInHex, "Print Detail description in HEX"},
    {Msg::PrintSummary, "Complete Summary List of codes/records"},
    {Msg::PrintSelected, "Selected Code/Record in Detail"},
    {Msg::PrintAllDetail, "All (Filtered) Codes/Records in Detail"},
    {Msg::CorruptionSummary, "Corruption Summary"},
    {Msg::RepairDocument, "Repair Document"},
    {Msg::SubDocument, "Sub Document"},
    {Msg::PrefixSummary, "Complete Summary List of Prefix Packets"},
    {Msg::FileFormatItem, "&File Format..."},
    {Msg::ScrambleItem, "&Scramble all text..."},
    {Msg::PrintEveryCode, "ALL (filtered) Codes/Records in Detail"},
    {Msg::BoxBorderData, "BOX BORDER DATA"},
    {Msg::BoxDrawObjectData, "BOX DRAW OBJECT DATA"},
    {Msg::PrintFilteredSummary, "Print only filtered codes Summary"},
    {Msg::NoProgramPath, "Problem getting path to GLIMMET.EXE"},
    {Msg::NothingOpensFile, "Could not open %s: no program is set to open this kind of file."},
    {Msg::ViewerTitle, "QW Document Viewer"},
    {Msg::QuillwrightFilesFilter, "Quillwright Files (*.qwd *.qwg)"},
    {Msg::GraphicFilesFilter, "Quillwright Graphic Files (*.qwg)"},
    {Msg::BorderDataSize, "Size of Border data = 0x%04X"},
    {Msg::PrefixRef, "        PFX Ref %d is ID 0x%04X (%s)"},
    {Msg::FunctionSize, "Function Size: 0x%04X"},
    {Msg::VariableCode, "Variable Len Code: 0x%02X%02X"},
};

namespace detail {
// Calling a function that is not constexpr while a consteval constructor is evaluated makes the
// constant evaluation ill-formed. A mismatching overlay row therefore stops compilation at that
// row rather than failing at link or run time. The missing definition is never needed because no
// valid row reaches the call.
void MessageFormatIsMalformed();  // never defined: reached only by a bad format or overlay

// Returns true only when the table has exactly `Msg::Count` rows and row i carries id i. For
// example, if the `SeekFailed` row were dropped, the size would be one short, and row 4 would hold
// `OpeningStreamFailed` (5). Either test alone would then return false.
consteval bool MessagesInOrder() {
    // The size test comes first so that a table shorter than the id list is caught even if its
    // leading rows happen to be in order.
    if (std::size(kMessages) != static_cast<size_t>(Msg::Count)) return false;
    // Walks every row. One misplaced row is enough to fail, since `SharedText` would otherwise
    // return the text of another id.
    for (size_t i = 0; i < std::size(kMessages); ++i)
        if (static_cast<size_t>(kMessages[i].id) != i) return false;
    // Reached only when each of the `Msg::Count` rows matched its index.
    return true;
}
// This assertion is what makes direct indexing in `SharedText` return the row of the id asked for.
static_assert(MessagesInOrder(), "one row per message id, in the order of the ids");

// The conversion an argument of type T fits once passed through "...".
template <class T>
constexpr char ArgumentKind() {
    using U = std::remove_cvref_t<T>;
    // Maps an argument type to the kind of printf conversion it fits after default promotion.
    // `long` and `unsigned long` keep their width through "...", so they get their own kind `'l'`.
    // Integer types no wider than `int` (`bool`, `char`, `short`, `int`, `unsigned`) arrive as
    // `int` or `unsigned` and share kind `'i'`. `float` is promoted to `double` and shares `'f'`
    // with it. Character pointers and character arrays, whose decayed type is `char*` or `const
    // char*`, give `'s'`. Any other type, such as `std::string` or an integer type wider than
    // `int` other than the two `long` types, gives 0.
    if constexpr (std::is_same_v<U, long> || std::is_same_v<U, unsigned long>) return 'l';
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= sizeof(int)) return 'i';
    else if constexpr (std::is_same_v<U, double> || std::is_same_v<U, float>) return 'f';
    else if constexpr (std::is_same_v<std::decay_t<U>, const char*> || std::is_same_v<std::decay_t<U>, char*>)
        return 's';
    else return 0;
}
// The argument types are the template parameters and `text` is the shared form of the message. The
// result is usable in a `static_assert`.
template <class... A>
constexpr bool ArgumentsFit(const char* text) {
    // One kind letter per argument, in argument order, ended by a 0 so that `MatchesKinds` can
    // read it as a string. The trailing 0 also keeps the array non-empty when there are no
    // arguments. For example, `(int, const char*)` gives `{'i', 's', 0}`.
    const char have[] = {ArgumentKind<A>()..., 0};
    // The fold fails as soon as any argument has kind 0, before the text is looked at; with no
    // arguments the fold is true. Only then does `MatchesKinds` compare the letters with the
    // conversions in `text`.
    return ((ArgumentKind<A>() != 0) && ...) && MatchesKinds(text, have);
}

// Takes the format and its arguments through "..." and carries no printf format attribute. The
// check on the arguments is the `static_assert` in `CheckedText`, which every call through
// `Format` passes first.
std::string FormatMessage(const char* text, ...);
}  // namespace detail

// Salvino's form of `id`: a constant, for tables and checked line formats.
constexpr const char* SharedText(Msg id) { return kMessages[static_cast<size_t>(id)].text; }

// A profile's own form of one message, checked against the shared form's
// conversions when the program is compiled.
struct MessageOverlayRow {
    // Used to compare with the requested id in `OverlaidText`.
    Msg id;
    // The profile's wording, used in place of the shared text when this row's id is requested.
    const char* text;
    // Being consteval, every row must be built while compiling, so each overlay table is checked
    // in full before the program runs. The shared form and the overlay form are each reduced to
    // their conversion kinds by `KindsOf`, and `SameKinds` must accept the pair. Otherwise the
    // call below makes the row a compile error.
    consteval MessageOverlayRow(Msg i, const char* t) : id(i), text(t) {
        // The comparison is against the shared form, the same text `CheckedText` tests arguments
        // against. This is why an argument list that fits the shared row also fits any row that
        // overlays it.
        if (!detail::SameKinds(detail::KindsOf(SharedText(i)), detail::KindsOf(t)))
            detail::MessageFormatIsMalformed();
    }
};

// The form of `id` among `overlay`'s rows, else the shared form.
constexpr const char* OverlaidText(std::span<const MessageOverlayRow> overlay, Msg id) {
    // A linear scan in row order: the first row with a matching id wins, and a later duplicate of
    // that id is never returned. Being constexpr, it can also choose a form while compiling.
    for (const MessageOverlayRow& row : overlay)
        if (row.id == id) return row.text;
    // With an empty overlay, or one without this id, the shared form is used. So a profile need
    // only list the rows it words differently.
    return SharedText(id);
}

// The form of `id` that `profile` shows.
const char* Text(Msg id, const Profile& profile);
// The form of `id` that the context's profile shows.
const char* Text(Msg id);

// The context's form of `id`, for a writer that formats it with arguments
// of the types `A`: refused when compiled unless they fit its conversions.
template <Msg id, class... A>
const char* CheckedText() {
    // Instantiated once per id and list of argument types. The arguments are tested against the
    // shared form, not the form `Text` will return, which is enough because overlay rows were made
    // to share its conversions. A wrong argument type stops compilation with this message instead
    // of reaching `FormatMessage`.
    static_assert(detail::ArgumentsFit<A...>(SharedText(id)),
                  "the arguments do not fit the message's conversions");
    // Which form is returned depends on the profile in context, and that choice is made only when
    // the program runs.
    return Text(id);
}

// The line of `id` in the context's profile's form, filled with `args`.
template <Msg id, class... A>
std::string Format(A... args) {
    // The arguments are taken by value, so a character array decays to a pointer and the types
    // tested in `CheckedText` are the ones "..." receives. For example,
    // `Format<Msg::RemovedPacketLine>(id, name)` with an `int` and a `const char*` is tested as
    // `'i'` then `'s'`. The text is then filled by `FormatMessage`, and the finished line is
    // returned as a `std::string`.
    return detail::FormatMessage(CheckedText<id, A...>(), args...);
}

}  // namespace engine
