/*
 * Stands in for every port the Mediator uses, so a test can build one with Rig, drive it and then
 * read what it did. Each double takes its inputs from public fields a test sets before a call, and
 * leaves its outputs in public fields the test reads afterwards. Object creation, automation calls
 * and gets, message boxes, pump passes and bring-forward requests are all written as short strings
 * to the shared Log, such as "create X", "Display n:1", "box text" and "~". Comparing that one
 * vector with an expected one checks both the steps and their order.
 */
#pragma once
// Recording doubles of Mendora's ports. Calls, pump passes and message boxes
// go to one event log so tests can check their order.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/Mediator.h"

namespace frontend::testing {

using Log = std::vector<std::string>;

// Renders a variant for a log line with a tag for its type, so an int16 1 gives "n:1" and an int32
// 1 gives "i:1", and the two stay distinct; any other alternative, such as the empty monostate,
// gives "?".
inline std::string Describe(const bus::Variant& v) {
  if (auto b = std::get_if<bool>(&v)) return std::string("b:") + (*b ? "true" : "false");
  if (auto i = std::get_if<std::int16_t>(&v)) return "n:" + std::to_string(*i);
  if (auto i = std::get_if<std::int32_t>(&v)) return "i:" + std::to_string(*i);
  if (auto s = std::get_if<std::string>(&v)) return "s:" + *s;
  return "?";
}

// Orders names in the reverse of NameLess, so the begin() of a set using it holds the name
// NameLess puts last.
struct DescendingName {
  bool operator()(const std::string& a, const std::string& b) const { return NameLess(b, a); }
};

// Holds the list rows the Mediator writes and the indicator and button settings it makes. The
// starting field values let a test see which settings were changed; for instance refreshEnabled
// begins true, and init turns it off.
class FakeMain : public MainView {
 public:
  explicit FakeMain(Log* log) : log_(log) {}
  // Empties only rows; keys, addOrder and currentAfterEach keep growing across clears, and clears
  // counts the calls.
  void ClearList() override { rows.clear(); ++clears; }
  // Records each added row three ways: rows for what the list now holds, addOrder for call order,
  // and currentAfterEach for which row is first right after that insertion, the one FirstRowText
  // would then return.
  void AddRow(const std::string& key, const std::string& text) override {
    rows.insert(text);
    keys.insert(key);
    addOrder.push_back(text);
    if (!rows.empty()) currentAfterEach.push_back(*rows.begin());
  }
  // The first row is the one the DescendingName order puts at begin(); an empty list gives
  // nullopt.
  std::optional<std::string> FirstRowText() override {
    if (rows.empty()) return std::nullopt;
    return *rows.begin();
  }
  void SetNextDocumentVisible(bool v) override { nextVisible = v; }
  void SetRefreshEnabled(bool e) override { refreshEnabled = e; }
  void SetIndicatorColour(std::uint32_t bgr) override { colour = bgr; }
  void SetIndicatorTexts(const std::string& h, const std::string& b) override { header = h; body = b; }
  // One flag answers both option queries, so exactly one of the two options is selected at any
  // time.
  bool QuillwrightOptionSelected() override { return quillwright; }
  bool InspectorOptionSelected() override { return !quillwright; }
  void BringForward() override { if (log_) log_->push_back("bring-forward"); }
  // Counts up on each turn-on and down on each turn-off, so 0 means the calls balanced and 1 means
  // one turn-on is still open.
  void SetBusy(bool on) override { busy += on ? 1 : -1; }

  std::multiset<std::string, DescendingName> rows;
  std::set<std::string> keys;
  std::vector<std::string> addOrder, currentAfterEach;
  int clears = 0;
  int busy = 0;  // busy cursors on
  bool nextVisible = false, refreshEnabled = true, quillwright = false;
  std::uint32_t colour = kColourGrey;
  std::string header = "Document not selected", body;

 private:
  Log* log_;
};

class FakeBatch : public BatchView {
 public:
  void ClearFound() override { found.clear(); }
  void AddFound(const std::string& n) override { found.push_back(n); }
  void SetSourceText(const std::string& f) override { source = f; }
  void SetTargetText(const std::string& f) override { target = f; }
  std::vector<std::string> found;
  // target starts as "unset" so a test can tell that a cancelled browse wrote an empty text over
  // it.
  std::string source, target = "unset";
};

class FakeDialogs : public Dialogs {
 public:
  // Returns the configured choice; nullopt stands for Cancel.
  std::optional<std::string> OpenDocument() override { return open; }
  // Records each prompt and returns the configured folder, where an empty text stands for a
  // cancelled browse.
  std::string BrowseForFolder(const std::string& prompt) override {
    prompts.push_back(prompt);
    return folder;
  }
  std::optional<std::string> open;
  std::string folder;
  std::vector<std::string> prompts;
};

struct Box {
  std::string text, caption;
  MessageIcon icon;
};

class FakeMessages : public Messages {
 public:
  explicit FakeMessages(Log* log) : log_(log) {}
  // Keeps each box for its text, caption and icon, and logs "box " plus the text so the box's
  // place among the automation steps can be checked.
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override {
    boxes.push_back({text, caption, icon});
    if (log_) log_->push_back("box " + text);
  }
  std::vector<Box> boxes;

