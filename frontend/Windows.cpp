/*
 * Qt widgets behind the ports: Form2 is the main window and MainView, Form1 the batch dialog and
 * BatchView, Form3 the quick-start chooser and frmAbout the About box, while QtDialogs, QtMessages
 * and QtPump fill the remaining ports. Constructors only build and lay out widgets. Attach stores
 * the mediator and message port and makes the connections, so the main window and the batch dialog
 * react to nothing until it is called. Main-window actions go through Run and hence Guard, which
 * shows a failure as a box instead of letting an exception leave a Qt slot.
 */
#include "frontend/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/desktop/TextFit.h"

namespace frontend {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Splits 0xBBGGRR into red, green and blue: kColourYellow, 0x00FFFF, gives red 0xFF, green 0xFF
// and blue 0x00.
QColor FromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Descending order by text is Qt's descending sort over this "less".
class DocumentItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Qt sorts descending with this less-than, so the row that NameLess ranks greatest is shown at
  // the top.
  bool operator<(const QTreeWidgetItem& other) const override {
    return NameLess(text(0).toStdString(), other.text(0).toStdString());
  }
};

// Return and Enter on a list, taken before the list's own handling: what a
// double-click on the current row does.
class ReturnKey final : public QObject {
 public:
  // Parented to the view, so it is deleted along with the list.
  ReturnKey(QAbstractItemView* view, std::function<void()> act) : QObject(view), view_(view), act_(std::move(act)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier, so that one modifier is allowed; Shift, Ctrl or any
    // other modifier leaves the key to the list.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
      return false;
    // With no current row, the key goes on to the list untouched.
    if (!view_->currentIndex().isValid()) return false;
    act_();
    // Returning true consumes the key, so the list does not act on it as well.
    return true;
  }

 private:
  QAbstractItemView* view_;
  std::function<void()> act_;
};

}  // namespace

QIcon MendoraIcon() { return QIcon(QStringLiteral(":/icons/mendora.png")); }

// A std::exception shows its message, and anything else thrown gets a fixed text. Nothing is
// rethrown.
void Guard(Messages& messages, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    messages.Show(std::string("The operation failed: ") + e.what());
  } catch (...) {
    messages.Show("The operation failed.");
  }
}

