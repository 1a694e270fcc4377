/*
 * Qt side of the hex row editor: a dialog with two fixed-font line edits, one for the row's hex
 * pairs and one for its characters, plus SAVE and Cancel. Each edit hands every key press to
 * CHexEditDialog::Key, which passes the caret and key to the HexRowEditState and carries out the
 * outcome: caret move, focus to the other field, beep or redisplay. Drag and drop, the context
 * menu, input methods, middle-click paste and Ctrl or Meta shortcuts are shut off, so text changes
 * only through the state's rules.
 */
#include "sheet/HexEdit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/Session.h"
#include "engine/EngineContext.h"
#include "sheet/Text.h"

namespace inspector {

namespace {

// Printable keys also map to Other; Key then treats them as typed text.
HexEditKey KeyOf(int key) {
    switch (key) {
    case Qt::Key_Backspace:
        return HexEditKey::Backspace;
    case Qt::Key_Delete:
        return HexEditKey::Delete;
    case Qt::Key_Left:
        return HexEditKey::Left;
    case Qt::Key_Right:
        return HexEditKey::Right;
    case Qt::Key_Up:
        return HexEditKey::Up;
    case Qt::Key_Down:
        return HexEditKey::Down;
    default:
        return HexEditKey::Other;
    }
}

void Beep() {
    // Qt's own beep sounds only when engine::Beep returns false.
    if (!engine::Beep()) QApplication::beep();
}

}  // namespace

HexFieldEdit::HexFieldEdit(CHexEditDialog& dialog, HexField field, QWidget* parent)
    : QLineEdit(parent), dialog_(dialog), field_(field) {
    setDragEnabled(false);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // 48 characters hold 16 pairs at three characters each; the other field holds one character
    // per byte.
    setMaxLength(field == HexField::Hex ? 48 : 16);
}

void HexFieldEdit::FocusAt(int caret) {
    // The caret is also kept for focusInEvent, which runs on gaining focus and would otherwise put
    // it back at 0.
    pendingCaret_ = caret;
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(caret);
}

void HexFieldEdit::keyPressEvent(QKeyEvent* event) {
    if (!dialog_.Key(field_, event)) QLineEdit::keyPressEvent(event);
}

void HexFieldEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The requested caret is used once; any other gain of focus, such as Tab, starts at 0.
    setCursorPosition(pendingCaret_ >= 0 ? pendingCaret_ : 0);
    pendingCaret_ = -1;
}

void HexFieldEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button would paste the selection.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Input-method text is swallowed, so composed characters never reach the field.
void HexFieldEdit::inputMethodEvent(QInputMethodEvent* event) { event->accept(); }

CHexEditDialog::CHexEditDialog(const std::string& rowText, QWidget* parent)
    : QDialog(parent), rowText_(rowText), state_(HexRowEditState::FromRow(rowText)) {
    setWindowTitle(QStringLiteral("Dialog"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    hexEdit = new CHexValuesEdit(*this, this);
    ansiEdit = new CAnsiValuesEdit(*this, this);
    auto* hexLabel = new QLabel(QStringLiteral("&Hex Values:"), this);
    auto* ansiLabel = new QLabel(QStringLiteral("&ANSI Values:"), this);
    hexLabel->setBuddy(hexEdit);
    ansiLabel->setBuddy(ansiEdit);
    grid->addWidget(hexLabel, 0, 0);
    grid->addWidget(hexEdit, 0, 1);
    grid->addWidget(ansiLabel, 1, 0);
    grid->addWidget(ansiEdit, 1, 1);
    outer->addLayout(grid);
    outer->addWidget(
        new QLabel(QStringLiteral("Warning:  When you press \"SAVE\" your changes will be written to disk."), this));
    auto* buttons = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("SAVE"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton->setDefault(true);
    saveButton->setAutoDefault(true);
    cancelButton->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // A fixed font keeps the pairs and characters in columns; the minimum widths fit 48 digits and
    // 16 wide characters plus a margin.
    SetFieldFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // SAVE works only when the row text could be parsed.
    saveButton->setEnabled(state_.has_value());
    ShowTexts();
    hexEdit->setCursorPosition(0);
    ansiEdit->setCursorPosition(0);
}

void CHexEditDialog::SetFieldFont(const QFont& font) {
    hexEdit->setFont(font);
    ansiEdit->setFont(font);
    const QFontMetrics fm(font);
    hexEdit->setMinimumWidth(fm.horizontalAdvance(QString(48, QLatin1Char('0'))) + 16);
    ansiEdit->setMinimumWidth(fm.horizontalAdvance(QString(16, QLatin1Char('W'))) + 16);
}

// An unparsed row is returned exactly as it was given.
std::string CHexEditDialog::RowText() const { return state_ ? state_->RowText() : rowText_; }

HexFieldEdit* CHexEditDialog::Field(HexField field) const {
    return field == HexField::Hex ? static_cast<HexFieldEdit*>(hexEdit) : ansiEdit;
}

void CHexEditDialog::ShowTexts() {
    // An unparsed row leaves both fields disabled and empty.
    if (!state_) {
        hexEdit->setEnabled(false);
        ansiEdit->setEnabled(false);
        return;
    }
    hexEdit->setText(QString::fromLatin1(state_->HexText().c_str()));
    ansiEdit->setText(DecodeCp1252Visible(state_->AnsiText()));
}

// True means the key is dealt with here and the line edit's own handling must not run. Return,
// Enter and Escape are ignored instead of consumed, so they reach the dialog, where they press
// SAVE or cancel.
bool CHexEditDialog::Key(HexField field, QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->ignore();
        return true;
    }
    event->accept();
    // Shortcuts (paste, cut, undo, select all ...) would bypass the rules.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;
    if (!state_) return true;
    HexFieldEdit* edit = Field(field);
    // With a selection the caret counts from its start, so typing overwrites there instead of
    // replacing the selected text.
    int s = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const HexEditKey k = KeyOf(key);
    const HexEditOutcome o = field == HexField::Hex ? state_->HexKey(s, k) : state_->AnsiKey(s, k);
    // The state's caret is set before the typed character is placed, and the new position is used
    // for it; in the hex field, caret 2 (a blank) with Other moves to 3, where the digit is then
    // written.
    if (o.caret >= 0) {
        edit->setCursorPosition(o.caret);
        s = o.caret;
    }
    if (o.focus != HexField::None) Field(o.focus)->FocusAt(o.focusCaret);
    if (o.accepted) return true;

    const QString text = event->text();
    // Navigation keys the state left unconsumed get the line edit's normal movement.
    if (k != HexEditKey::Other || text.isEmpty()) return false;  // navigation: the edit's own
    const QChar ch = text.at(0);
    // Control characters are dropped silently.
    if (ch.unicode() < 0x20) return true;
    HexEditOutcome typed;
    if (field == HexField::Hex) {
        // A non-ASCII character in the hex field, or one with no cp1252 byte in the character
        // field, is consumed with a beep and no change.
        typed = ch.unicode() < 0x80 ? state_->HexChar(s, static_cast<char>(ch.unicode()))
                                    : HexEditOutcome{true, true};
    } else if (const std::optional<uint8_t> byte = EncodeCp1252(ch)) {
        typed = state_->AnsiChar(s, *byte);
    } else {
        typed = HexEditOutcome{true, true};
    }
    if (typed.beep) Beep();
    // Both fields are redrawn from the state, since a change in one alters the other; the caret is
    // placed afterwards because setting the text moves it.
    if (typed.changed) ShowTexts();
    if (typed.caret >= 0) edit->setCursorPosition(typed.caret);
    return true;
}

}  // namespace inspector