 private:
  Log* log_;
};

class FakePump : public Pump {
 public:
  explicit FakePump(Log* log) : log_(log) {}
  // Each pass adds "~" to the log, so tests can count passes at a given point in a sequence.
  void ProcessEvents() override {
    ++passes;
    if (log_) log_->push_back("~");
  }
  int passes = 0;

 private:
  Log* log_;
};

class FakeClock : public Clock {
 public:
  CivilDate Today() override { return today; }
  CivilDate today{2026, 12, 10};
};

class FakeTimes : public FileTimes {
 public:
  // Gives nullopt for any path not in dates, which lets a test make a document's date unreadable
  // just by leaving it out.
  std::optional<CivilDate> ModifiedDate(const std::string& path) override {
    auto it = dates.find(path);
    if (it == dates.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, CivilDate> dates;
};

class FakeObject : public bus::AutomationObject {
 public:
  // Counts itself into *live on creation and out on destruction, so live back at 0 shows that
  // every object made was destroyed, also after a throw.
  FakeObject(Log* log, std::string fail, bus::Variant blank, int* live)
      : log_(log), fail_(std::move(fail)), blank_(std::move(blank)), live_(live) { ++*live_; }
  ~FakeObject() override { --*live_; }
  // Logs the name and each argument through Describe, then throws when the name equals fail_. The
  // match ignores the arguments, so failing "FileInsert" fails that call whatever path is passed.
  // A call that goes through returns the empty monostate.
  bus::Variant Call(const std::string& name, const std::vector<bus::Variant>& args) override {
    std::string line = name;
    for (const auto& a : args) line += " " + Describe(a);
    log_->push_back(line);
    if (name == fail_) throw bus::AutomationError(name + " failed");
    return std::monostate{};
  }
  // Logs "get " plus the name and, unless it is the failing one, returns the configured blank_
  // value whatever property is asked for.
  bus::Variant Get(const std::string& name) override {
    log_->push_back("get " + name);
    if (name == fail_) throw bus::AutomationError(name + " failed");
    return blank_;
  }

 private:
  Log* log_;
  std::string fail_;
  bus::Variant blank_;
  int* live_;
};

class FakeAutomation : public bus::AutomationFactory {
 public:
  explicit FakeAutomation(Log* log) : log_(log) {}
  // Logs the request and runs onCreate before the availability check, so the hook also fires when
  // creation then throws. Otherwise it hands out an object that shares this factory's log, failing
  // name, blank value and live count.
  std::unique_ptr<bus::AutomationObject> Create(const std::string& progId) override {
    log_->push_back("create " + progId);
    if (onCreate) onCreate();
    if (unavailable) throw bus::AutomationError("server unavailable");
    return std::make_unique<FakeObject>(log_, fail, blank, &live);
  }
  bool unavailable = false;
  std::function<void()> onCreate;  // while the object is being made (a server that takes long)
  std::string fail;
  // What every Get on objects made afterwards returns. It is copied into each object at creation,
  // so changing it later does not reach objects already made.
  bus::Variant blank = false;
  int live = 0;

 private:
  Log* log_;
};

class FakeLauncher : public desktop::ProgramLauncher {
 public:
  // Records each start and always reports success.
  bool StartDetached(const std::string& program, const std::vector<std::string>& args) override {
    starts.push_back({program, args});
    return true;
  }
  struct Start {
    std::string program;
    std::vector<std::string> args;
  };
  std::vector<Start> starts;
};

class FakeOpener : public desktop::DesktopOpener {
 public:
  // Each open records its request and answers with the configured flag, so a test can make file or
  // URL opening fail.
  bool OpenFile(const std::string& p) override {
    files.push_back(p);
    return fileOk;
  }
  bool OpenUrl(const std::string& u) override { urls.push_back(u); return urlOk; }
  bool HasHtmlHandler() override { return html; }
  std::vector<std::string> files, urls;
  bool html = true, urlOk = true, fileOk = true;
};

// A Mediator over doubles, initialised as Main does.
struct Rig {
  // Either the listing or the automation factory may be replaced by the caller. The listing
  // defaults to the real file-system one, so intake tests read actual folders, while the
  // automation factory defaults to the logging fake.
  explicit Rig(DirectoryListing* realListing = nullptr, bus::AutomationFactory* realAutomation = nullptr) {
    MediatorPorts p;
    p.main = &main;
    p.batch = &batch;
    p.dialogs = &dialogs;
    p.messages = &messages;
    p.pump = &pump;
    p.clock = &clock;
    p.fileTimes = &times;
    p.listing = realListing ? realListing : &fsListing;
    p.automation = realAutomation ? realAutomation : &automation;
    p.launcher = &launcher;
    p.opener = &opener;
    p.programDir = "/opt/quillwright";
    mediator = std::make_unique<Mediator>(p);
    mediator->init();
  }
  Log log;
  FakeMain main{&log};
  FakeBatch batch;
  FakeDialogs dialogs;
  FakeMessages messages{&log};
  FakePump pump{&log};
  FakeClock clock;
  FakeTimes times;
  FsDirectoryListing fsListing;
  FakeAutomation automation{&log};
  FakeLauncher launcher;
  FakeOpener opener;
  // Declared last, so it is destroyed first, while the doubles it points at are still alive.
  std::unique_ptr<Mediator> mediator;
};

}  // namespace frontend::testing
