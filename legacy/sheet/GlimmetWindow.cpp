/*
 * Adds the older viewer's own parts to the shared sheet window. These are a Corruption page in the
 * kInfoPage role, a Scramble command that overwrites document text after two confirmations, and a
 * file-format command that opens a help page in the desktop's HTML handler. Both commands are
 * lambdas placed in the window's command services, and they capture the window. BrowserCommand
 * splits the handler's command line into a program and arguments, with the page last;
 * LaunchHelpBrowser checks the handler, the program folder and the page before starting the
 * program detached.
 */
#include "legacy/sheet/GlimmetWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "legacy/engine/GlimmetOpen.h"
#include "legacy/sheet/CorruptionPage.h"
#include "legacy/sheet/GlimmetSheetProfile.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/TextFit.h"

namespace legacy {

using namespace inspector;

namespace {

// The words of a command line: blanks part them, double quotes hold blanks
// and a backslash the character after it.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A backslash escapes the next character only inside quotes; outside them it is kept as it
        // is.
        if (quoted && c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else if (c == '"') {
            quoted = !quoted;
            // The word is marked as begun here, so "" on its own still yields an empty word.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) out.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) out.push_back(word);
    return out;
}

// A field code of a desktop entry's Exec line stands for what the desktop
// would fill in; the page takes its place here.
bool FieldCode(const std::string& word) {
    // Only a whole two-character word counts, so %f.txt is kept as it is.
    return word.size() == 2 && word[0] == '%' && std::string_view("fFuUdDnNickvm").find(word[1]) != std::string::npos;
}

}  // namespace

BrowserStart BrowserCommand(const std::string& command, const std::string& page) {
    BrowserStart start;
    std::vector<std::string> words = Words(command);
    for (size_t i = 0; i < words.size(); ++i) {
        // Field codes are dropped wherever they stand in the line.
        if (FieldCode(words[i])) continue;
        std::string w;
        for (size_t k = 0; k < words[i].size(); ++k) {
            w += words[i][k];
            // A doubled percent sign becomes one: 50%% gives 50%.
            if (words[i][k] == '%' && k + 1 < words[i].size() && words[i][k + 1] == '%') ++k;
        }
        // Only the first word can become the program. When that word is a field code, the program
        // stays empty and every later word becomes an argument, which LaunchHelpBrowser reports as
        // nothing opening the page.
        if (start.program.empty() && i == 0)
            start.program = w;
        else
            start.args.push_back(w);
    }
    // The page is always the last argument.
    start.args.push_back(page);
    return start;
}

void LaunchHelpBrowser(desktop::DesktopOpener* opener, desktop::ProgramLauncher* launcher,
                       const std::string& programFolder) {
    // Without an opener the handler entry is empty, and the first check below reports it.
    const desktop::HtmlHandlerEntry handler = opener ? opener->HtmlHandler() : desktop::HtmlHandlerEntry{};
    if (handler.desktopId.empty()) {
        engine::ShowMessage("Netscape not registered", "Error");
        return;
    }
    if (handler.exec.empty()) {
        engine::ShowMessage("Netscape not registered with an OPEN key", "Error");
        return;
    }
    std::string command = handler.exec;
    // The program ends with its ".exe"; what follows was the old shell's.
    const size_t exe = command.find(".exe");
    // Example: prog.exe -nohome %u becomes prog.exe.
    if (exe != std::string::npos) command.resize(exe + 4);
    if (programFolder.empty()) {
        engine::ShowMessage(engine::Text(engine::Msg::NoProgramPath), "Error");
        return;
    }
    const std::string page = programFolder + "/A_frntff.htm";
    // The page is opened only to learn that it can be read, then it is closed again.
    FILE* f = std::fopen(page.c_str(), "rb");
    if (!f) {
        engine::ShowMessage("Coult not find file : " + page, "Error");
        return;
    }
    std::fclose(f);
    const BrowserStart start = BrowserCommand(command, page);
    // One message covers an empty program, a missing launcher and a start that fails.
    if (start.program.empty() || !launcher || !launcher->StartDetached(start.program, start.args))
        engine::ShowMessage(engine::Format<engine::Msg::NothingOpensFile>(page.c_str()), "Error",
                            engine::MsgIcon::Warning);
}

void ScrambleCommand(CTabSheet& sheet, GlimmetDialogs& dialogs) {
    ScrambleChoice choice;
    if (!dialogs.Scramble(choice)) return;
    // With neither box ticked there is nothing to scramble, so the command stops before the
    // warning.
    if (!choice.mainDocument && !choice.subDocuments) {
        engine::ShowMessage("A main document and/or subdocuments must be selected", "Error");
        return;
    }
    const char* const warning =
        "All document text will be Destroyed.  This is not reversible!.  Do you really want to continue.";
    // Any answer but Ok leaves the document as it is.
    if (engine::ShowMessage(warning, "WARNING!!!!", engine::MsgIcon::None, engine::MsgButtons::OkCancel) !=
        engine::MsgAnswer::Ok)
        return;
    ScrambleDocument(sheet.Document(), choice.mainDocument, choice.subDocuments);
}

CScrambleDialog::CScrambleDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlg146"));
    setWindowTitle(QStringLiteral("Scramble"));
    auto* v = new QVBoxLayout(this);
    for (const char* text :
         {"WARNING!  This cannot be undone!",
          "Convert all simple characters to X's.   This is provided to destroy sensitive information in documents "
          "to useless information.  So the document can be sent  to Tarnwell for debugging purposes.  This will "
          "leave all other formatting infomation unchanged."}) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setWordWrap(true);
        v->addWidget(l);
    }
    mainDocument = new QCheckBox(QStringLiteral("Include main document"), this);
    mainDocument->setObjectName(QStringLiteral("chk1050"));
    subDocuments = new QCheckBox(QStringLiteral("Include subdocuments (text boxes, headers, etc.)"), this);
    subDocuments->setObjectName(QStringLiteral("chk1051"));
    // The boxes start from choice's defaults; Scramble copies choice back only when the dialog is
    // accepted.
    mainDocument->setChecked(choice.mainDocument);
    subDocuments->setChecked(choice.subDocuments);
    v->addWidget(mainDocument);
    v->addWidget(subDocuments);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Destroy sensitive data!"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    row->addWidget(ok);
    row->addWidget(cancel);
    v->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The width is 440 or the title's room, whichever is larger; TextFit then keeps the minimum
    // height at what the wrapped labels need at that width.
    desktop::FitToText(this, 440);
}

