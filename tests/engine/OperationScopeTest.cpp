// The running operation and the sink switches: set by a scope, put back on
// every way out, and what the describers count and book under each.

#include "engine/Operation.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Check.h"
#include "engine/CheckState.h"
#include "engine/Describe.h"
#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "engine/TextOps.h"
#include "tests/support/DocBuilder.h"
#include "tests/support/OpenDoc.h"
#include "tests/support/Recording.h"

using namespace engine;
using testsupport::DocBuilder;
using testsupport::OpenDoc;
using testsupport::Packet;
using testsupport::ParentPacket;
using testsupport::RecordingList;
using testsupport::ScopedContext;
using testsupport::WithData;

namespace {

bool SameSwitches(const SinkSwitches& a, const SinkSwitches& b) {
    return a.soughtId == b.soughtId && a.defaultList == b.defaultList && a.usageList == b.usageList &&
           a.describerTarget == b.describerTarget;
}

// Each scope installs its operation and switches, and its destructor puts back the pair in force
// when it was built, so leaving the three nested blocks unwinds through CheckBook and CheckCount
// back to None.
TEST(OperationScope, NestedScopesRestoreTheOperationAndSwitchesBefore) {
    ScopedContext c;
    // Taken before any scope so that the final check compares against the switches the context
    // started with, not against something a scope installed.
    const SinkSwitches none = CurrentSwitches();
    SinkSwitches check;
    check.defaultList = &c.defaultList;
    SinkSwitches booking = check;
    // The two switch sets differ only in the describer target, so a mix-up between the outer and
    // inner restore shows up in that one field.
    booking.describerTarget = &c.detail;
    {
        OperationScope outer(Operation::CheckCount, check);
        EXPECT_EQ(CurrentOperation(), Operation::CheckCount);
        {
            OperationScope inner(Operation::CheckBook, booking);
            EXPECT_EQ(CurrentOperation(), Operation::CheckBook);
            // Under CheckBook the running state marks lines as cross-reference lines; the table in
            // WhatTheSinkHoldsFollowsTheOperation checks the other operations.
            EXPECT_TRUE(Ctx().running.CrossReferenceLines());
            {
                OperationScope keep(Operation::Detail);  // switches as they are
                // The one-argument scope changed only the operation, so the switches are still
                // exactly the set the inner scope installed.
                EXPECT_TRUE(SameSwitches(CurrentSwitches(), booking));
            }
            EXPECT_EQ(CurrentOperation(), Operation::CheckBook);
        }
        EXPECT_EQ(CurrentOperation(), Operation::CheckCount);
        EXPECT_TRUE(SameSwitches(CurrentSwitches(), check));
    }
    EXPECT_EQ(CurrentOperation(), Operation::None);
    EXPECT_TRUE(SameSwitches(CurrentSwitches(), none));
}

// Restoring rides on the destructor, so it also happens when a lambda returns before its second
// scope exists and when an exception unwinds through a scope.
TEST(OperationScope, EarlyReturnsAndExceptionsRestoreToo) {
    ScopedContext c;
    SinkSwitches usage;
    usage.usageList = true;
    usage.soughtId = 7;
    auto stopsEarly = [&](bool early) {
        OperationScope scope(Operation::UsageList, usage);
        // Returning here leaves before walk is built; only scope is unwound, and the operation
        // must still come back to Repair.
        if (early) return 1;
        OperationScope walk(Operation::Listing);
        return 2;
    };
    {
        OperationScope outer(Operation::Repair);
        EXPECT_EQ(stopsEarly(true), 1);
        EXPECT_EQ(CurrentOperation(), Operation::Repair);
        EXPECT_EQ(stopsEarly(false), 2);
        EXPECT_EQ(CurrentOperation(), Operation::Repair);
        // The throw inside the braced block unwinds probe before EXPECT_THROW catches it, so the
        // checks after it see the state from before probe.
        EXPECT_THROW(
            {
                OperationScope probe(Operation::RepairProbe, usage);
                throw std::runtime_error("stop");
            },
            std::runtime_error);
        EXPECT_EQ(CurrentOperation(), Operation::Repair);
        // The Repair scope installed no switches, so after the probe is gone soughtId 7 and
        // usageList true must both have been taken back off.
        EXPECT_EQ(Ctx().running.SoughtId(), 0u);
        EXPECT_FALSE(Ctx().running.UsageList());
    }
    EXPECT_EQ(CurrentOperation(), Operation::None);
}

// For each operation, whether the running state marks cross-reference lines and holds printed
// lines; a held line makes PrintLine return 1 and keeps it out of c.list.
TEST(OperationScope, WhatTheSinkHoldsFollowsTheOperation) {
    ScopedContext c;
    struct Row {
        const char* what;
        Operation op;
        uint32_t sought;
        bool crossReferenceLines, held;
    };
    const Row rows[] = {
        {"nothing running", Operation::None, 0, false, false},
        {"counting", Operation::CheckCount, 0, false, false},
        {"cross reference", Operation::CheckBook, 0, true, true},
        {"usage walk seeking", Operation::UsageList, 9, false, true},
        {"usage list's header", Operation::UsageList, 0, false, false},
        {"a use found", Operation::UsageFound, 0, true, true},
        {"detail", Operation::Detail, 0, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from the switches ScopedContext installed and changes only soughtId, so
        // the operation and the sought id alone decide the outcome.
        SinkSwitches s = c.Installed();
        s.soughtId = r.sought;
        {
            const OperationScope scope(r.op, s);
            EXPECT_EQ(Ctx().running.CrossReferenceLines(), r.crossReferenceLines);
            EXPECT_EQ(Ctx().running.LinesHeld(), r.held);
            EXPECT_EQ(PrintLine(&c.list, "line"), r.held ? 1 : 0);
        }
        // Once the scope is gone nothing is held, whatever the row installed.
        EXPECT_FALSE(Ctx().running.LinesHeld());
    }
    // Four rows hold nothing (None, CheckCount, UsageList with no sought id, Detail), and each of
    // them put one "line" into c.list.
    EXPECT_EQ(c.list.Size(), 4u);  // the operations that hold nothing
}

// The two narrow scopes each swap one switch and leave the operation and the other switches as
// they were; the lambda throws from inside each to show the swap is undone during unwinding.
TEST(OperationScope, DescribeIntoAndDefaultListScopesChangeOneSwitchAndPutItBack) {
    ScopedContext c;
    SinkSwitches usage = c.Installed();
    usage.usageList = true;
    usage.soughtId = 3;
    const OperationScope outer(Operation::UsageList, usage);
    auto throws = [&](bool into) {
        if (into) {
            const DescribeIntoScope scope(&c.detail);
            EXPECT_EQ(DescriberTarget(), &c.detail);
            // The default list is untouched by DescribeIntoScope and is still the one
            // c.Installed() supplied.
            EXPECT_EQ(DefaultList(), &c.defaultList);
            throw std::runtime_error("stop");
        }
        const DefaultListScope scope(&c.list);
        EXPECT_EQ(DefaultList(), &c.list);
        // The installed switches carried no describer target, and DefaultListScope leaves that as
        // it is.
        EXPECT_EQ(DescriberTarget(), nullptr);
        throw std::runtime_error("stop");
    };
    for (bool into : {true, false}) {
        EXPECT_THROW(throws(into), std::runtime_error);
        EXPECT_EQ(CurrentOperation(), Operation::UsageList);
        EXPECT_TRUE(SameSwitches(CurrentSwitches(), usage));
    }
    {
        // This form also replaces the operation, but leaves soughtId and the other switches as
        // UsageList installed them.
        const DescribeIntoScope detail(Operation::Detail, &c.detail);
        EXPECT_EQ(CurrentOperation(), Operation::Detail);
        EXPECT_EQ(Ctx().running.SoughtId(), 3u);  // only the target changes
    }
    EXPECT_EQ(CurrentOperation(), Operation::UsageList);
}

// A WalkSideScope built with an Own state runs Listing with no default list but keeps the
// describer target, and on every exit puts back the sink's invalidTextMarker and the check's
// undoStart.
TEST(OperationScope, AWalkOfItsOwnPutsBackTheStateItFoundOnEveryWayOut) {
    ScopedContext c;
    SinkSwitches check = c.Installed();
    check.describerTarget = &c.detail;
    const OperationScope outer(Operation::CheckBook, check);
    // Known values set before the walks so the final checks can tell that each walk's changes were
    // undone.
    Ctx().sink.invalidTextMarker = 1;
    Ctx().check.undoStart = 0x40;
    auto walk = [&](bool early, bool raise) {
        const WalkSideScope own(nullptr, WalkSideState::Own(nullptr, Operation::Listing));
        EXPECT_EQ(CurrentOperation(), Operation::Listing);
        EXPECT_EQ(DefaultList(), nullptr);
        EXPECT_EQ(DescriberTarget(), &c.detail);  // kept
        EXPECT_FALSE(Ctx().running.CrossReferenceLines());
        // Both values are overwritten inside every walk; only the scope's restore brings back 1
        // and 0x40.
        Ctx().sink.invalidTextMarker = -1;
        Ctx().check.undoStart = 0x99;
        if (raise) throw std::runtime_error("stop");
        if (early) return 1;
        return 2;
    };
    EXPECT_EQ(walk(true, false), 1);
    EXPECT_EQ(walk(false, false), 2);
    EXPECT_THROW(walk(false, true), std::runtime_error);
    // After an early return, a normal return and a throw, the operation, the switches and both
    // values are the ones from before the first walk.
    EXPECT_EQ(CurrentOperation(), Operation::CheckBook);
    EXPECT_TRUE(SameSwitches(CurrentSwitches(), check));
    EXPECT_EQ(Ctx().sink.invalidTextMarker, 1);
    EXPECT_EQ(Ctx().check.undoStart, 0x40u);
}

// Packet 2 names packet 1 and then an id equal to the entry count.
DocBuilder ListThatEndsTooEarly() {
    DocBuilder b;
    // Packet 1 is the one packet 2's child list names first, and the one whose booked references
    // the following tests read.
    b.Add(WithData(0x22, {1, 2}));  // 1
    b.Add(ParentPacket(0x90, {1, 3}));  // 2
    b.body.Text("x");
    return b;
}

// A detail run after a check must not add to the check's findings or book more references, even
// though it reports the same damaged child list.
TEST(OperationScope, ADetailAfterACheckCountsAndBooksNothing) {
    ScopedContext c;
    OpenDoc doc(ListThatEndsTooEarly().Build());
    ASSERT_NE(doc.file, nullptr);
    RecordingList report("report");
    // CheckDocument opens and closes its own scopes, so nothing is left running when it returns.
    CheckDocument(doc.file, &report);
    EXPECT_EQ(CurrentOperation(), Operation::None);
    const int32_t findings = Ctx().check.otherFindings;
    const uint32_t booked = Ctx().doc.packets[1].refsBooked;
    // The check did book references to packet 1, so an unchanged count after the detail means the
    // detail booked none.
    EXPECT_GT(booked, 0u);

    RecordingList detail("detail");
    DescribePacket(doc.file, 2, &detail);
    ASSERT_FALSE(detail.lines.empty());
    EXPECT_EQ(detail.lines.back().text, "TOO many child packets");
    EXPECT_EQ(Ctx().check.otherFindings, findings);
    EXPECT_EQ(Ctx().doc.packets[1].refsBooked, booked);
    EXPECT_EQ(CurrentOperation(), Operation::None);
    EXPECT_EQ(DescriberTarget(), nullptr);
}

// Counting a finding needs a check operation and a non-null default list; booking a reference
// needs CheckBook; no row's operation ends when the describer returns.
TEST(OperationScope, TheDescriberCountsOnlyInACheckWithARealListAndBooksOnlyInItsCrossReference) {
    ScopedContext c;
    OpenDoc doc(ListThatEndsTooEarly().Build());
    ASSERT_NE(doc.file, nullptr);
    // Loads the packet table without running a check, so packet 1's fields exist and can be reset
    // by each row.
    ReadIndex(doc.file, kNoTarget);
    struct Row {
        const char* what;
        Operation op;
        bool realList;
        int32_t counted;
    };
    const Row rows[] = {
        {"detail", Operation::Detail, true, 0},
        {"usage list", Operation::UsageList, true, 0},
        {"check without a list", Operation::CheckCount, false, 0},
        {"check", Operation::CheckCount, true, 1},
        {"cross reference", Operation::CheckBook, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Reset before each row so each row's count and booking start from zero; the single empty
        // ref slot gives a booking somewhere to go.
        Ctx().check.otherFindings = 0;
        Ctx().doc.packets[1].refsBooked = 0;
        Ctx().doc.packets[1].firstRefSlot = 0;
        Ctx().doc.packets[1].countedUses = 1;
        Ctx().check.refs.assign(1, PacketRef{});
        SinkSwitches s;
        // SilentTarget takes lines without storing them, so it stands for a real list without
        // showing anything; nullptr is the no-list case.
        s.defaultList = r.realList ? SilentTarget() : nullptr;
        OperationScope scope(r.op, s);
        RecordingList detail("detail");
        DescribePacket(doc.file, 2, &detail);
        EXPECT_EQ(Ctx().check.otherFindings, r.counted);
        EXPECT_EQ(Ctx().doc.packets[1].refsBooked, r.op == Operation::CheckBook ? 1u : 0u);
        EXPECT_EQ(CurrentOperation(), r.op);  // the detail stays part of what runs
    }
}

}  // namespace
