// A row edit of the sheet's document: the file side (RowEdit.cpp), then
// the engine's tables and the pages.

#include "engine/Document.h"
#include "sheet/RowEdit.h"
#include "sheet/Sheet.h"

namespace inspector {

RowEditOutcome RowEdit(CTabSheet& sheet, const engine::ListTarget& details, size_t row, RowEditor& editor,
                       std::string* editedLine, int onlyRole) {
    const RowEditOutcome o = RowEditFile(sheet.Document(), sheet.ReadOnly() != 0, details, row, editor, editedLine);
    if (o == RowEditOutcome::Written) {
        engine::ForgetDocumentTables();
        if (onlyRole >= 0)
            sheet.RefreshPage(onlyRole, kUpdateDocument);
        else
            sheet.RefreshAllPages(kUpdateDocument);
    }
    return o;
}

}  // namespace inspector
