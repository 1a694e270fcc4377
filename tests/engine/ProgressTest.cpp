// The progress dialog: percent text, stepping, Cancel, and running headless.

#include <gtest/gtest.h>

#include "engine/Captions.h"
#include "engine/EngineContext.h"
#include "engine/Progress.h"
#include "tests/support/Recording.h"

using namespace engine;
using testsupport::ScopedContext;

// The caption id gives "Building Cross Reference". The log records it with a "P " prefix.
TEST(Progress, PercentTextAt50AndAtTheUpperBound) {
    ScopedContext c;
    CProgressDialog d(kCaptionCrossReference);
    ASSERT_EQ(d.Create(), 1);
    d.SetRange(0, 100);
    // Two steps of 50 land exactly on the upper bound, which reads 100% and does not wrap.
    d.SetStep(50);
    d.StepIt();
    EXPECT_EQ(d.PercentText(), "50%");
    d.StepIt();
    EXPECT_EQ(d.PercentText(), "100%");
    EXPECT_EQ(c.progress.captions, std::vector<std::string>{"Building Cross Reference"});
    EXPECT_EQ(c.log.Lines(), std::vector<std::string>{"P Building Cross Reference"});
}

TEST(Progress, TextIsSetOnlyWhenItChanges) {
    ScopedContext c;
    CProgressDialog d;
    d.Create();
    d.SetRange(0, 1000);
    d.SetStep(1);
    for (int i = 0; i < 25; ++i) d.StepIt();
    // Positions 1-9 read 0%, 10-19 1%, 20-25 2%.
    EXPECT_EQ(c.progress.percentTexts, (std::vector<std::string>{"0%", "1%", "2%"}));
    EXPECT_EQ(c.progress.captions, std::vector<std::string>{"Please Wait"});
}

// When lower equals upper, or upper is below lower, the dialog shows 100% rather than dividing by
// a zero or negative span.
TEST(Progress, EmptyOrReversedRangeShows100WithoutDividing) {
    for (auto [lower, upper] : {std::pair{5, 5}, std::pair{10, 3}}) {
        ScopedContext c;
        CProgressDialog d;
        d.Create();
        d.SetRange(lower, upper);
        d.StepIt();
        EXPECT_EQ(d.PercentText(), "100%");
    }
}

TEST(Progress, PastTheUpperBoundTheBarStartsOver) {
    ScopedContext c;
    CProgressDialog d;
    d.Create();
    d.SetRange(0, 100);
    d.SetStep(40);
    d.StepIt();
    d.StepIt();
    d.StepIt();  // 120 wraps to 20
    EXPECT_EQ(d.Position(), 20);
    EXPECT_EQ(d.PercentText(), "20%");
    // The recorded positions begin at 0, before the first step.
    EXPECT_EQ(c.progress.positions, (std::vector<int>{0, 40, 80, 20}));
}

TEST(Progress, CancelIsReportedOnceAfterItsStep) {
    ScopedContext c;
    // The host reports Cancel after the second step. CheckCancel returns true once, then false
    // again.
    c.progress.cancelAfterSteps = 2;
    CProgressDialog d;
    d.Create();
    d.StepIt();
    EXPECT_FALSE(d.CheckCancel());
    d.StepIt();
    EXPECT_TRUE(d.CheckCancel());
    EXPECT_FALSE(d.CheckCancel());
}

TEST(Progress, OwnerIsReleasedWhenTheDialogGoes) {
    ScopedContext c;
    {
        CProgressDialog d;
        d.Create();
        // live counts the host views that are currently open. It drops to 0 once the dialog leaves
        // its scope.
        EXPECT_EQ(c.progress.live, 1);
    }
    EXPECT_EQ(c.progress.live, 0);
}

TEST(Progress, WorksWithoutHostAndReportsAFailedWindow) {
    ScopedContext c;
    // Without a host, Create still returns 1 but no window exists. With the defaults, one step
    // reads 10%.
    Ctx().hosts.progress = nullptr;
    CProgressDialog headless;
    EXPECT_EQ(headless.Create(), 1);
    EXPECT_FALSE(headless.HasWindow());
    headless.StepIt();
    EXPECT_EQ(headless.PercentText(), "10%");
    EXPECT_FALSE(headless.CheckCancel());

    c.progress.failCreate = true;
    CProgressDialog failed;
    // When the host fails to create the view, Create returns 0. Later calls still work and report
    // no Cancel.
    EXPECT_EQ(failed.Create(&c.progress), 0);
    failed.StepIt();
    EXPECT_FALSE(failed.CheckCancel());
}

// A Cancel of the dialog around a run of scans (a batch's) reaches the scan
// that runs through the dialogs it makes, its own watch included, once; the
// watch of the run keeps it.
TEST(Progress, AWatchHandsTheOuterDialogsCancelToTheScanInside) {
    ScopedContext c;
    c.progress.cancelAfterSteps = 1;  // each view reports Cancel after one step
    CProgressDialog outer;
    outer.Create();
    outer.SetRange(0, 3);
    outer.SetStep(1);
    // The watch is bound to the outer dialog and later reports whether the scan inside took its
    // Cancel.
    const CancelWatch run(&outer);
    {
        CProgressDialog scan;
        scan.Create();
        // Before the outer dialog steps, no Cancel is pending.
        EXPECT_FALSE(scan.CheckCancel());
    }
    EXPECT_FALSE(run.Pressed());
    outer.StepIt();  // from here the outer dialog's Cancel is pressed
    {
        // This watch is bound to no dialog. It still sees the Cancel the scan took.
        const CancelWatch scanOwn;
        CProgressDialog scan;
        scan.Create();
        EXPECT_TRUE(scan.CheckCancel());
        EXPECT_FALSE(scan.CheckCancel());
        EXPECT_TRUE(scanOwn.Pressed());
    }
    EXPECT_TRUE(run.Pressed());
    EXPECT_FALSE(outer.CheckCancel());  // taken by the scan, not told twice
}

// Any id without a caption returns an empty string, including 57618 between two known ids, and -1.
TEST(Captions, EngineCaptionsAndUnknownIds) {
    struct Row {
        int id;
        const char* text;
    };
    const Row rows[] = {
        {104, "Please Wait"},
        {57610, "Scanning Prefix Packets"},
        {57611, "Scanning for Errors:  Pass 2"},
        {57617, "Scanning Document for Prefix Usage"},
        {57637, "Scanning For Errors: Pass 1"},
        {57618, ""},
        {-1, ""},
    };
    for (const Row& r : rows) EXPECT_STREQ(Caption(r.id), r.text) << r.id;
}
