/*
 * Builds the single sheet profile this program runs with, as a function-local static filled by
 * designated initializers. Its refresh order, Back roles and menu bar sit in namespace-scope
 * constexpr arrays, so the spans that point into them stay valid for the whole run. Fields left
 * unnamed keep their header defaults: each role's tab index equals the role, the view starts
 * simple and grows, and the page dialect is the default one.
 */
#include "sheet/SheetProfile.h"

#include "engine/Document.h"
#include "engine/TextOps.h"

namespace inspector {

namespace {

// RefreshAllPages walks the pages in this order by role; the Filter List role is not in it and so
// gets no page operation from that call.
constexpr int kSalvinoRefresh[] = {kInfoPage, kRepairPage, kFormatPage, kPrefixPage, kCodesPage, kSubDocPage};
// Only these roles select the history value on Back; Back to any other role beeps.
constexpr int kSalvinoBack[] = {kPrefixPage, kCodesPage, kSubDocPage};

// An id of 0 makes a separator, and the 57616 entry only marks where the recent files go. The
// window binds 32771 to closing the window rather than to a command.
constexpr MenuItem kFile[] = {{"&Open...", 57601},
                              {"&Close", 57602},
                              {"&Print...", 57607},
                              {"Fetch &Document from Quillwright", 32775},
                              {"&Auto Refresh", 32776},
                              {nullptr, 0},
                              {"Exit", 32771},
                              {nullptr, 0},
                              {"Recent File", 57616}};
constexpr MenuItem kEdit[] = {{"&Find...", 57636},
                              {nullptr, 0},
                              {engine::SharedText(engine::Msg::ScrambleItem), 32783},
                              {nullptr, 0},
                              {"&Extract text from document...", 32785}};
constexpr MenuItem kOptions[] = {{"&Font...", 32774}};
constexpr MenuItem kHelp[] = {
    {"&Help...", 32780}, {nullptr, 0}, {engine::SharedText(engine::Msg::FileFormatItem), 32784}, {nullptr, 0}, {"&About...", 32778}};
constexpr MenuPopup kMenu[] = {{"&File", kFile}, {"&Edit", kEdit}, {"&Options", kOptions}, {"&Help", kHelp}};

}  // namespace

const SheetProfile& SalvinoSheetProfile() {
    // Built once on the first call. simplePages 2 makes tab indexes 0 and 1 (the repair and
    // information roles, by the default pageIndex) the simple view, and recentMax caps the recent
    // list at nine paths.
    static const SheetProfile profile{
        .organisation = "Tarnwell",
        .application = "Salvino",
        .title = "Salvino",
        .printJobName = "Glimmet",
        .engine = &engine::SalvinoProfile(),
        .recentMax = 9,
        .simplePages = 2,
        .pageTitles = {engine::Text(engine::Msg::RepairDocument), "Information", "Format", "Prefix", "Codes", "Filter List",
                       engine::Text(engine::Msg::SubDocument)},
        .findCaption = "GLIMMET",
        .searchCaption = "Search",
        .helpFirstTip = "SALVINO can read and display QW 6, QW 7 and QW 8 documents.  It can also read and "
                        "display QWG 2.x and QWG 3 image files.",
        .aboutCaption = "About SALVINO",
        .aboutProduct = "QW Document Restore Utility",
        .aboutVersion = "Version 2.1",
        .icon = ":/icons/salvino.png",
        .batch = true,
        .refreshOrder = kSalvinoRefresh,
        .backSelects = kSalvinoBack,
        .menu = kMenu,
        .openDocument = &engine::OpenDocument,
        .listFileHeader = &engine::ListFileHeader,
        .searchText = &engine::SearchDocumentText,
    };
    return profile;
}

}  // namespace inspector
