/*
 * Builds the older inspector's profile from the shared engine tables plus older overrides. Each
 * table is a function-local static built on first use, from the shared rows with selected entries
 * replaced. The profile then points at the describers, dump dialect, counter, name overlays and
 * messages. Since the profile stores addresses of these statics, they live for the rest of the
 * program.
 */
#include "legacy/engine/GlimmetProfile.h"

#include <array>
#include <cstring>

#include "engine/Describer.h"
#include "graphics/Dialect.h"
#include "graphics/Records.h"
#include "legacy/engine/GlimmetCheck.h"
#include "legacy/engine/GlimmetDescribers.h"
#include "legacy/engine/GlimmetScanner.h"

namespace legacy {

namespace {

using engine::DescriberGroup;
using F = engine::FunctionDescriberId;

// The older describers know fewer subfunctions in four groups and describe
// fewer of them; the other groups are Salvino's.
constexpr auto kD1 = DescriberGroup<28>({{F::WidowOrphan, {6}}});
// Groups 0xD2 and 0xD3 have rows sized 14 and 18, with no describers set.
constexpr auto kD2 = DescriberGroup<14>();
constexpr auto kD3 = DescriberGroup<18>();
// In group 0xD4, only subfunctions 9, 95, 96 and 97 get describers.
constexpr auto kD4 = DescriberGroup<98>(
    {{F::LinesToDisplay, {9}}, {F::ProofingLevel, {95}}, {F::TabRegion, {96, 97}}});

using GroupRows = std::span<const engine::FunctionDescriberId>;
// One row set per described group. A group's slot is its code minus the first described group.
constexpr size_t kGroups = engine::kLastDescribedGroup - engine::kFirstDescribedGroup + 1;

const std::array<GroupRows, kGroups>& FunctionRows() {
    static const auto rows = [] {
        std::array<GroupRows, kGroups> t{};
        const auto shared = engine::SalvinoDescriberRows().functions;
        // Shared rows are copied for all groups. The four groups above then replace theirs.
        for (size_t g = 0; g < t.size() && g < shared.size(); ++g) t[g] = shared[g];
        t[0xD1 - engine::kFirstDescribedGroup] = kD1;
        t[0xD2 - engine::kFirstDescribedGroup] = kD2;
        t[0xD3 - engine::kFirstDescribedGroup] = kD3;
        t[0xD4 - engine::kFirstDescribedGroup] = kD4;
        return t;
    }();
    return rows;
}

// Salvino's packet describers less the border line style and border style.
const std::array<engine::PacketDescriberId, engine::kPacketDescriberTypes>& PacketRows() {
    static const auto rows = [] {
        std::array<engine::PacketDescriberId, engine::kPacketDescriberTypes> t{};
        const auto shared = engine::SalvinoDescriberRows().packets;
        for (size_t i = 0; i < t.size() && i < shared.size(); ++i) t[i] = shared[i];
        // Packet types 0x42 and 0x44 get no describer.
        t[0x42] = t[0x44] = engine::PacketDescriberId::None;
        return t;
    }();
    return rows;
}

// The older handler table: types 0-63, with 58 and 59 read as no-ops.
std::span<const graphics::RecordRow> RecordRows() {
    static const auto rows = [] {
        std::array<graphics::RecordRow, 64> t{};
        const auto shared = graphics::SalvinoRecordTable();
        // Copies the first 64 rows of the shared record table.
        for (size_t i = 0; i < t.size(); ++i) t[i] = shared[i];
        const graphics::RecordRow* noop = nullptr;
        for (const graphics::RecordRow& r : shared)
            if (r.title && std::strcmp(r.title, "No-op") == 0 && !noop) noop = &r;
        if (noop) t[58] = t[59] = *noop;
        return t;
    }();
    return rows;
}

}  // namespace

// Packet rows and function rows, built on first call and shared by every later caller.
const engine::DescriberRows& GlimmetDescriberRows() {
    static const engine::DescriberRows rows{PacketRows(), FunctionRows()};
    return rows;
}

const graphics::DumpDialect& GlimmetDumpDialect() {
    static const graphics::DumpDialect dialect{
        .hexDumpLimit = 0,
        .newlineSuffixAsBlank = true,
        .outline = &GlimmetOutlineNumbering(),
        .testsMajorVersion = false,
        .records = RecordRows(),
        .lastMaskedType = 63,
        .olderHandlers = true,
        .olderGraphicText = true,
    };
    return dialect;
}

const engine::Profile& GlimmetProfile() {
    // Built on first call. Each pointer field calls another accessor, so those tables are built
    // first.
    static const engine::Profile profile{
        .appName = "Glimmet",
        .tagOffsetMask = 0x0FFFFFFF,
        .tagCrossRef = 0,
        .tagDamage = 0,
        .tagBlockBits = 12,
        .olderCodeLines = true,
        .nameOverlays = GlimmetNameOverlays(),
        .textRuns = &GlimmetTextRuns(),
        .walkDamage = &GlimmetWalkDamage(),
        .refCounter = &GlimmetReferenceCounter(),
        .dumpDialect = &GlimmetDumpDialect(),
        .describerRows = &GlimmetDescriberRows(),
        .describerLimits = {.fieldDump = 1024, .packetShown = 64000, .packetHead = 4096},
        .describers = &GlimmetDescriberBindings(),
        .olderPacketDetail = true,
        .variableFunction = &DescribeVariableFunction,
        .packetDetail = &ShowPacketHeaderDetail,
        .codeListCaption = engine::kCaptionErrorsPass2,
        .messages = GlimmetMessages(),
    };
    return profile;
}

}  // namespace legacy