Form2::Form2(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Quillwright Mendora"));
  setWindowIcon(MendoraIcon());
  // Calling statusBar() creates the status bar, so it is present from the start.
  statusBar();

  auto* file = menuBar()->addMenu(QStringLiteral("&File"));
  mnuOpen = file->addAction(QStringLiteral("Open"));
  mnuClose = file->addAction(QStringLiteral("Close"));
  mnuExit = file->addAction(QStringLiteral("Exit"));
  auto* tools = menuBar()->addMenu(QStringLiteral("Tools"));
  mnuBatch = tools->addAction(QStringLiteral("Batch"));
  mnuAnalyze = tools->addAction(QStringLiteral("Analyze Document"));
  mnuGlimmet = tools->addAction(QStringLiteral("Open Glimmet"));
  auto* help = menuBar()->addMenu(QStringLiteral("Help"));
  mnuOHelp = help->addAction(QStringLiteral("Online Help"));
  mnuQuickStartGuide = help->addAction(QStringLiteral("Quick Start Guide"));
  mnuDocumentCorruptionGuide = help->addAction(QStringLiteral("Document Corruption Guide"));
  mnuAbout = help->addAction(QStringLiteral("About"));

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);

  auto* group = new QGroupBox(QStringLiteral("Document Troubleshooting"), central);
  auto* gl = new QVBoxLayout(group);
  auto* row = new QHBoxLayout;
  cboDocTroubleshooting = new QComboBox(group);
  cboDocTroubleshooting->setEditable(true);
  // Editable with NoInsert: typed text is never added as an item, so currentText can hold any
  // text, and only exact item texts do something in Next.
  cboDocTroubleshooting->setInsertPolicy(QComboBox::NoInsert);
  Command2 = new QPushButton(QStringLiteral("Next"), group);
  row->addWidget(cboDocTroubleshooting, 1);
  row->addWidget(Command2);
  gl->addLayout(row);

  frmCheckForCorruption = new QFrame(group);
  auto* fl = new QVBoxLayout(frmCheckForCorruption);
  chkGlimmet = new QRadioButton(QStringLiteral(" Glimmet"), frmCheckForCorruption);
  chkQW = new QRadioButton(QStringLiteral(" Quillwright"), frmCheckForCorruption);
  // Both option buttons stay hidden, so chkGlimmet stays the checked one and ViewDoc starts the
  // inspector instead of opening the document through automation.
  chkGlimmet->setChecked(true);
  chkGlimmet->hide();
  chkQW->hide();
  bttnXInsert = new QPushButton(QStringLiteral("Refresh Document Header"), frmCheckForCorruption);
  // Hidden, but still connected in Attach; SetRefreshEnabled switches its enabled state.
  bttnXInsert->hide();
  picRefresh = new QFrame(frmCheckForCorruption);
  // Without auto-fill the frame would not paint its palette's Window colour, and
  // SetIndicatorColour would show nothing.
  picRefresh->setAutoFillBackground(true);
  picRefresh->setFrameShape(QFrame::Box);
  auto* pl = new QVBoxLayout(picRefresh);
  lblRefreshHeader = new QLabel(QStringLiteral("Document not selected"), picRefresh);
  QFont bold = lblRefreshHeader->font();
  bold.setBold(true);
  lblRefreshHeader->setFont(bold);
  lblRefreshBody = new QLabel(QString(), picRefresh);
  lblRefreshBody->setWordWrap(true);
  pl->addWidget(lblRefreshHeader);
  pl->addWidget(lblRefreshBody);
  fl->addWidget(chkGlimmet);
  fl->addWidget(chkQW);
  fl->addWidget(bttnXInsert);
  fl->addWidget(picRefresh);
  gl->addWidget(frmCheckForCorruption);
  // Hidden until the header item is picked in the combo.
  frmCheckForCorruption->hide();
  outer->addWidget(group);

  ListView1 = new QTreeWidget(central);
  ListView1->setColumnCount(1);
  ListView1->setHeaderLabels({QStringLiteral("File Name:")});
  ListView1->setRootIsDecorated(false);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setSortingEnabled(true);
  // With sorting on, every row added later is placed by DocumentItem's order instead of at the
  // end.
  ListView1->sortItems(0, Qt::DescendingOrder);
  outer->addWidget(ListView1, 1);

  auto* bottom = new QHBoxLayout;
  Label1 = new QLabel(QStringLiteral("<a href=\"maker\">Quillwright Mendora, by the Quillwright team</a>"), central);
  Next = new QPushButton(QStringLiteral("Next Document"), central);
  Next->hide();
  btnExit = new QPushButton(QStringLiteral("Exit"), central);
  bottom->addWidget(Label1, 1);
  bottom->addWidget(Next);
  bottom->addWidget(btnExit);
  outer->addLayout(bottom);
  setCentralWidget(central);

  // Form_Load
  for (const char* op : {"Analyze and repair document", "Refresh document header", "Block Copy Paste", "Edit Styles"})
    cboDocTroubleshooting->addItem(QString::fromLatin1(op));
  // setCurrentIndex does not emit activated, so the header frame stays hidden at start.
  cboDocTroubleshooting->setCurrentIndex(0);
  SetIndicatorColour(kColourGrey);
  resize(520, 460);
}

void Form2::Run(const std::function<void()>& work) {
  // Before Attach there is no mediator, and the work is dropped.
  if (m_ && messages_) Guard(*messages_, work);
}

