// Counted loops of the record handlers over records that claim more than
// the stream holds: the whole elements are shown, then the one end-of-data
// pair, and nothing more of the record; the check lists the end of data
// alone, with no left-over bytes. And the Line Join style's range check.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "graphics/Dumper.h"
#include "graphics/Records.h"
#include "tests/graphics/GraphicsInput.h"
#include "tests/support/QwgBuilder.h"
#include "tests/support/QwgSound.h"

namespace {

using testsupport::QwgBody;
using testsupport::QwgBuilder;
using Lines = std::vector<std::string>;

constexpr uint32_t kRecordAt = 0x35;  // the record after the Start record
const std::string kEof = " Unexpected EOF while reading data. ";

graphicstest::RecordTable RealTable() {
    graphicstest::RecordTable rows{};
    const auto salvino = graphics::SalvinoRecordTable();
    std::copy(salvino.begin(), salvino.end(), rows.begin());
    return rows;
}

class CountedLoops : public graphicstest::RecordTableTest {
protected:
    CountedLoops() : RecordTableTest(RealTable()) {}

    // A Start record, then one record of `type` claiming `length` bytes of
    // which the stream holds `data`.
    engine::DocFile* OpenRecord(uint8_t type, uint32_t length, const std::vector<uint8_t>& data) {
        QwgBuilder q;
        q.Record(4, 1, 0, testsupport::QwgStartBody(false, 0).b);
        q.RecordWithLength(4, type, 0, length, data);
        return Open(q.bytes);
    }
};

struct LoopCase {
    const char* what;
    uint8_t type;
    uint32_t length;        // what the record claims
    QwgBody data;           // whole elements, then part of one
    const char* lastShown;  // the last line before the end of data
    const char* never = nullptr;  // a text the cut element would show
};

TEST_F(CountedLoops, StopAtTheEndOfTheDataWithOnePairAndNothingLeftOver) {
    const std::vector<LoopCase> cases = {
        {"pattern thresholds", 9, 4 + 500 * 2, QwgBody().U16(3).U16(500).U16(11).U16(22).U8(0x33),
         "        1:    Resolution Threshold =    22 "},
        {"palette entries", 12, 4 + 100 * 4, QwgBody().U16(0).U16(100).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6),
         "   0: R  1h (  1) G  2h (  2) B  3h (  3) T  4h (  4) "},
        {"wide palette entries", 13, 4 + 100 * 8, QwgBody().U16(0).U16(100).U16(1).U16(2).U16(3).U16(4).U16(5),
         " T    4h (    4) "},
        {"pen style pairs", 8, 4 + 50 * 4, QwgBody().U16(1).U16(50).C(1).C(2).C(3),
         "      Off Segment  =    2h (    2) "},
        {"polyline vertices", 21, 2 + 2 + 40 * 4, QwgBody().Char(0).U16(40).C(1).C(2).C(3),
         "    0:  X: =    1h (    1)   Y: =    2h (    2) "},
        {"polycurve nodes", 23, 2 + 2 + 10 * 12,
         QwgBody().Char(0).U16(10).C(1).C(2).C(3).C(4).C(5).C(6).C(7), "          Ctrl 2 Y: =    6h (    6) "},
        {"object capsules", 33, 2 + 8 + 2 + 5 * 8,
         QwgBody().Char(0).C(0).C(0).C(9).C(9).U16(5).U8(1).U8(0).U8(8).U8(0).U16(96).U16(96).U8(2), " ",
         "Object Number = 2"},
        {"ruler guides: the vertical axis does not follow", 4, 8 + 10 * 2 + 8,
         QwgBody().C(1).C(2).C(3).U16(10).C(7).U8(8), "        7h (    7) "},
        {"brush colours: no position array follows", 49, 3 + 5 * 4,
         QwgBody().U8(1).U16(5).U8(1).U8(2).U8(3).U8(4).U8(5), "    1. R:  1h (  1) G:  2h (  2) B:  3h (  3) T:  4h (  4)"},
        {"colour transfer functions", 11, 2 + 3 * 6, QwgBody().U16(3).U8(1).U8(4).U32(5).U8(2).U8(4).U16(6),
         "        Contrast Adjustment =        5h (         5) "},
    };
    for (const LoopCase& c : cases) {
        engine::DocFile* f = OpenRecord(c.type, c.length, c.data.b);
        ASSERT_NE(f, nullptr) << c.what;
        ctx.defaultList.lines.clear();
        ASSERT_EQ(graphics::CheckQwgRecords(f, &ctx.defaultList, 0), 1) << c.what;
        EXPECT_EQ(ctx.defaultList.Texts(), Lines{kEof}) << c.what;

        ctx.list.lines.clear();
        ASSERT_EQ(graphics::DumpQwgRecordAt(f, &ctx.list, kRecordAt, 264, 0), 1) << c.what;
        const Lines detail = ctx.list.Texts();
        ASSERT_GE(detail.size(), 3u) << c.what;
        EXPECT_EQ(Lines(detail.end() - 2, detail.end()), (Lines{kEof, kEof})) << c.what;
        EXPECT_EQ(detail[detail.size() - 3], c.lastShown) << c.what;
        if (c.never) {
            for (const std::string& line : detail) EXPECT_EQ(line.find(c.never), std::string::npos) << c.what;
        }

        ctx.list.lines.clear();
        ctx.defaultList.lines.clear();
        ASSERT_EQ(graphics::ListQwgRecords(f, &ctx.list, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0), 1) << c.what;
        for (const std::string& line : ctx.list.Texts()) EXPECT_EQ(line.find("left over"), std::string::npos) << c.what;
        EXPECT_TRUE(ctx.defaultList.lines.empty()) << c.what;
    }
}

