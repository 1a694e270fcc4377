/*
 * Carries out the window actions: choosing a document or folder, feeding paths to the intake
 * states, colouring the age indicator, and running fixed command sequences on an automation object
 * created from kProgId. All outside effects go through the ports given at construction. init wires
 * the state and tool managers to this mediator, so it has to run before the commands that reach
 * them. Every automation sequence holds a Busy guard and calls Pass between steps, so the windows
 * keep handling events while the server works.
 */
#include "frontend/Mediator.h"

namespace frontend {

namespace {

constexpr const char* kDateUnreadable = "The date of the document could not be read.";
constexpr const char* kFolderUnreadable = "The source folder could not be read.";
constexpr const char* kQuillwrightOpenFailed = "The document could not be opened in Quillwright.";

using bus::Variant;

// The busy cursor for the length of a conversation with Quillwright, which
// may take long to answer or not answer at all.
class Busy {
 public:
  // The destructor restores the cursor set here on every exit, including early returns and
  // exceptions; copying is deleted so that one guard cannot restore it twice.
  explicit Busy(MainView& main) : main_(main) { main_.SetBusy(true); }
  ~Busy() { main_.SetBusy(false); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  MainView& main_;
};

// Wrap arguments as the bus Variant that Call takes.
Variant Int(std::int16_t v) { return Variant{v}; }
Variant Text(const std::string& s) { return Variant{s}; }

}  // namespace

// Boundaries: 29 is green, 30 and 60 are yellow, 61 is red. A negative age, such as a file time
// later than the clock, falls to green.
Band BandForAge(std::int64_t days) {
  if (days > 60)
    return {kColourRed, "Document Header Needs to be Refreshed!",
            "Document header is at risk of serious corruption. It is recommended to refresh the document "
            "header, please refresh header."};
  if (days >= 30)
    return {kColourYellow, "Document Header may be corrupt...",
            "Document header should be refreshed, if it is not acting properly please refresh header."};
  return {kColourGreen, "Document Header OK!",
          "Document header appears to be ok, If it is not acting properly please refresh header."};
}

// An exact, case-sensitive match with the combo's item text.
bool HeaderFrameVisibleFor(const std::string& comboText) { return comboText == "Refresh document header"; }

// States come first so that their mediator pointers are set. Then the stored paths are emptied and
// the view takes its no-document form; tools come last.
void Mediator::init() {
  states_.init(this);
  source_ = Source();
  StartStateThree();
  tools_.init(this);
}

// A zero or negative count pumps nothing.
void Mediator::Pass(int times) {
  for (int i = 0; i < times; ++i) ports_.pump->ProcessEvents();
}

void Mediator::startStateOne() {
  states_.setStateOne();
  ports_.main->SetNextDocumentVisible(false);
  ports_.main->ClearList();
  ports_.main->SetRefreshEnabled(true);
}

void Mediator::StartStateTwo() {
  ports_.main->ClearList();
  ports_.main->SetRefreshEnabled(true);
  states_.SetStateTwo();
}

// Changes the view only; the state manager keeps whatever state it had.
void Mediator::StartStateThree() {
  ports_.main->ClearList();
  ports_.main->SetRefreshEnabled(false);
}

// Cancel (no value) returns to the no-document view, while an empty path leaves state one in place
// and does nothing more. A chosen path is stored before cmd1 runs, because cmd1 reads it back as
// the path for the current state.
void Mediator::SingleSourceFile() {
  startStateOne();
  try {
    const auto chosen = ports_.dialogs->OpenDocument();
    if (!chosen) {
      StartStateThree();
      return;
    }
    if (!chosen->empty()) {
      startStateOne();
      SetSourceFile(*chosen);
      // make_shared is required, because cmd1::init calls shared_from_this.
      auto command = std::make_shared<cmd1>();
      command->init(this);
      command->Execute();
      RefreshSet();
    }
  } catch (const std::exception& e) {
    StartStateThree();
    ports_.messages->Show(std::string("The document could not be listed: ") + e.what());
  }
}

std::string Mediator::BrowseForFolder(const std::string& prompt) { return ports_.dialogs->BrowseForFolder(prompt); }

// Cancel returns before anything changes. The folder is stored even when the listing then fails.
// Only names whose extension the chain accepts are shown, without their folder.
void Mediator::SourceFolder() {
  const std::string folder = BrowseForFolder("Select a Source Folder");
  if (folder.empty()) return;
  ports_.batch->ClearFound();
  ports_.batch->SetSourceText(folder);
  SetSourceFolder(folder);
  const auto names = ports_.listing->List(folder);
  if (!names) {
    ports_.messages->Show(kFolderUnreadable);
    return;
  }
  ExtensionChain chain(chainAccepted_);
  for (const auto& name : *names) {
    try {
      const std::string full = clsFileSystem::JoinPath(folder, name);
      if (chain.Accepts(clsFileSystem::GetFileExtension(full))) ports_.batch->AddFound(clsFileSystem::GetFileName(full));
    } catch (const std::exception&) {
      // One bad entry skips that entry only.
    }
  }
}

void Mediator::TargetFolder() {
  const std::string folder = BrowseForFolder("Select a Target Folder");
  // Stored as given, so Cancel empties the target folder.
  ports_.batch->SetTargetText(folder);
  SetTgtFolder(folder);
}

// Grey marks the age as being worked out, and the three pump passes let it paint before the file
// time is read. When the time cannot be read, a box is shown and the indicator stays grey with its
// old texts.
void Mediator::RefreshSet() {
  const std::string path = GetSourceFile();
  if (path.empty()) return;
  ports_.main->SetIndicatorColour(kColourGrey);
  Pass(3);
  const auto age = clsFileSystem::CompFileTime(path, *ports_.fileTimes, *ports_.clock);
  if (!age) {
    ports_.messages->Show(kDateUnreadable);
    return;
  }
  const Band band = BandForAge(*age);
  ports_.main->SetIndicatorTexts(band.header, band.body);
  ports_.main->SetIndicatorColour(band.colour);
}

// The steps show the server, open a new document, type "x" at the top, insert the source file,
// return to the top and delete the next character, which removes the typed "x".
void Mediator::XInsert() {
  const Busy busy(*ports_.main);
  const std::string path = GetSourceFile();
  std::unique_ptr<bus::AutomationObject> qw;
  try {
    qw = ports_.automation->Create(kProgId);
    qw->Call("Display", {Int(1)});
    Pass(3);
    qw->Call("FileNew");
    Pass(3);
    qw->Call("PosDocTop");
    Pass(3);
    qw->Call("KeyType", {Text("x")});
    Pass(3);
    qw->Call("FileInsert", {Text(path)});
    Pass(3);
    qw->Call("PosDocTop");
    Pass(3);
    qw->Call("DeleteCharNext");
    Pass(3);
    ports_.messages->Show("XInsert completed. Please save document");
    Pass(3);
    qw->Call("QWActivate");
    Pass(3);
  } catch (const std::exception&) {
    // The object is released before the box is shown, and the save dialog step below is not
    // reached.
    qw.reset();
    ports_.messages->Show("XInsert failed");
    Pass(6);
    return;
  }
  try {
    Pass(3);
    qw->Call("FileSaveAsDlg");
  } catch (const std::exception&) {
    // The user's Save As is theirs to finish; a failure there says nothing.
  }
  Pass(3);
}

// The opened document's whole body is selected and deleted, and FileNew comes before Undelete so
// that what was deleted comes back in the new document. A blank document stops before any change,
// and the Busy guard still restores the cursor.
void Mediator::BlockCutPaste() {
  const Busy busy(*ports_.main);
  const std::string path = GetSourceFile();
  try {
    auto qw = ports_.automation->Create(kProgId);
    qw->Call("FileOpen", {Text(path)});
    if (bus::IsAutomationTrue(qw->Get("envDocBlank"))) {
      ports_.messages->Show("Document appears to be blank!");
      return;
    }
    Pass(3);
    qw->Call("Display", {Int(1)});
    Pass(3);
    qw->Call("SelectAll");
    Pass(3);
    qw->Call("SelectDelete");
    Pass(3);
    qw->Call("FileNew");
    Pass(3);
    qw->Call("Undelete", {Int(1)});
    Pass(6);
    ports_.messages->Show("BlockCutPaste complete. Please save document");
    qw->Call("QWActivate");
    Pass(6);
    qw->Call("FileSaveAsDlg");
    Pass(3);
  } catch (const std::exception&) {
    ports_.messages->Show("BlockCutPaste failed");
  }
}

// Returns true once the styles dialog call returns. On failure it returns false after bringing the
// main window forward again.
bool Mediator::RemoveDelayCode() {
  const Busy busy(*ports_.main);
  const std::string path = GetSourceFile();
  try {
    auto qw = ports_.automation->Create(kProgId);
    qw->Call("FileOpen", {Text(path)});
    qw->Call("QWActivate");
    Pass(4);
    qw->Call("Styleslistdlg");
    return true;
  } catch (const std::exception&) {
    ports_.messages->Show("Error editing Styles");
    ports_.main->BringForward();
    return false;
  }
}

// The two options are tested independently, so both run if both are selected. The inspector gets
// the path as its one argument only when a path is stored; the launcher's result is not checked.
void Mediator::ViewDoc() {
  const std::string path = GetSourceFile();
  if (ports_.main->QuillwrightOptionSelected()) {
    const Busy busy(*ports_.main);
    try {
      auto qw = ports_.automation->Create(kProgId);
      qw->Call("AppRestore");
      qw->Call("FileOpen", {Text(path)});
    } catch (const std::exception&) {
      ports_.messages->Show(kQuillwrightOpenFailed);
    }
  }
  if (ports_.main->InspectorOptionSelected()) {
    std::vector<std::string> args;
    if (!path.empty()) args.push_back(path);
    (void)ports_.launcher->StartDetached(InspectorPath(), args);
  }
}

void Mediator::OpenInspector() { (void)ports_.launcher->StartDetached(InspectorPath(), {}); }

// Each test needs the exact item text, so text typed into the combo that matches no item does
// nothing.
void Mediator::Next(const std::string& comboText) {
  if (comboText == "Block Copy Paste") {
    StartStateBlkCtPste();
    StateToolsCommand1();
  }
  if (comboText == "Edit Styles") {
    StartStateRemoveDelayCodes();
    StateToolsCommand1();
  }
  if (comboText == "Refresh document header") {
    Pass(1);
    StartStateXInsert();
    StateToolsCommand1();
  }
  if (comboText == "Analyze and repair document") ViewDoc();
}

// State two is set first, so cmd1's Command1 reaches State2, which reads the stored source folder.
void Mediator::StartBatch() {
  StartStateTwo();
  auto command = std::make_shared<cmd1>();
  command->init(this);
  command->Execute();
}

// A listing that succeeds serves as the test that the folder exists. A folder that cannot be
// listed gets the same box as an empty one, and the stored folder is left unchanged.
bool Mediator::StartBatchFrom(const std::string& typedFolder) {
  if (typedFolder.empty() || !ports_.listing->List(typedFolder)) {
    ports_.messages->Show(kNoSourceFolder);
    return false;
  }
  SetSourceFolder(typedFolder);
  StartBatch();
  return true;
}

// Drains whatever remains queued; the queue is not rebuilt.
void Mediator::NextDocument() {
  auto command = std::make_shared<Cmd2>();
  command->init(this);
  command->Execute();
}

void Mediator::OpenInBrowser(const char* url) {
  if (!ports_.opener->HasHtmlHandler()) {
    ports_.messages->Show("Could not find associated Browser", "Browser Not Found", MessageIcon::Exclamation);
    return;
  }
  if (!ports_.opener->OpenUrl(url))
    ports_.messages->Show("Web Page not Opened", "URL Failed", MessageIcon::Exclamation);
}

void Mediator::OpenGuide(const char* fileName) {
  // The guide is looked up in the program's own folder, programDir.
  const std::string path = clsFileSystem::JoinPath(ports_.programDir, fileName);
  // A desktop with nothing set for the guide would otherwise do nothing.
  if (!ports_.opener->OpenFile(path))
    ports_.messages->Show("Could not open " + path + ": no program is set to open this kind of file.",
                          kProjectTitle, MessageIcon::Exclamation);
}

}  // namespace frontend