void Form2::Attach(Mediator* mediator, Messages* messages) {
  m_ = mediator;
  messages_ = messages;
  // A pick from the list, not typing, decides the header frame.
  connect(cboDocTroubleshooting, &QComboBox::activated, this, [this](int index) {
    frmCheckForCorruption->setVisible(HeaderFrameVisibleFor(cboDocTroubleshooting->itemText(index).toStdString()));
  });
  connect(Command2, &QPushButton::clicked, this,
          [this] { Run([this] { m_->Next(cboDocTroubleshooting->currentText().toStdString()); }); });
  connect(bttnXInsert, &QPushButton::clicked, this, [this] {
    Run([this] {
      m_->Pass(1);
      m_->StartStateXInsert();
      m_->StateToolsCommand1();
    });
  });
  // The row's text is the full path that DecObj added, so a click makes it the source file and
  // recolours the indicator.
  connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    Run([this, item] {
      m_->SetSourceFile(item->text(0).toStdString());
      m_->RefreshSet();
    });
  });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { Run([this] { m_->ViewDoc(); }); });
  // Return on the current row: its click, then its double-click.
  ListView1->installEventFilter(new ReturnKey(ListView1, [this] {
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item) return;
    // Both signals go to the connections above, so Return sets the row as the source and then
    // views it.
    emit ListView1->itemClicked(item, 0);
    emit ListView1->itemDoubleClicked(item, 0);
  }));
  connect(Next, &QPushButton::clicked, this, [this] { Run([this] { m_->NextDocument(); }); });
  // onExit may be unset, so it is checked before the call.
  connect(btnExit, &QPushButton::clicked, this, [this] { if (onExit) onExit(); });
  connect(Label1, &QLabel::linkActivated, this, [this](const QString&) { Run([this] { m_->OpenMakerSite(); }); });
  connect(mnuOpen, &QAction::triggered, this, [this] { Run([this] { m_->SingleSourceFile(); }); });
  connect(mnuClose, &QAction::triggered, this, [this] {
    Run([this] {
      m_->StartStateThree();
      m_->StartStateToolEmpty();
    });
  });
  connect(mnuExit, &QAction::triggered, this, [this] { if (onExit) onExit(); });
  connect(mnuBatch, &QAction::triggered, this, [this] { if (onBatch) onBatch(); });
  connect(mnuAnalyze, &QAction::triggered, this, [this] { Run([this] { m_->ViewDoc(); }); });
  connect(mnuGlimmet, &QAction::triggered, this, [this] { Run([this] { m_->OpenInspector(); }); });
  connect(mnuOHelp, &QAction::triggered, this, [this] { Run([this] { m_->OnlineHelp(); }); });
  connect(mnuQuickStartGuide, &QAction::triggered, this, [this] { Run([this] { m_->OpenGuide("QuickStart.pdf"); }); });
  connect(mnuDocumentCorruptionGuide, &QAction::triggered, this,
          [this] { Run([this] { m_->OpenGuide("DocCorrupt.pdf"); }); });
  connect(mnuAbout, &QAction::triggered, this, [this] { if (onAbout) onAbout(); });
}

// The close is accepted and onExit runs, which in the app quits.
void Form2::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onExit) onExit();
}

// The cached first row is reset along with the tree, so FirstRowText reports nothing until the
// next AddRow.
void Form2::ClearList() {
  ListView1->clear();
  hasFirst_ = false;
  first_.clear();
}

// The key goes in UserRole, and the text is what shows and sorts. first_ keeps the greatest text
// by NameLess seen since the last ClearList, which is the top row in descending order; a text
// equal to first_ leaves it as it is.
void Form2::AddRow(const std::string& key, const std::string& text) {
  auto* item = new DocumentItem;
  item->setText(0, Q(text));
  item->setData(0, Qt::UserRole, Q(key));
  ListView1->addTopLevelItem(item);
  // The first row in descending order: the greatest text so far.
  if (!hasFirst_ || NameLess(first_, text)) {
    first_ = text;
    hasFirst_ = true;
  }
}

