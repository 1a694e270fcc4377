#pragma once
// Real input, as a person gives it: the mouse on a list at the row's own
// rectangle on the viewport, with the event loop turned after it; Escape on
// a progress dialog that is up.

#include <QAbstractItemView>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "engine/EngineContext.h"
#include "sheet/HexEdit.h"
#include "sheet/Hosts.h"

namespace inspector::testing {

inline void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The row scrolled into view first, as a person would scroll to it.
inline QPoint RowCentre(QAbstractItemView* list, int row) {
    const QModelIndex i = list->model()->index(row, 0);
    list->scrollTo(i);
    Settle();
    return list->visualRect(i).center();
}

inline void DoubleClickRow(QAbstractItemView* list, int row) {
    const QPoint at = RowCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    Settle();
}

// For its life the engine's progress dialogs are the window's own, and
// Escape is pressed on the `nth` of them titled `title` to come up, as a
// person gives up a wait; or, given `when`, on the one titled `title` at the
// first turn of the event loop at which it is up and `when` holds.
class EscapeOnProgressDialog {
public:
    EscapeOnProgressDialog(QWidget* window, const QString& title, int nth = 1)
        : EscapeOnProgressDialog(window, title, nth, nullptr) {}
    EscapeOnProgressDialog(QWidget* window, const QString& title, std::function<bool()> when)
        : EscapeOnProgressDialog(window, title, 0, std::move(when)) {}
    ~EscapeOnProgressDialog() { engine::Ctx().hosts.progress = before_; }
    EscapeOnProgressDialog(const EscapeOnProgressDialog&) = delete;
    EscapeOnProgressDialog& operator=(const EscapeOnProgressDialog&) = delete;

    int Pressed() const { return pressed_; }

private:
    EscapeOnProgressDialog(QWidget* window, const QString& title, int nth, std::function<bool()> when)
        : host_(window), before_(engine::Ctx().hosts.progress) {
        engine::Ctx().hosts.progress = &host_;
        QObject::connect(&timer_, &QTimer::timeout, [this, title, nth, when = std::move(when)] {
            QWidget* shown = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == title && w->findChild<QProgressBar*>()) shown = w;
            const bool press = shown && (when ? pressed_ == 0 && when() : !up_ && ++seen_ == nth);
            if (press) {
                ++pressed_;
                QTest::keyClick(shown, Qt::Key_Escape);
            }
            up_ = shown != nullptr;
        });
        // Each turn of the event loop: a dialog's own pumping runs it too.
        timer_.start(0);
    }

    QtProgressHost host_;
    engine::ProgressHost* before_;
    QTimer timer_;
    bool up_ = false;
    int seen_ = 0;
    int pressed_ = 0;
};

// The hex row editor as a person uses it on `row`: `typed` from the first
// digit of the hex field on, then SAVE; the row text it gives back.
inline std::optional<std::string> TypeInRowEditor(const std::string& row, const char* typed) {
    CHexEditDialog dialog(row);
    dialog.show();
    dialog.hexEdit->setFocus();
    dialog.hexEdit->setCursorPosition(0);
    QTest::keyClicks(dialog.hexEdit, typed);
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    return dialog.RowText();
}

}  // namespace inspector::testing
