/*
 * Decides by extension which paths become documents and turns each accepted one into a list row.
 * ExtensionChain links c1_, c2_, c3_ and end_ in that order, and all of them write one shared bool
 * that Accepts clears before sending and reads afterwards. State1 and State2 each clear the main
 * list and rebuild queue_ from one file or from a folder listing. They then make a Cmd2 whose
 * Execute goes through Mediator::Command2 to the state manager, and QueueState::Command2 runs the
 * queued ParseObjects. Each ParseObject wraps a DecObj in a Decorator; the DecObj adds its row and
 * sets the source file from the list's first row.
 */
#include "frontend/Intake.h"

#include <algorithm>
#include <cctype>

#include "frontend/FileSystem.h"
#include "frontend/Mediator.h"

namespace frontend {

namespace {

// The lambda takes unsigned char so that bytes above 127 reach std::tolower as non-negative
// values, which it requires.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void ChainLink::addChain(Chain* next) {
  next_ = next;
  hasNext_ = true;
}

// Lowercases the caller's string in place, then either sets the shared flag on a match or hands
// the message to the next link. The return value is false on every path, so callers learn the
// result only from the flag. Example: "QWD" becomes "qwd", matches, and the chain stops here.
bool ChainLink::sendToChain(std::string& message) {
  message = Lower(message);
  if (message == "qwd") {
    accepted_ = true;
    return false;
  }
  if (next_) next_->sendToChain(message);
  return false;
}

Chain* ChainLink::getChain() {
  hasNext_ = true;
  return next_;
}

// Clears the shared flag and forwards nothing, so a message that reaches this link counts as
// rejected.
bool NoCmd::sendToChain(std::string&) {
  accepted_ = false;
  return false;
}

ExtensionChain::ExtensionChain(bool& chainAccepted)
    : accepted_(chainAccepted), c1_(chainAccepted), c2_(chainAccepted), c3_(chainAccepted), end_(chainAccepted) {
  c1_.addChain(&c2_);
  c2_.addChain(&c3_);
  c3_.addChain(&end_);
}

// The flag is the mediator's and is reused between calls, so it is cleared first; a true left from
// an earlier path would otherwise accept this one.
bool ExtensionChain::Accepts(const std::string& extension) {
  accepted_ = false;
  std::string message = Lower(extension);
  c1_.sendToChain(message);
  return accepted_;
}

// First in, first out; an empty queue yields null.
std::unique_ptr<ParseObject> Stack::nextElement() {
  if (items_.empty()) return nullptr;
  auto first = std::move(items_.front());
  items_.pop_front();
  return first;
}

void ParseObject::Execute() {
  Decorator decorator;
  DecObj object;
  object.init(mediator_, path_);
  decorator.init(&object);
  decorator.ShowIt();
}

// Key and text are both the full path. The source file becomes the first row in the list's
// descending order, which need not be the row just added.
void DecObj::Execute() {
  mediator_->main().AddRow(path_, path_);
  if (auto first = mediator_->main().FirstRowText()) mediator_->SetSourceFile(*first);
}

// Runs until the queue reports no more elements; a null element is skipped.
void QueueState::Command2(std::string&) {
  while (queue_.hasMoreElements()) {
    auto next = queue_.nextElement();
    if (next) next->Execute();
  }
}

// The list and the queue are emptied before the extension test, so a rejected path leaves both
// empty and the drain that follows runs nothing.
void State1::Command1(std::string& path) {
  ExtensionChain chain(mediator_->chainAccepted());
  mediator_->main().ClearList();
  queue_ = Stack();
  if (chain.Accepts(clsFileSystem::GetFileExtension(path))) {
    auto object = std::make_unique<ParseObject>();
    object->init(mediator_, path);
    queue_.add(std::move(object));
  }
  auto drain = std::make_shared<Cmd2>();
  drain->init(mediator_);
  drain->Execute();
}

// The argument is ignored; paths come from the stored source folder. An empty folder, or a listing
// that fails, shows a box and returns before any drain.
void State2::Command1(std::string&) {
  ExtensionChain chain(mediator_->chainAccepted());
  mediator_->main().ClearList();
  queue_ = Stack();
  const std::string folder = mediator_->GetSourceFolder();
  if (folder.empty()) {
    mediator_->messages().Show(kNoSourceFolder);
    return;
  }
  const auto names = mediator_->listing().List(folder);
  if (!names) {
    mediator_->messages().Show("The source folder could not be read.");
    return;
  }
  for (const auto& name : *names) {
    const std::string full = clsFileSystem::JoinPath(folder, name);
    if (!chain.Accepts(clsFileSystem::GetFileExtension(full))) continue;
    auto object = std::make_unique<ParseObject>();
    object->init(mediator_, full);
    queue_.add(std::move(object));
  }
  auto drain = std::make_shared<Cmd2>();
  drain->init(mediator_);
  drain->Execute();
}

// Only empties the list; no queue is built or drained.
void State3::Command1(std::string&) { mediator_->main().ClearList(); }

void StateManager::init(Mediator* mediator) {
  one_.init(mediator);
  two_.init(mediator);
  three_.init(mediator);
  // Starts in the third state, the one that only clears the list.
  current_ = &three_;
}

// shared_from_this needs this object to be owned by a shared_ptr already, as the callers'
// make_shared ensures. Registering keeps it alive after the caller's pointer goes. RefreshSet then
// updates the age indicator for whatever source file is stored.
void cmd1::init(Mediator* mediator) {
  mediator_ = mediator;
  mediator->registerCmd1(shared_from_this());
  mediator->RefreshSet();
}

void cmd1::Execute() {
  std::string path = mediator_->GetSourceFile();
  mediator_->Command1(path);
}

void Cmd2::init(Mediator* mediator) {
  mediator_ = mediator;
  mediator->registerCmd2(shared_from_this());
}

// QueueState::Command2 ignores its argument, so the fixed text has no effect there.
void Cmd2::Execute() {
  std::string text = "test";
  mediator_->Command2(text);
}

}  // namespace frontend