std::optional<std::string> Form2::FirstRowText() {
  if (!hasFirst_) return std::nullopt;
  return first_;
}

void Form2::SetNextDocumentVisible(bool visible) { Next->setVisible(visible); }
void Form2::SetRefreshEnabled(bool enabled) { bttnXInsert->setEnabled(enabled); }

void Form2::SetIndicatorColour(std::uint32_t bgr) {
  // colour_ keeps the last BGR value given.
  colour_ = bgr;
  QPalette p = picRefresh->palette();
  p.setColor(QPalette::Window, FromBgr(bgr));
  picRefresh->setPalette(p);
}

void Form2::SetIndicatorTexts(const std::string& header, const std::string& body) {
  lblRefreshHeader->setText(Q(header));
  lblRefreshBody->setText(Q(body));
}

bool Form2::QuillwrightOptionSelected() { return chkQW->isChecked(); }
bool Form2::InspectorOptionSelected() { return chkGlimmet->isChecked(); }

// Qt stacks override cursors, so each true needs a matching false; Busy pairs the two.
void Form2::SetBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void Form2::BringForward() {
  show();
  raise();
  activateWindow();
}

Form1::Form1(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Batch Documents"));
  setWindowIcon(MendoraIcon());
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(QStringLiteral("Select folders:"), this);
  auto* fl = new QVBoxLayout(frame);
  auto* src = new QHBoxLayout;
  txtSrcFolder = new QLineEdit(frame);
  btnSource = new QPushButton(QStringLiteral("Select..."), frame);
  src->addWidget(new QLabel(QStringLiteral("Source:"), frame));
  src->addWidget(txtSrcFolder, 1);
  src->addWidget(btnSource);
  fl->addLayout(src);
  auto* targetRow = new QWidget(frame);
  auto* tgt = new QHBoxLayout(targetRow);
  txtTgtFolder = new QLineEdit(targetRow);
  btnTarget = new QPushButton(QStringLiteral("Select..."), targetRow);
  tgt->addWidget(new QLabel(QStringLiteral("Target:"), targetRow));
  tgt->addWidget(txtTgtFolder, 1);
  tgt->addWidget(btnTarget);
  fl->addWidget(targetRow);
  // The target row is hidden, but its button is still wired in Attach.
  targetRow->hide();
  layout->addWidget(frame);
  layout->addWidget(new QLabel(QStringLiteral("Found Documents"), this));
  List1 = new QListWidget(this);
  layout->addWidget(List1, 1);
  auto* buttons = new QHBoxLayout;
  Command1 = new QPushButton(QStringLiteral("Start"), this);
  Command2 = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  layout->addLayout(buttons);
  // Wide enough for a folder's path to be read as it is typed.
  desktop::FitToText(this, std::max(sizeHint().width(), 460));
}

void Form1::Attach(Mediator* mediator, Messages* messages) {
  m_ = mediator;
  messages_ = messages;
  connect(btnSource, &QPushButton::clicked, this, [this] { Guard(*messages_, [this] { m_->SourceFolder(); }); });
  connect(btnTarget, &QPushButton::clicked, this, [this] { Guard(*messages_, [this] { m_->TargetFolder(); }); });
  connect(Command1, &QPushButton::clicked, this, [this] {
    bool started = false;
    // started stays false when Guard catches, so a failure also leaves the dialog open.
    Guard(*messages_, [this, &started] { started = m_->StartBatchFrom(txtSrcFolder->text().toStdString()); });
    // A folder that is not there keeps the dialog, and what was typed, up.
    if (started) hide();
  });
  // Cancel only hides, so the typed text and the found list stay for the next showing.
  connect(Command2, &QPushButton::clicked, this, [this] { hide(); });
}

void Form1::ClearFound() { List1->clear(); }
void Form1::AddFound(const std::string& name) { List1->addItem(Q(name)); }
void Form1::SetSourceText(const std::string& folder) { txtSrcFolder->setText(Q(folder)); }
void Form1::SetTargetText(const std::string& folder) { txtTgtFolder->setText(Q(folder)); }

