/*
 * Qt main window that acts as the sheet's SheetView and hosts its pages, a CTabSheet and a
 * Commands object built over that sheet. The constructor makes any dialogs the caller did not
 * supply, then the sheet, the commands, the menu, one page widget per role the profile places, and
 * the button row. Menu items reach Commands methods by id through a table. The view callbacks set
 * switching_ around tab changes so that currentChanged does not call back into SetActivePage.
 * Start must follow construction to open the pending path, and Finish runs at most once, from
 * closing or from the destructor.
 */
#include "sheet/SheetWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/EngineContext.h"
#include "platform/desktop/Desktop.h"
#include "sheet/CodesPage.h"
#include "sheet/Dialogs.h"
#include "sheet/Fetch.h"
#include "sheet/FilterPage.h"
#include "sheet/ListOutput.h"
#include "sheet/Pages.h"
#include "sheet/PrefixPage.h"
#include "sheet/RepairPage.h"
#include "sheet/Text.h"

namespace inspector {

SheetWindow::SheetWindow(const SheetProfile& profile, SheetDialogs* dialogs, CommandDialogs* commandDialogs,
                         QWidget* parent, const PageFactory& ownPages)
    : QMainWindow(parent), dialogs_(dialogs) {
    // With no dialogs passed, the window owns Qt ones and dialogs_ points into ownDialogs_.
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<QtSheetDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    // Must follow the block above: the command dialogs are built over *dialogs_.
    if (!commandDialogs) {
        ownCommandDialogs_ = std::make_unique<QtCommandDialogs>(this, *dialogs_, profile);
        commandDialogs = ownCommandDialogs_.get();
    }
    // The sheet gets this window as its view; commands_ below holds *sheet_, which is why the
    // destructor resets commands_ before the sheet goes.
    sheet_ = std::make_unique<CTabSheet>(profile, this);
    CommandServices services;
    services.dialogs = commandDialogs;
    services.pages = this;
    // A lambda, so the folder is looked up each time it is asked for.
    services.programFolder = [] { return PathBytes(QCoreApplication::applicationDirPath()); };
    services.fetchTarget = sheet::FetchTargetPath;
    commands_ = std::make_unique<Commands>(*sheet_, std::move(services));
    commands_->onAutoRefreshChanged = [this] { UpdateMenuStates(); };
    setWindowTitle(QString::fromLatin1(profile.title));
    if (profile.icon) setWindowIcon(QIcon(QString::fromLatin1(profile.icon)));
    setAcceptDrops(profile.acceptsDrops);
    // Must come after commands_ exists: BuildMenu ends in UpdateMenuStates, which asks commands_
    // for the document state.
    BuildMenu();

    // An etched line parts the menu bar from the client area, across it.
    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    etchedLine = new QFrame(client);
    etchedLine->setFrameShape(QFrame::HLine);
    etchedLine->setFrameShadow(QFrame::Sunken);
    clientLayout->addWidget(etchedLine);
    auto* central = new QWidget(client);
    clientLayout->addWidget(central, 1);
    auto* outer = new QVBoxLayout(central);
    tabs = new QTabWidget(central);
    outer->addWidget(tabs, 1);

    // Roles the profile does not place leave their slot in pages_ null. An ownPages factory may
    // supply a role's page; when it returns null, the shared page for that role is made. Each page
    // starts hidden and is only shown once AddPage puts it in a tab.
    for (int i = 0; i < kPageCount; ++i) {
        if (profile.IndexOf(i) < 0) continue;
        PageWidget* p = ownPages ? ownPages(i, *sheet_, *dialogs_, tabs) : nullptr;
        if (!p) p = MakeSharedPage(i);
        p->hide();
        pages_[static_cast<size_t>(i)] = p;
    }
    // The Repair page works with the Info page's findings model and list; they are wired only when
    // both pages exist.
    if (repairPage() && infoPage()) repairPage()->SetFindings(&infoPage()->model, infoPage()->list);
    std::array<SheetPage*, kPageCount> asPages{};
    for (size_t i = 0; i < pages_.size(); ++i) asPages[i] = pages_[i];
    sheet_->AttachPages(asPages);
    // Adding the first tab makes it current and fires currentChanged; switching_ keeps that from
    // reaching SetActivePage before Start.
    switching_ = true;
    // With the growing view only tab indexes 0 to simplePages-1 are shown (0 and 1 for the profile
    // above); otherwise every placed page. An index no role holds gives -1, which AddPage ignores.
    const int shown = profile.advancedView ? profile.simplePages : profile.PageCount();
    for (int i = 0; i < shown; ++i) AddPage(profile.RoleAt(i));
    switching_ = false;
    // Only tab changes the user makes reach the sheet, by the page's role.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (switching_ || tab < 0) return;
        if (auto* p = qobject_cast<PageWidget*>(tabs->widget(tab))) sheet_->SetActivePage(p->Index());
    });

    // Back is always there. Advanced and Repair exist only for the growing view, and Repair stays
    // disabled until the sheet calls SetRepairEnabled.
    auto* buttons = new QHBoxLayout;
    backButton = new QPushButton(QStringLiteral("Back"), central);
    backButton->setEnabled(false);
    buttons->addWidget(backButton);
    if (profile.advancedView) {
        advancedButton = new QPushButton(QStringLiteral("Advanced >>"), central);
        repairButton = new QPushButton(QStringLiteral("Repair"), central);
        repairButton->setEnabled(false);
        buttons->addWidget(advancedButton);
        buttons->addStretch(1);
        buttons->addWidget(repairButton);
        connect(advancedButton, &QPushButton::clicked, this, [this] {
            if (!commands_->Busy()) sheet_->ToggleAdvanced();
        });
        // The repair page's own action is passed in for Repair to run.
        connect(repairButton, &QPushButton::clicked, this,
                [this] { commands_->Repair([this] { repairPage()->RepairAction(); }); });
    } else {
        // There is no Exit command: Close ends the program.
        closeButton = new QPushButton(QStringLiteral("&Close"), central);
        buttons->addStretch(1);
        buttons->addWidget(closeButton);
        connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    }
    outer->addLayout(buttons);
    setCentralWidget(client);
    // Back, like Advanced, is ignored while a command is busy.
    connect(backButton, &QPushButton::clicked, this, [this] {
        if (!commands_->Busy()) sheet_->Back();
    });
    // Wide enough for the widest page as it asks, the pages of the advanced
    // view among them: a hex dump shows its character column.
    int widest = 0, inTabs = 0;
    // widest counts every page, hidden ones too. inTabs counts only the tabbed ones, so tabChrome
    // is what the tab widget adds around a page. For example, pages of 900 and 700 with 700 tabbed
    // and a tab widget hint of 720 give a chrome of 20 and a width of 920 plus the margins. The
    // width is never under 760, and the height is 560.
    for (PageWidget* p : pages_) {
        if (!p) continue;
        widest = std::max(widest, p->sizeHint().width());
        if (tabs->indexOf(p) >= 0) inTabs = std::max(inTabs, p->sizeHint().width());
    }
    const QMargins m = outer->contentsMargins();
    const int tabChrome = std::max(0, tabs->sizeHint().width() - inTabs);
    resize(std::max(760, widest + tabChrome + m.left() + m.right()), 560);
}

