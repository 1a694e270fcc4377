#pragma once
// The sheet's pages as widgets. A page's "window" is made the first time it
// becomes active, as the page protocol expects; until then it ignores
// updates.

#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sheet/Sheet.h"
#include "sheet/TaggedList.h"

class QLabel;
class QListView;
class QAbstractItemView;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace inspector {

class QtTreeTarget;
class SheetDialogs;

// The list font of the settings, or none for the system's font.
std::optional<QFont> ListFontOf(const SheetSettings& settings);
// A page list over `model`, drawn line by line by `styler`.
QListView* MakeList(QWidget* parent, QAbstractItemModel* model, LineStyler styler);
// The same for a detail: it asks for the width of a whole hex dump row in
// its font, so that a layout gives the character column room.
QListView* MakeDetailList(QWidget* parent, QAbstractItemModel* model, LineStyler styler);
// The list's selected row, else -1. A mouse press makes a row current
// before it selects it: the selection is what the user chose.
int SelectedListRow(const QAbstractItemView* list);
// Makes `row` current and selected, scrolled to the centre or the top; a
// row out of range leaves nothing current or selected. True when the
// selected row changed (its handler of OnSelectedRowChanged has run).
bool SelectListRow(QAbstractItemView* list, int row, bool centre);
// Calls `changed` whenever the list's selected row changes, whatever
// changed it: a mouse press or drag, a key, a program. The one way every
// page follows its list.
void OnSelectedRowChanged(QAbstractItemView* list, QObject* context, std::function<void()> changed);

// A double-click on a row of `view`, and Return or Enter on its current
// row, run `act` with that row: one route for the mouse and the keyboard.
void OnRowActivated(QAbstractItemView* view, std::function<void(int row)> act);

// Every character a list can show: the document's code page from the blank up.
QString ListedCharacters();

// What lists and dumps are drawn in: the list font, else a fixed font in
// which every listed character is as wide as every other, so that hex
// columns line up.
QFont ListOrFixedFont(const SheetSettings& settings);

class PageWidget : public QWidget, public SheetPage {
    Q_OBJECT
public:
    PageWidget(CTabSheet& sheet, int index, QWidget* parent = nullptr);

    void OnSetActive() override;
    bool HasWindow() const override { return created_; }
    int Index() const { return index_; }
    QString Title() const;

protected:
    virtual void OnInitDialog() {}
    virtual void Activated() {}

    CTabSheet& sheet_;
    int index_;
    bool created_ = false;
};

// A page whose content comes later: present with its title, taking part in
// the protocol.
class PlaceholderPage : public PageWidget {
    Q_OBJECT
public:
    PlaceholderPage(CTabSheet& sheet, int index, QWidget* parent = nullptr);
    void UpdatePage(uint32_t flags) override { updates.push_back(flags); }
    void SelectItem(uint32_t row) override { selected.push_back(row); }

    std::vector<uint32_t> updates;
    std::vector<uint32_t> selected;
};

class CInfoPage : public PageWidget {
    Q_OBJECT
public:
    CInfoPage(CTabSheet& sheet, SheetDialogs& dialogs, QWidget* parent = nullptr);

    void UpdatePage(uint32_t flags) override;
    void MarkNeedsRefill() override { notFilled_ = true; }
    // A batch run's per-file step: nothing to do.
    int BatchStep() { return 1; }
    // How a finding line is drawn.
    LineStyle StyleOf(uint32_t tag) const;

    TaggedListModel model;
    QListView* list = nullptr;        // "Corruption Summary"
    QLabel* totalSize = nullptr;      // "Total File Size:"
    QLabel* date = nullptr;           // "Last Modified Date:"
    QLabel* format = nullptr;         // "File Format:"
    QLabel* undoOnly = nullptr;       // "Remove UNDO information ONLY:"
    QLabel* stylesOnly = nullptr;     // "Remove UNUSED styles ONLY:"
    QLabel* both = nullptr;           // "Remove BOTH Undo and Unused Styles:"
    QLabel* deletable = nullptr;      // "Deletable Prefix data:"
    QPushButton* saveButton = nullptr;
    QPushButton* printButton = nullptr;

protected:
    void OnInitDialog() override;
    void Activated() override;

private:
    void Fill();
    void ClearFields();
    void DoubleClicked(int row);

    SheetDialogs& dialogs_;
    bool notFilled_ = true;
    bool cancelled_ = false;  // the check of the findings shown was cancelled
    uint64_t filledGeneration_ = 0;
};

class CFormatPage : public PageWidget {
    Q_OBJECT
public:
    // Tree images.
    enum : int { kStorageClosed = 0, kStorageOpen = 1, kStream = 2 };

    CFormatPage(CTabSheet& sheet, QWidget* parent = nullptr);
    ~CFormatPage() override;

    void UpdatePage(uint32_t flags) override;
    void MarkNeedsRefill() override { needsRefill_ = true; }

    TaggedListModel model;            // "General Info:"
    QListView* list = nullptr;
    QTreeWidget* tree = nullptr;      // "Docfile Directory Information:"
    QLabel* classId = nullptr;        // "Class ID:"
    QLabel* prefixSize = nullptr;     // "Prefix Size:"
    QLabel* codeAreaSize = nullptr;   // "Code Area Size:"
    QtTreeTarget* treeTarget() const { return treeTarget_.get(); }

protected:
    void OnInitDialog() override;
    void Activated() override;

private:
    void Fill();
    void ListHeader(engine::DocFile* doc);
    void Expanded(QTreeWidgetItem* item, bool expanded);

    std::unique_ptr<QtTreeTarget> treeTarget_;
    bool needsRefill_ = true;
};

}  // namespace inspector
