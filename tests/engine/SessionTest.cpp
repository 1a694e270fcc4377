// What the windows ask of the engine: each scope puts back what it found.

#include "engine/Session.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "tests/support/Recording.h"

using namespace engine;
using testsupport::ScopedContext;

namespace {

// The header in force before the scope must come back even when the scope is left by an exception,
// and ForgetHeader afterwards leaves no document header in force.
TEST(Session, TheHeaderInForceComesBackOnEveryWayOut) {
    ScopedContext c;
    FileHeader outer;
    outer.SetFileType(kFileTypeDocument);
    Ctx().doc.header = outer;
    FileHeader sub;
    sub.SetFileType(kFileTypeGraphics);
    EXPECT_THROW(
        {
            const HeaderScope scope(sub);
            EXPECT_TRUE(CurrentDocument().header.IsGraphics());
            throw std::runtime_error("stop");
        },
        std::runtime_error);
    // The throw has unwound HeaderScope, so the outer document header is current again.
    EXPECT_TRUE(CurrentDocument().header.IsDocument());
    ForgetHeader();
    EXPECT_FALSE(CurrentDocument().header.IsDocument());
}

// PrintLine goes to the page only while a PrintJobScope lives, starting with a head that names the
// document and page 1; once the scope ends, lines go to the list instead.
TEST(Session, APrintJobPrintsItsHeadAndNothingAfterItEnds) {
    ScopedContext c;
    SetDocumentName("a.qwd");
    testsupport::RecordingPrinter page(1000, 8, &c.log);
    {
        const PrintJobScope job(page, 10, 8);
        PrintLine(&c.list, "printed");
    }
    PrintLine(&c.list, "listed");
    ASSERT_EQ(page.draws.size(), 2u);
    EXPECT_EQ(page.draws[0].text, "---- File: a.qwd   Page: 1 ----");
    EXPECT_EQ(page.draws[1].text, "printed");
    // The printed line sits below the head drawn when the job began.
    EXPECT_EQ(page.draws[1].y, 20);
    EXPECT_EQ(c.list.Texts(), std::vector<std::string>{"listed"});
}

// HighlightTag replaces only the tag, so the place 0x1234 set by HighlightLine stays.
TEST(Session, AHighlightedTagKeepsThePlaceALineSets) {
    ScopedContext c;
    HighlightLine(0x41, 0x1234);
    HighlightTag(0x42);
    EXPECT_EQ(Ctx().sink.highlighted, 0x42u);
    EXPECT_EQ(Ctx().sink.highlightedPlace, 0x1234);
    ClearHighlight();
    EXPECT_EQ(Ctx().sink.highlighted, kNoHighlight);
    HighlightLine(kNoHighlight, kNoFileOffset);
    EXPECT_EQ(Ctx().sink.highlightedPlace, kNoFileOffset);
}

// HostsScope restores only the window it installed, so the messages host set inside the scope
// survives it.
TEST(Session, HostsLeaveOnlyWhatTheyInstalled) {
    ScopedContext c;
    testsupport::RecordingWindow other(&c.log);
    {
        const HostsScope hosts(nullptr, nullptr, &other);
        EXPECT_TRUE(Beep());
        EXPECT_EQ(other.beeps, 1);
        Ctx().hosts.messages = &c.messages;  // installed by someone else meanwhile
    }
    EXPECT_EQ(Ctx().hosts.window, nullptr);
    EXPECT_EQ(Ctx().hosts.messages, &c.messages);
    // With no window host left, Beep reports false.
    EXPECT_FALSE(Beep());
}

}  // namespace
