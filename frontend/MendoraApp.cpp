/*
 * Builds the three forms and the mediator, then ties the form callbacks to them. Each port passed
 * in `o` is used when it is non-null; otherwise a default is made and kept in the matching own*_
 * member. The main view and the batch view always come from form2_ and form1_, whatever `o` holds.
 * The mediator is initialised before the forms attach, so it is ready when the first signal
 * arrives.
 */
#include "frontend/MendoraApp.h"

#include <QApplication>

#include "platform/bus/BusAutomation.h"

namespace frontend {

namespace {

// Returns the given pointer untouched, or calls `make`, stores the result in `own` and returns the
// raw pointer; `make` runs only when nothing was given.
template <class T, class Own>
T* Pick(T* given, std::unique_ptr<T>& own, Own make) {
  if (given) return given;
  own = make();
  return own.get();
}

}  // namespace

// form1_ and form3_ take form2_ as parent, so form2_ has to exist when they are made.
MendoraApp::MendoraApp(std::string programDir, MediatorPorts o)
    : form2_(std::make_unique<Form2>()), form1_(std::make_unique<Form1>(form2_.get())),
      form3_(std::make_unique<Form3>(form2_.get())) {
  MediatorPorts p;
  p.main = form2_.get();
  p.batch = form1_.get();
  p.dialogs = Pick<Dialogs>(o.dialogs, ownDialogs_, [&] { return std::make_unique<QtDialogs>(form2_.get()); });
  p.messages = Pick<Messages>(o.messages, ownMessages_, [&] { return std::make_unique<QtMessages>(form2_.get()); });
  p.pump = Pick<Pump>(o.pump, ownPump_, [] { return std::make_unique<QtPump>(); });
  p.clock = Pick<Clock>(o.clock, ownClock_, [] { return std::make_unique<SystemClock>(); });
  p.fileTimes = Pick<FileTimes>(o.fileTimes, ownTimes_, [] { return std::make_unique<LocalFileTimes>(); });
  p.listing = Pick<DirectoryListing>(o.listing, ownListing_, [] { return std::make_unique<FsDirectoryListing>(); });
  p.automation = Pick<bus::AutomationFactory>(o.automation, ownAutomation_,
                                              [] { return std::make_unique<bus::BusAutomationFactory>(); });
  p.launcher = Pick<desktop::ProgramLauncher>(o.launcher, ownLauncher_,
                                              [] { return std::make_unique<desktop::QtProgramLauncher>(); });
  p.opener = Pick<desktop::DesktopOpener>(o.opener, ownOpener_,
                                          [] { return std::make_unique<desktop::QtDesktopOpener>(); });
  p.programDir = std::move(programDir);
  // Kept before p is moved into the mediator, since the callbacks below need it.
  Messages* messages = p.messages;
  mediator_ = std::make_unique<Mediator>(std::move(p));
  mediator_->init();

  form2_->Attach(mediator_.get(), messages);
  form1_->Attach(mediator_.get(), messages);
  form2_->onBatch = [this] { ShowBatchModal(); };
  form2_->onAbout = [this] { ShowAbout(); };
  form2_->onExit = [] { QApplication::quit(); };
  // Guard turns any exception from the action into a box instead of letting it leave the slot.
  form3_->onSingle = [this, messages] { Guard(*messages, [this] { mediator_->SingleSourceFile(); }); };
  form3_->onBatch = [this] { ShowBatchModeless(); };
  form3_->onGuide = [this, messages] { Guard(*messages, [this] { mediator_->OpenGuide("QuickStart.pdf"); }); };
}

// form2_ is the Qt parent of the About box and both dialogs. Deleting these first removes them
// from its children, so form2_'s own destruction does not delete them a second time.
MendoraApp::~MendoraApp() {
  delete about_;
  form3_.reset();
  form1_.reset();
}

void MendoraApp::Start() {
  form2_->show();
  form3_->show();
  form3_->raise();
}

// Modal without a loop of its own: the program's loop serves it, and what
// its buttons start runs there too.
void MendoraApp::ShowBatchModal() {
  // Qt applies a change of modality only when the window is next shown, hence the order hide,
  // change, show.
  form1_->hide();
  form1_->setWindowModality(Qt::ApplicationModal);
  form1_->show();
  form1_->raise();
  form1_->activateWindow();
}

void MendoraApp::ShowBatchModeless() {
  form1_->hide();
  form1_->setWindowModality(Qt::NonModal);
  form1_->show();
}

void MendoraApp::ShowAbout() {
  // "OK" closes it; the next About builds a fresh one.
  if (about_ && !about_->isVisible()) {
    delete about_;
    about_ = nullptr;
  }
  // A box still on screen is reused and raised instead of building a second one.
  if (!about_) about_ = new frmAbout(form2_.get());
  about_->show();
  about_->raise();
}

}  // namespace frontend
