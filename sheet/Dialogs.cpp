/*
 * Builds the Qt dialogs behind CommandDialogs: the batch tip, batch, print setup, search, output
 * (Scramble and Extract), help tips and about boxes. QtCommandDialogs runs each one modally and
 * copies the dialog's choice back to the caller only when it was accepted. Every accept() first
 * reads the controls into the dialog's choice struct, then either refuses with a message box (the
 * dialog stays open) or passes on to QDialog::accept. The print setup dialog is built entirely
 * from a PrintLayout table: each box is tied to a PrintChoice field by a pointer to member, and
 * the layout's clears pairs make checking one box uncheck another. The output dialog leaves the
 * validity of a file name to the OutputCheck it is handed, and asks it both after Browse and at
 * OK.
 */
#include "sheet/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/EngineContext.h"
#include "platform/desktop/TextFit.h"
#include "sheet/ListOutput.h"
#include "sheet/Pages.h"
#include "sheet/SheetProfile.h"
#include "sheet/Text.h"

namespace inspector {

namespace {

QString L(const char* text) { return QString::fromLatin1(text); }

// Word wrap lets the long multi-sentence paragraphs below break across lines instead of forcing
// one very wide label.
QLabel* Text(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T>
T* Named(T* w, const char* name) {
    w->setObjectName(L(name));
    return w;
}

QPushButton* Button(QWidget* parent, const char* text, const char* name) {
    return Named(new QPushButton(L(text), parent), name);
}

// OK (with its own label) and Cancel, right-aligned.
QHBoxLayout* OkCancel(QDialog* d, const char* okText, QPushButton** ok, QPushButton** cancel) {
    // The stretch pushes the buttons to the right; OK is the default button, so Enter accepts the
    // dialog.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    *ok = Button(d, okText, "IDOK");
    (*ok)->setDefault(true);
    row->addWidget(*ok);
    // A null `cancel` gives an OK-only row, as the tip, help and about boxes use; those dialogs
    // then close only by OK (accept) or Escape (reject).
    if (cancel) {
        *cancel = Button(d, "Cancel", "IDCANCEL");
        row->addWidget(*cancel);
        QObject::connect(*cancel, &QPushButton::clicked, d, &QDialog::reject);
    }
    QObject::connect(*ok, &QPushButton::clicked, d, &QDialog::accept);
    return row;
}

}  // namespace

CBatchTipDialog::CBatchTipDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(L("dlg151"));
    setWindowTitle(L("For your information"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(Text(this, L("Did you know that you can select multiple Quillwright documents and have GLIMMET run "
                              "CORRUPTION TESTING and/or REPAIRING on the entire group of files?  And it will "
                              "optionally save the details to a log file.")));
    v->addWidget(Text(this, L("To do this, select your first document, then use SHIFT click to select a range of "
                              "files, of use CTRL click to add (or remove) individual files to the list.")));
    dontShow = Named(new QCheckBox(L("Don't show me this message again!"), this), "chk1084");
    v->addWidget(dontShow);
    v->addLayout(OkCancel(this, "OK", &ok, nullptr));
    // The flag follows every click, so it holds the box's last state however the dialog closes;
    // BatchTip reads it without looking at exec()'s result.
    connect(dontShow, &QCheckBox::clicked, this, [this] { dontShowAgain = dontShow->isChecked(); });
    desktop::FitToText(this, 420);
}

CBatchDialog::CBatchDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(L("dlg152"));
    setWindowTitle(L("Batch process Quillwright documents"));
    auto* v = new QVBoxLayout(this);
    auto* info = new QGroupBox(L("Information"), this);
    auto* iv = new QVBoxLayout(info);
    listCorruption = Named(new QCheckBox(L("List all corruption errors in the documents"), info), "chk1085");
    iv->addWidget(listCorruption);
    v->addWidget(info);

    auto* repair = new QGroupBox(L("Repair"), this);
    auto* rv = new QVBoxLayout(repair);
    repairCorruption = Named(new QCheckBox(L("Repair Corruption"), repair), "chk1086");
    removeUndo = Named(new QCheckBox(L("Remove UNDO Information"), repair), "chk1087");
    removeStyles =
        Named(new QCheckBox(L("Remove Unused Styles  (WARNING, don't do this on templates)"), repair), "chk1088");
    for (QCheckBox* b : {repairCorruption, removeUndo, removeStyles}) rv->addWidget(b);
    v->addWidget(repair);

    auto* where = new QGroupBox(L("Repaired File Location"), this);
    auto* wv = new QVBoxLayout(where);
    replace = Named(new QRadioButton(L("Replace existing files!"), where), "rad1114");
    copy = Named(new QRadioButton(L("Copy and process files to subdirectory \"QW_FIXED\""), where), "rad1115");
    warning = Named(Text(where, L("WARNING!   You will NOT be prompted when overwriting your original files.  "
                                  "Please backup your files BEFORE proceeding!")),
                    "txt1116");
    wv->addWidget(replace);
    wv->addWidget(copy);
    wv->addWidget(warning);
    v->addWidget(where);
    v->addLayout(OkCancel(this, "OK", &ok, &cancel));

    // Copy to the subfolder is the preselected location, and the list box starts from
    // BatchChoice's default (checked). The location controls start disabled because every repair
    // box starts unchecked.
    copy->setChecked(true);
    listCorruption->setChecked(choice.listCorruption);
    for (QWidget* w : std::initializer_list<QWidget*>{copy, replace, warning}) w->setEnabled(false);
    // Each click on a repair box re-reads all the boxes, so the location group is enabled exactly
    // while at least one repair is checked.
    for (QCheckBox* b : {repairCorruption, removeUndo, removeStyles})
        connect(b, &QCheckBox::clicked, this, &CBatchDialog::RepairClicked);
    desktop::FitToText(this, 460);
}

// The replace radio is not read here; accept() reads it once, and only in combination with a
// repair choice.
void CBatchDialog::ReadControls() {
    choice.listCorruption = listCorruption->isChecked();
    choice.repairCorruption = repairCorruption->isChecked();
    choice.removeUndo = removeUndo->isChecked();
    choice.removeStyles = removeStyles->isChecked();
}

void CBatchDialog::RepairClicked() {
    ReadControls();
    const bool any = choice.AnyRepair();
    for (QWidget* w : std::initializer_list<QWidget*>{copy, replace, warning}) w->setEnabled(any);
}

void CBatchDialog::accept() {
    ReadControls();
    // Refuses an empty choice and leaves the dialog open, for example when the list box is
    // unchecked and no repair box is checked.
    if (!choice.listCorruption && !choice.AnyRepair()) {
        engine::ShowMessage("Nothing to do.  Must select either List Corruption and/or Repair Corruption");
        return;
    }
    // Replace counts only when some repair runs. With listing only, the choice always keeps the
    // copy target, even if the Replace radio was checked before the repairs were unchecked.
    choice.replace = choice.AnyRepair() && replace->isChecked();
    QDialog::accept();
}

namespace {

// Each box's id becomes both its object name ("chk" + id) and its key in the dialog's box map, and
// its member pointer names the PrintChoice field that it sets and is set from.
constexpr PrintBox kRepairBoxes[] = {{1036, "Log File", &PrintChoice::log}};
constexpr PrintBox kInfoBoxes[] = {{1033, engine::SharedText(engine::Msg::CorruptionSummary), &PrintChoice::corruption}};
constexpr PrintBox kFormatBoxes[] = {
    {1006, "General Information / Docfile Directory Information", &PrintChoice::format}};
constexpr PrintBox kPrefixBoxes[] = {
    {1032, engine::SharedText(engine::Msg::PrefixSummary), &PrintChoice::prefixSummary},
    {1031, "Selected Prefix In Detail", &PrintChoice::prefixSelected},
    {1038, "All (Filtered) packets in Detail", &PrintChoice::prefixAll},
    {1009, engine::SharedText(engine::Msg::PrintInHex), &PrintChoice::prefixHex}};
constexpr PrintBox kCodesBoxes[] = {
    {1030, engine::SharedText(engine::Msg::PrintSummary), &PrintChoice::codesSummary},
    {1029, engine::SharedText(engine::Msg::PrintSelected), &PrintChoice::codesSelected},
    {1037, engine::SharedText(engine::Msg::PrintAllDetail), &PrintChoice::codesAll},
    {1092, engine::SharedText(engine::Msg::PrintInHex), &PrintChoice::codesHex}};
constexpr PrintBox kSubBoxes[] = {
    {1035, engine::SharedText(engine::Msg::PrintSummary), &PrintChoice::subSummary},
    {1034, engine::SharedText(engine::Msg::PrintSelected), &PrintChoice::subSelected},
    {1041, engine::SharedText(engine::Msg::PrintAllDetail), &PrintChoice::subAll},
    {1040, engine::SharedText(engine::Msg::PrintInHex), &PrintChoice::subHex}};
// Groups are laid out in this order, two per grid row.
constexpr PrintGroup kPrintGroups[] = {
    {engine::SharedText(engine::Msg::RepairDocument), kRepairBoxes}, {"Information", kInfoBoxes}, {"Format", kFormatBoxes},
    {"Prefix", kPrefixBoxes},          {"Codes", kCodesBoxes},      {engine::SharedText(engine::Msg::SubDocument), kSubBoxes},
};
// Selected and all clear each other in the code groups; all packets
// clears the selected packet, not the reverse.
constexpr std::pair<int, int> kPrintClears[] = {{1029, 1037}, {1037, 1029}, {1034, 1041}, {1041, 1034}, {1038, 1031}};
// The page roles in print order, one for each group above.
constexpr int kPrintOrder[] = {kRepairPage, kInfoPage, kFormatPage, kPrefixPage, kCodesPage, kSubDocPage};

}  // namespace

const PrintLayout& SalvinoPrintLayout() {
    // This shared layout uses the hex boxes for the detail's form and refuses a print choice with
    // no part selected.
    static const PrintLayout layout{kPrintGroups, kPrintClears, kPrintOrder, true, true};
    return layout;
}

const PrintLayout& PrintLayoutOf(const SheetProfile& profile) {
    // A profile with its own print table uses that table; otherwise it gets the shared layout.
    return profile.print ? *profile.print : SalvinoPrintLayout();
}

CPrintSetupDialog::CPrintSetupDialog(const PrintChoice& initial, QWidget* parent, const PrintLayout& layout)
    : QDialog(parent), choice(initial), layout_(layout) {
    setObjectName(L("dlg137"));
    setWindowTitle(L("Print Setup"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(L("Select Items To Print"), this));
    top->addStretch(1);
    auto* sizeLabel = new QLabel(L("Font point size:"), this);
    pointSize = Named(new QComboBox(this), "cmb1047");
    pointSize->setEditable(true);
    pointSize->setInsertPolicy(QComboBox::NoInsert);
    // The items run from 6 to 12, so an item's index plus 6 is its size, which matches
    // PrintPointSize. Index 3 is "9", the default.
    for (const char* item : {"6", "7", "8", "9", "10", "11", "12"}) pointSize->addItem(L(item));
    pointSize->setCurrentIndex(3);
    // The filter watches the editable field so that a typed size is checked when focus leaves it
    // (see PointSizeLeft).
    pointSize->lineEdit()->installEventFilter(this);
    sizeLabel->setBuddy(pointSize);
    top->addWidget(sizeLabel);
    top->addWidget(pointSize);
    v->addLayout(top);

    auto* grid = new QGridLayout;
    int at = 0;
    for (const PrintGroup& g : layout_.groups) {
        auto* group = new QGroupBox(L(g.title), this);
        auto* gv = new QVBoxLayout(group);
        for (const PrintBox& r : g.boxes) {
            auto* b = new QCheckBox(L(r.text), group);
            b->setObjectName(QStringLiteral("chk%1").arg(r.id));
            // A box without a member is shown unchecked; ReadControls never reads it back, so it
            // cannot change the choice.
            b->setChecked(r.member && choice.*r.member);
            b->setEnabled(r.enabled);
            gv->addWidget(b);
            boxes[r.id] = b;
        }
        gv->addStretch(1);
        // Row is at/2 and column is at%2. With the six shared groups, the fourth group (Prefix)
        // lands at row 1, column 1, giving three rows in all.
        grid->addWidget(group, at / 2, at % 2);
        ++at;
    }
    v->addLayout(grid);
    v->addLayout(OkCancel(this, "Print", &ok, &cancel));

    // Every id in `clears` must name a box of this layout, because at() throws for a missing key.
    // The handler uses clicked, which fires only on user clicks, so the setChecked below cannot
    // set off a chain of clears.
    for (const auto& [from, to] : layout_.clears) {
        QCheckBox* other = boxes.at(to);
        connect(boxes.at(from), &QCheckBox::clicked, this, [other](bool on) {
            // Only a check clears the partner box; unchecking a box leaves the other one as it is.
            if (on) other->setChecked(false);
        });
    }
}

bool CPrintSetupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pointSize->lineEdit() && event->type() == QEvent::FocusOut) PointSizeLeft();
    // The base filter's result is returned, so the focus-out event still reaches the line edit
    // after the check.
    return QDialog::eventFilter(watched, event);
}

void CPrintSetupDialog::PointSizeLeft() {
    // A listed item is accepted as it stands. Any other text is trimmed and parsed: " 14 " stays,
    // while "30" or "abc" falls back to index 3 ("9").
    if (pointSize->findText(pointSize->currentText()) >= 0) return;
    bool ok = false;
    const int v = pointSize->currentText().trimmed().toInt(&ok);
    if (!ok || v < 2 || v > 24) pointSize->setCurrentIndex(3);
}

void CPrintSetupDialog::ReadControls() {
    for (const PrintGroup& g : layout_.groups)
        for (const PrintBox& r : g.boxes)
            if (r.member) choice.*r.member = boxes.at(r.id)->isChecked();
    // findText gives -1 for typed text that is not an item, so PrintPointSize then parses the
    // typed number. For example, item "8" has index 2 and gives 2 + 6 = 8.
    const int item = pointSize->findText(pointSize->currentText());
    choice.pointSize = PrintPointSize(item, pointSize->currentText().trimmed().toStdString());
}

void CPrintSetupDialog::accept() {
    ReadControls();
    // Only a layout that sets needsPart refuses an empty selection; with such a layout the dialog
    // stays open until a part is chosen or Cancel is pressed.
    if (layout_.needsPart && !choice.AnyPart()) {
        engine::ShowMessage("Nothing selected to print.  Please select something.");
        return;
    }
    QDialog::accept();
}

CSearchDialog::CSearchDialog(const SearchChoice& initial, const char* caption, QWidget* parent)
    : QDialog(parent), choice(initial) {
    setObjectName(L("dlg147"));
    setWindowTitle(L(caption));
    auto* v = new QVBoxLayout(this);
    auto* from = new QGroupBox(L("Start search from:"), this);
    auto* fv = new QVBoxLayout(from);
    current = Named(new QRadioButton(L("Current Position"), from), "rad1053");
    top = Named(new QRadioButton(L("Top of File"), from), "rad1054");
    fv->addWidget(current);
    fv->addWidget(top);
    v->addWidget(from);
    caseBox = Named(new QCheckBox(L("Case Sensitive"), this), "chk1055");
    caseBox->setChecked(choice.caseSensitive);
    v->addWidget(caseBox);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(L("Find what:"), this);
    text = Named(new QLineEdit(this), "edt1056");
    label->setBuddy(text);
    row->addWidget(label);
    row->addWidget(text, 1);
    v->addLayout(row);
    v->addLayout(OkCancel(this, "OK", &ok, &cancel));

    // The dialog always opens at Current Position and forces fromCurrent back to true, whatever
    // the initial choice held. The case flag and the text do carry over from the last search.
    current->setChecked(true);
    choice.fromCurrent = true;
    text->setText(QString::fromStdString(choice.text));
    text->setFocus();
    connect(current, &QRadioButton::clicked, this, [this] { choice.fromCurrent = current->isChecked(); });
    // Both radio handlers write fromCurrent, so the value follows whichever radio was clicked
    // last.
    connect(top, &QRadioButton::clicked, this, [this] { choice.fromCurrent = !top->isChecked(); });
    desktop::FitToText(this, 380);
}

void CSearchDialog::accept() {
    // toStdString yields UTF-8, which matches SearchChoice's documented form.
    choice.caseSensitive = caseBox->isChecked();
    // Kept as typed: the command makes the engine's single bytes of it.
    choice.text = text->text().toStdString();
    QDialog::accept();
}

COutputDialog::COutputDialog(Kind kind, const std::string& initial, OutputCheck check, QWidget* parent)
    : QDialog(parent), outputName(initial), check_(std::move(check)) {
    const bool scramble = kind == Kind::Scramble;
    auto* v = new QVBoxLayout(this);
    if (scramble) {
        setObjectName(L("dlg146"));
        setWindowTitle(L("Scramble"));
        v->addWidget(Text(this, L("WARNING!  This cannot be undone!  The Output file name must be different from the "
                                  "source file name.")));
        v->addWidget(Text(this, L("Convert all simple characters to 'X's.   This is provided to convert all sensitive "
                                  "information in documents to useless information.  So the document can be sent  to "
                                  "Tarnwell for debugging purposes.  This will leave all other formatting infomation "
                                  "unchanged.")));
        v->addWidget(Text(this, L("Note: this function does NOT alter graphics or OLE server information.")));
    } else {
        setObjectName(L("dlg153"));
        setWindowTitle(L(engine::Text(engine::Msg::ExtractTextTitle)));
        v->addWidget(Text(this, L("Extract Text - will scan thru corrupt documents and try to find all the ASCII "
                                  "text, including text in headers, footers, etc.  And copy just the ASCII text to "
                                  "an ASCII file.  This will allow you to attempt to recover otherwise "
                                  "non-repairable documents.")));
    }
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(L(scramble ? "Output File Name:" : "Output file:"), this);
    // The field shows the starting name through PathText, and accept() converts the edited text
    // back with PathBytes. Only the name flows through these two functions; the dialog itself does
    // nothing else with it.
    name = Named(new QLineEdit(PathText(initial), this), scramble ? "edt1106" : "edt1091");
    label->setBuddy(name);
    browseButton = Button(this, scramble ? "Browse..." : "Browse ...", "btn1066");
    row->addWidget(label);
    row->addWidget(name, 1);
    row->addWidget(browseButton);
    v->addLayout(row);
    v->addLayout(OkCancel(this, scramble ? "Remove sensitive data!" : engine::Text(engine::Msg::ExtractTextTitle), &ok, &cancel));
    connect(browseButton, &QPushButton::clicked, this, &COutputDialog::Browse);
    desktop::FitToText(this, 480);
}

void COutputDialog::Browse() {
    // A dialog created without a browse function ignores the button.
    if (!browse) return;
    const std::optional<std::string> chosen = browse();
    // A browsed name is checked with `browsed` set to true. A cancel or a refusal leaves both
    // outputName and the field unchanged.
    if (!chosen || !check_(*chosen, true)) return;
    outputName = *chosen;
    name->setText(PathText(outputName));
}

void COutputDialog::accept() {
    // The typed name is checked with `browsed` set to false. On a refusal outputName already holds
    // the typed text, but the caller reads it only after the dialog was accepted.
    outputName = PathBytes(name->text());
    if (!check_(outputName, false)) return;
    QDialog::accept();
}

CHelpTipsDialog::CHelpTipsDialog(const SheetProfile& profile, QWidget* parent) : QDialog(parent) {
    setObjectName(L("dlg139"));
    setWindowTitle(L("Help"));
    auto* v = new QVBoxLayout(this);
    // The first tip comes from the profile; the numbered tips that follow are shared by every
    // profile.
    for (const char* tip :
         {profile.helpFirstTip,
          "1) Double-click any underlined object title  to display the definition  of that object.",
          "2) A Filter list is provided to let  you view a subset of the document contents.  Just go to the Filter "
          "tab and select the elements you want to display, then check the Filter box on the  Codes Tab.",
          "Note: When you uncheck the Filter check box, your last selected item remains selected to  let you see "
          "the unfiltered codes that were around your selected code.",
          "3) On the Codes page, if you check \"Hex\", you can now double-click on the hex display and EDIT the "
          "contents, but you cannot change the record length.",
          "4) You can double-click the underlined  Prefix subdocuments and QWG images to display that subdocument  "
          "or image in a new \"Codes\"  window."})
        v->addWidget(Text(this, L(tip)));
    v->addLayout(OkCancel(this, "OK", &ok, nullptr));
    desktop::FitToText(this, 480);
}

CAboutDialog::CAboutDialog(const SheetProfile& profile, QWidget* parent) : QDialog(parent) {
    setObjectName(L("dlg100"));
    setWindowTitle(L(profile.aboutCaption));
    auto* h = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // The profile's icon is drawn at 32 by 32 pixels, to the left of the product and version
    // lines.
    icon->setPixmap(QIcon(QString::fromLatin1(profile.icon)).pixmap(32, 32));
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(L(profile.aboutProduct), this));
    texts->addWidget(new QLabel(L(profile.aboutVersion), this));
    h->addLayout(texts, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(h);
    v->addLayout(OkCancel(this, "OK", &ok, nullptr));
    desktop::FitToText(this, 0);
}

LogFont LogFontOf(const QFont& font) {
    LogFont f;
    // The height comes from the font as actually resolved (QFontInfo), negated; a font that
    // resolves to 13 pixels gives -13.
    f.height = -QFontInfo(font).pixelSize();
    f.weight = font.weight();
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    // The family name is converted to Latin-1 and cut to at most 31 bytes.
    f.faceName = font.family().toLatin1().left(31).toStdString();
    return f;
}

std::vector<std::string> QtCommandDialogs::OpenFileNames(uint32_t* filterIndex) {
    // The profile's batch flag and file filters are passed through to the open dialog; filterIndex
    // is handed on with them.
    return RunOpenDialog(owner_, filterIndex, profile_.batch, profile_.openFilters);
}

bool QtCommandDialogs::BatchTip() {
    CBatchTipDialog d(owner_);
    // The result of exec() is ignored: the tip has nothing to accept or cancel, only the flag.
    d.exec();
    return d.dontShowAgain;
}

bool QtCommandDialogs::Batch(BatchChoice& choice) {
    CBatchDialog d(owner_);
    // On Cancel the caller's choice stays untouched; it is replaced only when the dialog was
    // accepted.
    if (d.exec() != QDialog::Accepted) return false;
    choice = d.choice;
    return true;
}

bool QtCommandDialogs::PrintSetup(PrintChoice& choice) {
    // The dialog starts from the caller's choice, for example the preselection by the active page,
    // and uses the profile's print table.
    CPrintSetupDialog d(choice, owner_, PrintLayoutOf(profile_));
    if (d.exec() != QDialog::Accepted) return false;
    choice = d.choice;
    return true;
}

bool QtCommandDialogs::Print(int pointSize, const std::vector<std::function<void()>>& parts,
                             const std::function<bool()>& keepPrinting) {
    return PrintWithDialog(common_, profile_, pointSize, parts, keepPrinting) == PrintResult::Printed;
}

bool QtCommandDialogs::Search(SearchChoice& choice) {
    CSearchDialog d(choice, profile_.searchCaption, owner_);
    if (d.exec() != QDialog::Accepted) return false;
    choice = d.choice;
    return true;
}

bool QtCommandDialogs::RunOutput(COutputDialog::Kind kind, std::string& name, const OutputCheck& check) {
    COutputDialog d(kind, name, check, owner_);
    // Browse picks an existing file with an All Files filter. Cancel or an empty selection returns
    // no name, so the field keeps its text.
    d.browse = [this]() -> std::optional<std::string> {
        QFileDialog dialog(owner_);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("All Files (*.*)")});
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return PathBytes(dialog.selectedFiles().first());
    };
    // `name` is overwritten only when the dialog was accepted, and by then `check` has passed the
    // name.
    if (d.exec() != QDialog::Accepted) return false;
    name = d.outputName;
    return true;
}

bool QtCommandDialogs::Scramble(std::string& name, const OutputCheck& check) {
    return RunOutput(COutputDialog::Kind::Scramble, name, check);
}

bool QtCommandDialogs::Extract(std::string& name, const OutputCheck& check) {
    return RunOutput(COutputDialog::Kind::Extract, name, check);
}

QFont FontDialogStart(const std::optional<LogFont>& current) {
    // Settings that hold only the current list font let ListOrFixedFont choose the dialog's
    // starting font, so the dialog opens on the font that choice yields.
    SheetSettings s;
    s.listFont = current;
    return ListOrFixedFont(s);
}

std::optional<LogFont> QtCommandDialogs::ChooseFont(const std::optional<LogFont>& current) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FontDialogStart(current), owner_);
    // On Cancel no font is returned, so the caller can keep its current font.
    if (!ok) return std::nullopt;
    return LogFontOf(chosen);
}

void QtCommandDialogs::HelpTips() {
    CHelpTipsDialog d(profile_, owner_);
    d.exec();
}

void QtCommandDialogs::About() {
    CAboutDialog d(profile_, owner_);
    d.exec();
}

}  // namespace inspector