Form3::Form3(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Quick Start"));
  setWindowIcon(MendoraIcon());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Select one..."), this));
  btnSingle = new QPushButton(QStringLiteral("Open Document"), this);
  btnBatch = new QPushButton(QStringLiteral("BatchDocuments"), this);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  layout->addWidget(btnSingle);
  layout->addWidget(btnBatch);
  layout->addWidget(btnCancel);
  layout->addWidget(new QLabel(QStringLiteral("Quick Start Guide:"), this));
  auto* text = new QLabel(QStringLiteral("Would you like to View Quick Start Guide? (Adobe PDF Reader required)"), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  Command1 = new QPushButton(QStringLiteral("View Guide"), this);
  layout->addWidget(Command1);
  connect(btnSingle, &QPushButton::clicked, this, [this] {
    // The chooser hides before the callback, so it is not left over the window that opens.
    hide();
    if (onSingle) onSingle();
  });
  connect(btnBatch, &QPushButton::clicked, this, [this] {
    hide();
    if (onBatch) onBatch();
  });
  connect(btnCancel, &QPushButton::clicked, this, [this] { hide(); });
  // Viewing the guide leaves the chooser open.
  connect(Command1, &QPushButton::clicked, this, [this] { if (onGuide) onGuide(); });
  desktop::FitToText(this, sizeHint().width());
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProjectTitle));
  setWindowIcon(MendoraIcon());
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  picIcon = new QLabel(this);
  picIcon->setPixmap(MendoraIcon().pixmap(32, 32));
  top->addWidget(picIcon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  lblTitle = new QLabel(QString::fromLatin1(kProjectTitle), this);
  QFont f = lblTitle->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 4);
  lblTitle->setFont(f);
  lblVersion = new QLabel(QStringLiteral("Version ") + QString::fromLatin1(kVersionText), this);
  texts->addWidget(lblTitle);
  texts->addWidget(lblVersion);
  texts->addWidget(new QLabel(QStringLiteral("Proof of concept"), this));
  auto* warning = new QLabel(QStringLiteral("Warning: this program changes documents only through Quillwright, "
                                            "and only when you save them. Keep a copy of every damaged document."),
                             this);
  warning->setWordWrap(true);
  texts->addWidget(warning);
  texts->addWidget(new QLabel(QStringLiteral("Made by the Quillwright team."), this));
  top->addLayout(texts, 1);
  layout->addLayout(top);
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  layout->addWidget(cmdOK, 0, Qt::AlignRight);
  // close() only hides the box, since nothing sets it to be deleted on close; ShowAbout then sees
  // it hidden and builds a new one.
  connect(cmdOK, &QPushButton::clicked, this, [this] { close(); });
  desktop::FitToText(this, sizeHint().width());
}

std::optional<std::string> QtDialogs::OpenDocument() {
  QFileDialog dialog(owner_);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("Quillwright *(.qwd) (*.qwd)"));
  // Cancel, or an accepted dialog with no file, gives no value; otherwise the first selected path
  // is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

std::string QtDialogs::BrowseForFolder(const std::string& prompt) {
  // Qt returns an empty string on Cancel, which callers treat as no choice.
  return QFileDialog::getExistingDirectory(owner_, Q(prompt)).toStdString();
}

void QtMessages::Show(const std::string& text, const std::string& caption, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, Q(caption), Q(text),
                  QMessageBox::Ok, owner_);
  desktop::FitTitle(&box);
  // The arrow over a box that waits for the user, also while Mendora waits
  // on Quillwright.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // The arrow is pushed only when an override cursor is active, and only that one is popped after
  // the box closes, so the busy cursor comes back unchanged.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy) QApplication::restoreOverrideCursor();
}

// One call handles the events already pending and returns; Pass repeats it.
void QtPump::ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace frontend
