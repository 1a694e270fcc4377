// The commands' dialogs offscreen, never run modally: built, clicked and
// accepted through their real controls; their boxes go to the recording
// message service.
#include "sheet/Dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop/Fonts.h"
#include "sheet/Commands.h"
#include "sheet/Pages.h"
#include "sheet/SheetProfile.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/Readable.h"
#include "tests/support/Recording.h"

namespace inspector::testing {

namespace {

using testsupport::ScopedContext;

// Finds a descendant of d of type T by object name. A missing child is recorded as a non-fatal
// failure naming the object, and null is still returned. The tests dereference the result
// directly, so they depend on every name they pass existing.
template <typename T>
T* Child(QWidget* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Returns the texts of the message boxes the scoped context's recording service has received, in
// recorded order, so a test can compare the whole sequence at once, including the absence of any
// extra box.
std::vector<std::string> Boxes(const ScopedContext& c) {
    std::vector<std::string> out;
    for (const auto& b : c.messages.boxes) out.push_back(b.text);
    return out;
}

// Collects the texts of all QLabel descendants in findChildren order. Labels with empty text are
// skipped, so counts and positions such as the six help tips refer only to labels that show
// something.
QStringList Labels(QWidget* d) {
    QStringList out;
    for (QLabel* l : d->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

TEST(BatchTipDialog, TextsAndTheCheckBox) {
    CBatchTipDialog d;
    EXPECT_EQ(d.windowTitle(), "For your information");
    QCheckBox* box = Child<QCheckBox>(&d, "chk1084");
    EXPECT_EQ(box->text(), "Don't show me this message again!");
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(Labels(&d).contains(
        "To do this, select your first document, then use SHIFT click to select a range of files, of use CTRL "
        "click to add (or remove) individual files to the list."));
    // The box is checked from code, and dontShowAgain is expected not to follow. The flag is meant
    // to change only through the user's clicks.
    box->setChecked(true);  // from code: not the user's choice
    EXPECT_FALSE(d.dontShowAgain);
    // After the code-set check, the first click unchecks and the second checks again. The final
    // comparison therefore expects dontShowAgain to be true, which holds only if the flag followed
    // the last click.
    box->click();
    box->click();
    EXPECT_TRUE(d.dontShowAgain == box->isChecked());
}

TEST(BatchDialog, InitialStateAndTheLocationFollowingTheRepairChoices) {
    ScopedContext c;
    CBatchDialog d;
    EXPECT_EQ(d.windowTitle(), "Batch process Quillwright documents");
    auto* list = Child<QCheckBox>(&d, "chk1085");
    auto* repair = Child<QCheckBox>(&d, "chk1086");
    auto* undo = Child<QCheckBox>(&d, "chk1087");
    auto* styles = Child<QCheckBox>(&d, "chk1088");
    auto* replace = Child<QRadioButton>(&d, "rad1114");
    auto* copy = Child<QRadioButton>(&d, "rad1115");
    auto* warning = Child<QLabel>(&d, "txt1116");
    EXPECT_EQ(list->text(), "List all corruption errors in the documents");
    EXPECT_EQ(styles->text(), "Remove Unused Styles  (WARNING, don't do this on templates)");
    EXPECT_EQ(copy->text(), "Copy and process files to subdirectory \"QW_FIXED\"");
    EXPECT_EQ(replace->text(), "Replace existing files!");
    // Defaults: only listing is on, copying to the subdirectory is selected, and the location
    // radios and the warning stay disabled while no repair-type box is checked.
    EXPECT_TRUE(list->isChecked());
    EXPECT_FALSE(repair->isChecked() || undo->isChecked() || styles->isChecked());
    EXPECT_TRUE(copy->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{replace, copy, warning}) EXPECT_FALSE(w->isEnabled());

    // Each repair-type box alone enables the location choice and the warning, and unchecking it
    // disables them again. Each box is restored before the next, so each is tested by itself.
    for (QCheckBox* b : {repair, undo, styles}) {
        b->click();
        EXPECT_TRUE(replace->isEnabled() && copy->isEnabled() && warning->isEnabled());
        b->click();
        EXPECT_FALSE(replace->isEnabled() || copy->isEnabled() || warning->isEnabled());
    }
}

TEST(BatchDialog, OkRefusesNothingToDoAndReadsReplaceOnlyWithARepair) {
    // Each block uses a fresh dialog so that no state carries over. They share one context, so the
    // box list holds only the first block's message.
    ScopedContext c;
    {
        CBatchDialog d;
        // This unchecks the only option checked by default, leaving nothing to do. OK must then
        // show the box and keep the dialog from being accepted.
        Child<QCheckBox>(&d, "chk1085")->click();
        d.ok->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(Boxes(c), std::vector<std::string>{
                                "Nothing to do.  Must select either List Corruption and/or Repair Corruption"});
        EXPECT_EQ(c.messages.boxes[0].caption, "Salvino");  // the program's name
    }
    {
        CBatchDialog d;
        // Replace is chosen from code while no repair is on. The dialog still accepts because
        // listing is on, but the replace choice is not read into the result.
        d.replace->setChecked(true);
        d.ok->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.choice.replace);  // no repair: nothing replaced
        EXPECT_TRUE(d.choice.listCorruption);
    }
    {
        CBatchDialog d;
        // Removing undo counts as a repair for enabling and reading Replace, yet it leaves
        // repairCorruption false.
        d.removeUndo->click();
        d.replace->click();
        d.ok->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.choice.replace);
        EXPECT_TRUE(d.choice.removeUndo);
        EXPECT_FALSE(d.choice.repairCorruption);
    }
}

TEST(PrintSetupDialog, PreselectionByTheActivePage) {
    struct Case {
        int page;
        std::vector<int> on;
    };
    // Each page maps to the box ids it preselects. The filter page preselects none of them.
    const Case cases[] = {{kRepairPage, {1036}},        {kInfoPage, {1033}},         {kFormatPage, {1006}},
                          {kPrefixPage, {1031, 1032}},  {kCodesPage, {1029, 1030}}, {kFilterPage, {}},
                          {kSubDocPage, {1034, 1035}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.page);
        // Example: for kPrefixPage with these flags, the test expects 1031, 1032, 1009 and 1040
        // checked and the other eleven boxes unchecked.
        CPrintSetupDialog d(InitialPrintChoice(k.page, true, false, true));
        EXPECT_EQ(d.windowTitle(), "Print Setup");
        EXPECT_EQ(d.boxes.size(), 15u);
        for (const auto& [id, box] : d.boxes) {
            // The three ids grouped as hex are expected the same on every page, given the flags
            // passed here: all checked except 1092.
            const bool hex = id == 1009 || id == 1092 || id == 1040;
            const bool expected = hex ? (id != 1092) : std::find(k.on.begin(), k.on.end(), id) != k.on.end();
            EXPECT_EQ(box->isChecked(), expected) << id;
            // Every box is named "chk" followed by its id, so tests can look boxes up either by
            // name or through d.boxes.
            EXPECT_EQ(box->objectName(), QStringLiteral("chk%1").arg(id));
        }
        EXPECT_EQ(d.pointSize->objectName(), "cmb1047");
        // The point-size combo offers seven entries and starts at 9 whatever the page.
        EXPECT_EQ(d.pointSize->currentText(), "9");
        EXPECT_EQ(d.pointSize->count(), 7);
        EXPECT_EQ(d.ok->text(), "Print");
    }
}

TEST(PrintSetupDialog, ExclusionRules) {
    CPrintSetupDialog d(PrintChoice{});
    struct Case {
        int clicked, other;
        bool clears;
    };
    // Each case clicks one box while the other is set. Most pairs exclude each other both ways,
    // but the last pair works one way only: clicking 1038 clears 1031, and clicking 1031 leaves
    // 1038 alone.
    const Case cases[] = {{1029, 1037, true}, {1037, 1029, true}, {1034, 1041, true},
                          {1041, 1034, true}, {1038, 1031, true}, {1031, 1038, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clicked);
        // The starting state is set from code, and only the following click is expected to apply
        // the rule.
        d.Box(k.clicked)->setChecked(false);
        d.Box(k.other)->setChecked(true);
        d.Box(k.clicked)->click();
        EXPECT_TRUE(d.Box(k.clicked)->isChecked());
        EXPECT_EQ(d.Box(k.other)->isChecked(), !k.clears);
        // A click that clears the box touches nothing else.
        d.Box(k.other)->setChecked(true);
        d.Box(k.clicked)->click();
        EXPECT_TRUE(d.Box(k.other)->isChecked());
    }
}

TEST(PrintSetupDialog, TypedSizesAndNothingSelected) {
    ScopedContext c;
    struct Case {
        const char* typed;
        bool leave;  // the box is left before OK
        int size;
        const char* shown;
    };
    // Traces: "30" with focus left reverts the shown text to 9, while "30" without leaving stays
    // shown yet still yields 9 at OK. The range is therefore enforced at OK as well. The values 3,
    // 12 and 24 are kept; 1, 30 and "abc" fall back to 9.
    const Case cases[] = {{"3", true, 3, "3"},   {"30", true, 9, "9"},  {"30", false, 9, "30"},
                          {"24", true, 24, "24"}, {"1", true, 9, "9"},   {"abc", false, 9, "abc"},
                          {"12", false, 12, "12"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        CPrintSetupDialog d(InitialPrintChoice(kInfoPage, false, false, false));
        // The dialog is shown and the combo focused so that the focus-out below reaches a widget
        // in the same state as after the user typed into it.
        d.show();
        d.pointSize->setFocus();
        d.pointSize->lineEdit()->setText(QString::fromLatin1(k.typed));
        if (k.leave) {
            // A FocusOut event sent straight to the line edit imitates leaving the field without
            // relying on real focus changes.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(d.pointSize->lineEdit(), &out);
        }
        EXPECT_EQ(d.pointSize->currentText().toStdString(), k.shown);
        d.ok->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.choice.pointSize, k.size);
    }
    // On the filter page nothing is preselected for printing, even with every flag true. Index 0
    // is picked so the size read at OK can be checked as 6.
    CPrintSetupDialog d(InitialPrintChoice(kFilterPage, true, true, true));
    d.pointSize->setCurrentIndex(0);
    d.ok->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The boxes that are checked regardless of page do not count as something to print, so OK is
    // refused here.
    EXPECT_EQ(Boxes(c), std::vector<std::string>{"Nothing selected to print.  Please select something."});
    EXPECT_EQ(c.messages.boxes[0].caption, "Salvino");
    // Clicking 1035 gives OK something to print. The accepted choice also keeps the prefix-hex
    // flag set by the starting choice.
    d.Box(1035)->click();
    d.ok->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.choice.pointSize, 6);
    EXPECT_TRUE(d.choice.subSummary);
    EXPECT_TRUE(d.choice.prefixHex);
}

TEST(SearchDialog, InitialStateAndTheFromCurrentFlag) {
    SearchChoice last;
    // UTF-8 bytes are given for the last text. The edit is expected to show the decoded character,
    // so the dialog reads the std::string as UTF-8.
    last.text = "caf\xC3\xA9";
    // The last choice's fromCurrent is false, yet the dialog opens with the "current" radio (1053)
    // checked. The flag is not restored from the last choice.
    last.fromCurrent = false;
    CSearchDialog d(last, "Search");
    EXPECT_EQ(d.windowTitle(), "Search");
    EXPECT_TRUE(Child<QRadioButton>(&d, "rad1053")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(&d, "rad1054")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&d, "chk1055")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(&d, "edt1056")->text(), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_TRUE(d.choice.fromCurrent);
    // choice.fromCurrent follows each radio click immediately, before OK is pressed.
    d.top->click();
    EXPECT_FALSE(d.choice.fromCurrent);
    d.current->click();
    EXPECT_TRUE(d.choice.fromCurrent);
    d.caseBox->click();
    d.text->setText(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"));
    d.ok->click();
    EXPECT_EQ(d.choice.text, "Gr\xC3\xBC\xC3\x9F");  // as typed; the command makes the single bytes
    EXPECT_TRUE(d.choice.caseSensitive);
}

TEST(OutputDialogs, TextsIdsAndTheChecksOfBrowseAndOk) {
    struct Case {
        COutputDialog::Kind kind;
        const char* title;
        const char* edit;
        const char* ok;
        const char* browse;
    };
    const Case cases[] = {{COutputDialog::Kind::Scramble, "Scramble", "edt1106", "Remove sensitive data!", "Browse..."},
                          {COutputDialog::Kind::Extract, "Extract Text", "edt1091", "Extract Text", "Browse ..."}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        std::vector<std::pair<std::string, bool>> checked;
        bool allow = false;
        // The check callback records each name and whether it came from browsing, and returns
        // allow. This lets the test decide acceptance click by click.
        COutputDialog d(k.kind, "/d/a.XXX", [&](const std::string& n, bool browsed) {
            checked.emplace_back(n, browsed);
            return allow;
        });
        EXPECT_EQ(d.windowTitle(), k.title);
        EXPECT_EQ(Child<QLineEdit>(&d, k.edit)->text(), "/d/a.XXX");
        EXPECT_EQ(Child<QPushButton>(&d, "btn1066")->text(), k.browse);
        EXPECT_EQ(d.ok->text(), k.ok);
        // The browse hook is replaced by one that returns a fixed path without asking anyone.
        d.browse = [] { return std::optional<std::string>("/d/b.qwd"); };
        d.browseButton->click();
        EXPECT_EQ(d.name->text(), "/d/a.XXX");  // refused
        allow = true;
        d.browseButton->click();
        EXPECT_EQ(d.name->text(), "/d/b.qwd");
        allow = false;
        d.ok->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        allow = true;
        d.ok->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.outputName, "/d/b.qwd");
        // There are four calls in order: the refused browse and the accepted browse pass true, and
        // the refused OK and the accepted OK pass false with the name then in the edit.
        EXPECT_EQ(checked, (std::vector<std::pair<std::string, bool>>{
                               {"/d/b.qwd", true}, {"/d/b.qwd", true}, {"/d/b.qwd", false}, {"/d/b.qwd", false}}));
    }
}

TEST(HelpAndAbout, Texts) {
    CHelpTipsDialog help(SalvinoSheetProfile());
    EXPECT_EQ(help.windowTitle(), "Help");
    const QStringList tips = Labels(&help);
    // This is an assertion so the index reads below never go past the list.
    ASSERT_EQ(tips.size(), 6);
    EXPECT_EQ(tips[0], "SALVINO can read and display QW 6, QW 7 and QW 8 documents.  It can also read and display "
                       "QWG 2.x and QWG 3 image files.");
    EXPECT_EQ(tips[4], "3) On the Codes page, if you check \"Hex\", you can now double-click on the hex display and "
                       "EDIT the contents, but you cannot change the record length.");
    EXPECT_EQ(tips[5], "4) You can double-click the underlined  Prefix subdocuments and QWG images to display that "
                       "subdocument  or image in a new \"Codes\"  window.");
    CAboutDialog about(SalvinoSheetProfile());
    EXPECT_EQ(about.windowTitle(), "About SALVINO");
    EXPECT_EQ(Labels(&about), (QStringList{"QW Document Restore Utility", "Version 2.1"}));
}

TEST(CommandHelpers, ProposalsAndPointSizes) {
    // Only the final suffix of the file name is replaced. Dots in directory names are left alone,
    // a name without a suffix gets the extension appended, and an empty name yields just the
    // extension.
    EXPECT_EQ(ReplaceExtension("/d/my.docs/file", ".txt"), "/d/my.docs/file.txt");
    EXPECT_EQ(ReplaceExtension("/d/my.docs/file.qwd", ".XXX"), "/d/my.docs/file.XXX");
    EXPECT_EQ(ReplaceExtension("a.b.qwd", ".txt"), "a.b.txt");
    EXPECT_EQ(ReplaceExtension("", ".txt"), ".txt");
    // Index 0 gives 6 whatever the text. With index -1 the text is parsed: "2" is kept, while "25"
    // and an empty text fall back to 9.
    EXPECT_EQ(PrintPointSize(0, ""), 6);
    EXPECT_EQ(PrintPointSize(-1, "2"), 2);
    EXPECT_EQ(PrintPointSize(-1, "25"), 9);
    EXPECT_EQ(PrintPointSize(-1, ""), 9);
}

// Every dialog with text is laid out to it: each label's text fits its
// rectangle and nothing lies over anything, in the program's font, at 144
// dpi and in a large list font, at its own width and narrower and wider.
TEST(DialogLayout, EveryTextFitsItsLabelInEveryFont) {
    ScopedContext ctx;
    const SheetProfile& p = SalvinoSheetProfile();
    // This check accepts every name. The layout test never presses OK, so the callback only has to
    // exist.
    auto yes = [](const std::string&, bool) { return true; };
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    } dialogs[] = {
        {"batch tip", [] { return std::make_unique<CBatchTipDialog>(); }},
        {"batch", [] { return std::make_unique<CBatchDialog>(); }},
        {"print setup", [] { return std::make_unique<CPrintSetupDialog>(InitialPrintChoice(kCodesPage, true, false, false)); }},
        {"search", [&] { return std::make_unique<CSearchDialog>(SearchChoice{false, "World", true}, p.searchCaption); }},
        {"scramble", [&] { return std::make_unique<COutputDialog>(COutputDialog::Kind::Scramble, "/home/u/report.XXX", yes); }},
        {"extract", [&] { return std::make_unique<COutputDialog>(COutputDialog::Kind::Extract, "/home/u/report.txt", yes); }},
        {"help", [&] { return std::make_unique<CHelpTipsDialog>(p); }},
        {"about", [&] { return std::make_unique<CAboutDialog>(p); }},
    };
    for (const auto& d : dialogs) {
        // Each dialog is built fresh from its factory. The name is passed along so that a failure
        // identifies which dialog broke the layout.
        std::unique_ptr<QDialog> dialog = d.make();
        readable::ExpectReadableInEveryFont(dialog.get(), d.name);
    }
}

// Whether every character of `shown` is as wide as the digit 0 in `font`;
// the first that is not, else none.
std::optional<QChar> FirstUneven(const QFont& font, const QString& shown) {
    const QFontMetrics metrics(font);
    for (const QChar c : shown)
        if (metrics.horizontalAdvance(c) != metrics.horizontalAdvance(QLatin1Char('0'))) return c;
    return std::nullopt;
}

// The Font dialog starts at the font the lists are drawn in: by default a
// fixed font in which every character a list shows is as wide as the
// others (what the person sees line up, whatever the font configuration
// says of its pitch), so that accepting it keeps the hex columns in line.
TEST(FontDialog, StartsAtTheListsFont) {
    // With no saved font the start keeps the system fixed font's point size, but the family may
    // differ.
    const QFont fixed = FontDialogStart(std::nullopt);
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_EQ(fixed.pointSizeF(), system.pointSizeF());
    // The sample "iW0." mixes characters whose widths differ in proportional fonts, and everything
    // the lists show is added to it.
    const QString shown = QStringLiteral("iW0.") + ListedCharacters();
    EXPECT_EQ(FirstUneven(fixed, shown), std::nullopt) << QFontInfo(fixed).family().toStdString();
    // The family is required to match the system fixed font only when that font is already even
    // for these characters.
    if (!FirstUneven(system, shown)) {
        EXPECT_EQ(QFontInfo(fixed).family(), QFontInfo(system).family());
    }
    LogFont chosen;
    chosen.faceName = "Serif";
    // A negative height of -17 is expected to become a pixel size of 17. LogFontOf turns it back
    // into -17, so the round trip keeps the saved value.
    chosen.height = -17;
    chosen.italic = 1;
    const QFont set = FontDialogStart(chosen);
    EXPECT_EQ(set.family(), QStringLiteral("Serif"));
    EXPECT_EQ(set.pixelSize(), 17);
    EXPECT_TRUE(set.italic());
    // What the dialog gives back from its start is the list font again.
    EXPECT_EQ(LogFontOf(set).faceName, "Serif");
    EXPECT_EQ(LogFontOf(set).height, -17);
}

// Where the system's fixed font draws some of the characters shown wider or
// narrower than the rest, the lists take a family in which they are even.
TEST(FontDialog, TakesAnEvenFamilyWhereTheFixedFontIsNot) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(system);
    QString shown = QStringLiteral("iW0.");
    // The loop scans from U+0100 up to the surrogates for the first printable character that is
    // not a mark or a format character and whose advance differs from '0'. It stops once that
    // fifth character is added.
    for (char16_t u = 0x100; u < 0xD800 && shown.size() == 4; ++u) {
        const QChar c(u);
        if (c.isPrint() && !c.isMark() && c.category() != QChar::Other_Format &&
            metrics.horizontalAdvance(c) != metrics.horizontalAdvance(QLatin1Char('0')))
            shown += c;
    }
    // The test needs such a character. If the system font draws every candidate evenly, the test
    // stops here.
    ASSERT_EQ(shown.size(), 5) << "no character of another width in " << QFontInfo(system).family().toStdString();
    ASSERT_FALSE(desktop::EvenAdvances(system, shown));
    const QFont chosen = desktop::EvenFixedFont(shown);
    bool anyEven = false;
    // This checks whether any installed family, at the system font's other settings, is even for
    // the five characters. If one is, EvenFixedFont must return an even font at the same point
    // size; otherwise it must return the system font unchanged.
    for (const QString& family : QFontDatabase::families()) {
        QFont f = system;
        f.setFamily(family);
        anyEven = anyEven || desktop::EvenAdvances(f, shown);
    }
    if (anyEven) {
        EXPECT_TRUE(desktop::EvenAdvances(chosen, shown)) << QFontInfo(chosen).family().toStdString();
        EXPECT_EQ(chosen.pointSizeF(), system.pointSizeF());
    } else {
        EXPECT_EQ(chosen, system);
    }
}

}  // namespace

}  // namespace inspector::testing