void CScrambleDialog::accept() {
    // Copied before QDialog::accept, so the choice is filled by the time exec returns.
    choice.mainDocument = mainDocument->isChecked();
    choice.subDocuments = subDocuments->isChecked();
    QDialog::accept();
}

bool QtGlimmetDialogs::Scramble(ScrambleChoice& choice) {
    CScrambleDialog d(owner_);
    if (d.exec() != QDialog::Accepted) return false;
    choice = d.choice;
    return true;
}

GlimmetWindow::GlimmetWindow(SheetDialogs* dialogs, CommandDialogs* commandDialogs, GlimmetDialogs* glimmetDialogs,
                             QWidget* parent)
    : SheetWindow(GlimmetSheetProfile(), dialogs, commandDialogs, parent,
                  [](int role, CTabSheet& sheet, SheetDialogs&, QWidget* tabs) -> PageWidget* {
                      // Every other role gets nullptr from this factory.
                      if (role == kInfoPage) return new CCorruptionPage(sheet, tabs);
                      return nullptr;
                  }),
      glimmetDialogs_(glimmetDialogs) {
    // Without dialogs from the caller, the window makes its own Qt ones and owns them; the
    // unique_ptr frees them with the window.
    if (!glimmetDialogs_) {
        ownGlimmetDialogs_ = std::make_unique<QtGlimmetDialogs>(this);
        glimmetDialogs_ = ownGlimmetDialogs_.get();
    }
    CommandServices& services = commands().Services();
    services.scramble = [this] { ScrambleCommand(sheet(), *glimmetDialogs_); };
    services.fileFormat = [this] {
        const CommandServices& s = commands().Services();
        // The program folder is read each time the command runs, not when the window is built.
        LaunchHelpBrowser(s.opener, launcher, s.programFolder ? s.programFolder() : std::string());
    };
}

GlimmetWindow::~GlimmetWindow() = default;

// The result is null when the kInfoPage page is missing or is not a CCorruptionPage.
CCorruptionPage* GlimmetWindow::corruptionPage() const { return qobject_cast<CCorruptionPage*>(page(kInfoPage)); }

}  // namespace legacy