// A record that holds all it claims still reports what its count leaves
// over at the next header, as before.
TEST_F(CountedLoops, ACountShortOfTheRecordStillLeavesItsBytesOver) {
    QwgBuilder q;
    q.Record(4, 1, 0, testsupport::QwgStartBody(false, 0).b);
    q.Record(4, 9, 0, QwgBody().U16(3).U16(1).U16(11).U16(22).U16(33).b);
    q.End();
    engine::DocFile* f = Open(q.bytes);
    ASSERT_EQ(graphics::CheckQwgRecords(f, &ctx.defaultList, 0), 1);
    EXPECT_EQ(ctx.defaultList.Texts(), Lines{"Warning:  All data not read in previous record, 4 bytes left over."});
}

TEST_F(CountedLoops, LineJoinStylesPastThreeAreOutOfRangeInTheDetailOnly) {
    struct Row {
        uint8_t style;
        Lines detail;  // after the title and length lines
    };
    const Row rows[] = {
        {0, {"        Line Join Style  =   0 - None "}},
        {3, {"        Line Join Style  =   3 - Round "}},
        {4, {"  Line Join Style    4h (    4) is out of range.", "        Line Join Style  =   4 - Custom "}},
        {255, {"  Line Join Style   ffh (  255) is out of range.", "        Line Join Style  = 255 - Custom "}},
    };
    for (const Row& r : rows) {
        QwgBuilder q;
        q.Record(4, 1, 0, testsupport::QwgStartBody(false, 0).b);
        q.Record(4, 46, 0, {r.style}).End();
        engine::DocFile* f = Open(q.bytes);
        ctx.list.lines.clear();
        ASSERT_EQ(graphics::DumpQwgRecordAt(f, &ctx.list, kRecordAt, 264, 0), 1);
        Lines detail = ctx.list.Texts();
        ASSERT_GE(detail.size(), 3u);
        EXPECT_EQ(Lines(detail.begin() + 3, detail.end()), r.detail) << int{r.style};
        // Silent while header lines are off, and no error of the check.
        ctx.list.lines.clear();
        ctx.defaultList.lines.clear();
        ASSERT_EQ(graphics::ListQwgRecords(f, &ctx.list, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0), 1);
        ASSERT_EQ(graphics::CheckQwgRecords(f, &ctx.defaultList, 0), 1);
        for (const std::string& line : ctx.list.Texts()) EXPECT_EQ(line.find("out of range"), std::string::npos);
        EXPECT_TRUE(ctx.defaultList.lines.empty()) << int{r.style};
    }
}

}  // namespace
