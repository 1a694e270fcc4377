#pragma once
// Real mouse input on a list, as a person gives it: at the row's own
// rectangle on the viewport, with the event loop turned after it.

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>

#include "sheet/HexEdit.h"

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