QAction* SheetWindow::MenuAction(QMenu* menu, const MenuItem& item) {
    using Command = void (Commands::*)();
    // A menu id, the Commands method it runs, and the window member that keeps its action.
    struct Binding {
        int id;
        Command command;
        QAction* SheetWindow::*action;
    };
    static const Binding kBindings[] = {
        {57601, &Commands::Open, &SheetWindow::openAction},
        {57602, &Commands::Close, &SheetWindow::closeAction},
        {57607, &Commands::Print, &SheetWindow::printAction},
        {32775, &Commands::FetchCurrentDocument, &SheetWindow::fetchAction},
        {32776, &Commands::ToggleAutoRefresh, &SheetWindow::autoRefreshAction},
        {57636, &Commands::Find, &SheetWindow::findAction},
        {32783, &Commands::Scramble, &SheetWindow::scrambleAction},
        {32785, &Commands::Extract, &SheetWindow::extractAction},
        {32774, &Commands::Font, &SheetWindow::fontAction},
        {32780, &Commands::HelpTips, &SheetWindow::helpAction},
        {32784, &Commands::FileFormat, &SheetWindow::fileFormatAction},
        {32778, &Commands::About, &SheetWindow::aboutAction},
    };
    // With no menu the action is made with the window as its parent, so it can serve as a shortcut
    // alone.
    QAction* a = menu ? menu->addAction(QString::fromLatin1(item.text)) : new QAction(this);
    // Exit closes the window, so it goes through closeEvent and its busy check.
    if (item.id == 32771) {
        exitAction = a;
        connect(a, &QAction::triggered, this, &QWidget::close);
        return a;
    }
    // An id that is in no binding gets an action with no command.
    for (const Binding& b : kBindings) {
        if (b.id != item.id) continue;
        this->*b.action = a;
        const Command command = b.command;
        connect(a, &QAction::triggered, this, [this, command] { (commands_.get()->*command)(); });
    }
    // The shortcuts are set whether the action sits in a menu or was made for its key alone.
    if (item.id == 32775) a->setShortcut(QKeySequence(Qt::Key_F5));
    if (item.id == 57636) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Qt flips the check on a click, so this slot, connected after the command's, sets the mark
    // back to the sheet's flag once the command has run.
    if (item.id == 32776) {
        a->setCheckable(true);
        // The check mark shows the flag, never the click.
        connect(a, &QAction::triggered, this, [this] { UpdateMenuStates(); });
    }
    return a;
}

// The Codes and Sub Document roles share one class, told which role it plays; any other unlisted
// role gets a placeholder page.
PageWidget* SheetWindow::MakeSharedPage(int role) {
    switch (role) {
    case kRepairPage: return new CRepairPage(*sheet_, *dialogs_, tabs);
    case kInfoPage: return new CInfoPage(*sheet_, *dialogs_, tabs);
    case kFormatPage: return new CFormatPage(*sheet_, tabs);
    case kFilterPage: return new CQWPage(*sheet_, tabs);
    case kPrefixPage: return new CPrefixPage(*sheet_, *dialogs_, tabs);
    case kCodesPage:
    case kSubDocPage: return new CCodesPage(*sheet_, *dialogs_, role, tabs);
    default: return new PlaceholderPage(*sheet_, role, tabs);
    }
}

void SheetWindow::BuildMenu() {
    const auto& popups = sheet_->Profile().menu;
    // At most four popups are built; any further ones in the profile are skipped.
    QMenu* menus[] = {nullptr, nullptr, nullptr, nullptr};
    for (size_t p = 0; p < popups.size() && p < std::size(menus); ++p) {
        QMenu* m = menus[p] = menuBar()->addMenu(QString::fromLatin1(popups[p].title));
        for (const MenuItem& item : popups[p].items) {
            // recentSeparator_ is the action just before the marker, which in the profile above is
            // a separator; it is null when the marker comes first in its menu.
            if (item.id == 57616) {
                // The recent files go here; with none there is no item at all.
                recentSeparator_ = m->actions().isEmpty() ? nullptr : m->actions().back();
                continue;
            }
            if (item.id == 0)
                m->addSeparator();
            else
                MenuAction(m, item);
        }
    }
    fileMenu = menus[0];
    editMenu = menus[1];
    optionsMenu = menus[2];
    helpMenu = menus[3];
    // The fetch and its timer keep their keys where the menu has no item for them.
    for (const MenuItem item : {MenuItem{nullptr, 32775}, MenuItem{nullptr, 32776}}) {
        if ((item.id == 32775 ? fetchAction : autoRefreshAction) != nullptr) continue;
        QAction* a = MenuAction(nullptr, item);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    // A help request anywhere in the window shows the tips.
    if (sheet_->Profile().helpKey) {
        helpRequest = new QAction(this);
        helpRequest->setShortcut(QKeySequence(QKeySequence::HelpContents));
        helpRequest->setShortcutContext(Qt::WindowShortcut);
        addAction(helpRequest);
        connect(helpRequest, &QAction::triggered, this, [this] { commands_->HelpTips(); });
    }

    // The File menu is rebuilt on every opening so that the recent list is current; the other
    // menus only refresh their enabled states.
    connect(fileMenu, &QMenu::aboutToShow, this, &SheetWindow::RebuildFileMenu);
    for (QMenu* m : {editMenu, optionsMenu, helpMenu})
        connect(m, &QMenu::aboutToShow, this, &SheetWindow::UpdateMenuStates);
    UpdateMenuStates();
}

void SheetWindow::UpdateMenuStates() {
    const bool open = commands_->DocumentOpen();
    closeAction->setEnabled(open);
    printAction->setEnabled(open);
    findAction->setEnabled(open);
    scrambleAction->setEnabled(commands_->ScrambleEnabled());
    if (extractAction) extractAction->setEnabled(commands_->TextCommandsEnabled());
    autoRefreshAction->setChecked(sheet_->AutoRefresh());
}

// Finish runs first, while the pages and commands still exist, so the sheet's OnDestroy can write
// the settings and close the document.
SheetWindow::~SheetWindow() {
    Finish();
    commands_.reset();
    // The pages go with the tab widget; the sheet must not outlive them.
    sheet_->AttachPages({});
    // The Sub Document page goes before the Codes page, whose "Filter Codes"
    // is the one kept.
    delete pages_[kSubDocPage];
    pages_[kSubDocPage] = nullptr;
}

// The pending path is set before OnCreate and OnInitDialog, since they are what open it.
void SheetWindow::Start(const std::string& pendingPath) {
    sheet_->SetPendingPath(pendingPath);
    sheet_->OnCreate();
    sheet_->OnInitDialog();
}

// Both closeEvent and the destructor call this, and the flag keeps OnDestroy to one call.
void SheetWindow::Finish() {
    if (finished_) return;
    finished_ = true;
    sheet_->OnDestroy();
}

CRepairPage* SheetWindow::repairPage() const { return qobject_cast<CRepairPage*>(page(kRepairPage)); }
bool SheetWindow::RepairRunning() const { return repairPage() && repairPage()->Running(); }

// noRepair_ is returned when the profile has no repair page, so callers always get a job
// reference.
engine::RepairJob& SheetWindow::Job() { return repairPage() ? repairPage()->job : noRepair_; }
bool SheetWindow::RepairPageHasWindow() const { return repairPage() && repairPage()->HasWindow(); }
bool SheetWindow::GetNewFileName(std::string* text) const {
    return repairPage() && repairPage()->GetNewFileName(text);
}
void SheetWindow::SetNewFileName(const std::string& text) {
    if (repairPage()) repairPage()->SetNewFileName(text);
}
void SheetWindow::ShowRepairMembers() {
    if (repairPage()) repairPage()->ShowMembers();
}
int SheetWindow::RunRepair() { return repairPage() ? repairPage()->RunRepair() : 0; }
void SheetWindow::ClearFindings() {
    if (infoPage()) infoPage()->model.Clear();
}
void SheetWindow::ClearLog() {
    if (repairPage()) repairPage()->ClearLog();
}
// Without an Info page, 1 is returned.
int SheetWindow::InfoBatchStep() { return infoPage() ? infoPage()->BatchStep() : 1; }
// Each batch line goes to the findings, and also to the repair log when toLog is set. ScrollLists
// flushes both lists; without a repair page the findings are flushed here.
void SheetWindow::AddBatchLine(const std::string& text, bool toLog) {
    if (infoPage()) infoPage()->model.Append(text, 0);
    if (repairPage()) {
        if (toLog) repairPage()->model.Append(text, 0);
        repairPage()->ScrollLists();  // which flushes both lists
    } else if (infoPage()) {
        infoPage()->model.Flush();
    }
}

// Reads the hex checkbox of the Prefix page or of a Codes-class page; any other role answers
// false.
bool SheetWindow::PageHex(int index) const {
    if (index == kPrefixPage) return static_cast<CPrefixPage*>(page(index))->hexBox->isChecked();
    if (index == kCodesPage || index == kSubDocPage) return static_cast<CCodesPage*>(page(index))->hexBox->isChecked();
    return false;
}

void SheetWindow::SetPageHex(int index, bool on) {
    if (index == kPrefixPage) static_cast<CPrefixPage*>(page(index))->hexBox->setChecked(on);
    if (index == kCodesPage || index == kSubDocPage) static_cast<CCodesPage*>(page(index))->hexBox->setChecked(on);
}

// -1 for roles with no row selection.
int SheetWindow::SelectedRow(int index) const {
    if (index == kPrefixPage) return static_cast<CPrefixPage*>(page(index))->SelectedPacketRow();
    if (index == kCodesPage || index == kSubDocPage) return static_cast<CCodesPage*>(page(index))->SelectedCodeRow();
    return -1;
}

// The override cursors stack, so each on call needs a matching off call.
void SheetWindow::SetWaitCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Counts as modal when any application modal widget is up, or when the window itself is disabled.
bool SheetWindow::ModalUp() const { return QApplication::activeModalWidget() != nullptr || !isEnabled(); }
CInfoPage* SheetWindow::infoPage() const { return qobject_cast<CInfoPage*>(page(kInfoPage)); }
CFormatPage* SheetWindow::formatPage() const { return qobject_cast<CFormatPage*>(page(kFormatPage)); }

void SheetWindow::SetCaption(const std::string& caption) {
    // The caption is bytes and is decoded as Windows-1252.
    setWindowTitle(DecodeCp1252(caption));
    // Every load and unload comes by here: the shortcuts follow the document.
    if (commands_) UpdateMenuStates();
}
void SheetWindow::SetBackEnabled(bool enabled) { backButton->setEnabled(enabled); }
void SheetWindow::SetRepairEnabled(bool enabled) {
    if (repairButton) repairButton->setEnabled(enabled);
}
void SheetWindow::SetAdvancedText(const std::string& text) {
    if (advancedButton) advancedButton->setText(QString::fromLatin1(text.c_str()));
}

// Does nothing for a role with no page or one already in a tab. switching_ is restored rather than
// cleared, so a call made during the constructor's loop leaves it set.
void SheetWindow::AddPage(int role) {
    PageWidget* p = role >= 0 ? page(role) : nullptr;
    if (!p || tabs->indexOf(p) >= 0) return;
    const bool was = switching_;
    switching_ = true;
    tabs->addTab(p, p->Title());
    switching_ = was;
}

// removeTab does not delete the page, and the page is hidden because the tab widget no longer
// manages it.
void SheetWindow::RemovePage(int role) {
    const int tab = role >= 0 ? tabs->indexOf(page(role)) : -1;
    if (tab < 0) return;
    const bool was = switching_;
    switching_ = true;
    tabs->removeTab(tab);
    page(role)->hide();
    switching_ = was;
}

void SheetWindow::ShowPage(int role) {
    if (role < 0 || !page(role)) return;
    const bool was = switching_;
    switching_ = true;
    tabs->setCurrentWidget(page(role));
    switching_ = was;
}

// Earlier recent actions are deleted and new ones are appended at the end of the menu. They are
// numbered from 1, which is the number OpenRecent receives, and any '&' in a path is doubled so it
// shows rather than becoming a mnemonic. For example, the second path shows as "&2. " followed by
// the path.
void SheetWindow::RebuildFileMenu() {
    for (QAction* a : recentActions) {
        fileMenu->removeAction(a);
        delete a;
    }
    recentActions.clear();
    int number = 0;
    for (const std::string& path : sheet_->Recent().Entries()) {
        ++number;
        QString text = PathText(path);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = fileMenu->addAction(QStringLiteral("&%1. %2").arg(number).arg(text));
        connect(a, &QAction::triggered, this, [this, number] { commands_->OpenRecent(number); });
        recentActions.append(a);
    }
    UpdateMenuStates();
}

// Only the first URL is used, and only when it is a local file.
void SheetWindow::DropUrls(const QList<QUrl>& urls) {
    if (!sheet_->Profile().acceptsDrops || urls.isEmpty() || !urls.first().isLocalFile()) return;
    commands_->LoadDropped(PathBytes(urls.first().toLocalFile()));
}

void SheetWindow::closeEvent(QCloseEvent* event) {
    // Disabled while a long scan's progress dialog is up: the scan still
    // reads the document, which closing would take from under it.
    if (!isEnabled() || commands_->Busy()) {
        event->ignore();
        return;
    }
    Finish();
    event->accept();
}

void SheetWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted.
    if (sheet_->Profile().acceptsDrops && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void SheetWindow::dropEvent(QDropEvent* event) {
    // The drop is accepted even when DropUrls ignores it.
    DropUrls(event->mimeData()->urls());
    event->acceptProposedAction();
}

}  // namespace inspector
