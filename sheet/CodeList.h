#pragma once
// The Codes page's list: millions of lines in a 64 MB document, so a line
// is held as its item data alone (4 bytes) and its text is made again when
// the line is shown. Lines that are not the listing of the one item at
// their place (merged "Corrupt: " lines, untagged lines, graphics records)
// keep their text beside. The list is filled by a walk that stops between
// windows and is resumed from the event loop, or at once when a caller
// needs every line.
//
// A line's place in the file: its item data holds the low bits of the
// offset (the profile's offset field, 27 or 28 bits); the bits above are
// kept once for each run of lines that share them, so a document of any
// size costs no more per line. A line whose item data does not hold its
// offset's low bits keeps its offset whole.

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/DocFile.h"
#include "engine/Progress.h"
#include "engine/Targets.h"
#include "engine/TextOps.h"
#include "engine/Walker.h"

namespace inspector {

class CodeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kTagRole = Qt::UserRole;  // as TaggedListModel's
    // Makes the text of a line held by its item data alone.
    using TextMaker = std::function<std::string(size_t row)>;
    // Runs the fill to its end (a caller needs every line).
    using Finisher = std::function<void()>;

    explicit CodeListModel(QObject* parent = nullptr);

    void SetTextMaker(TextMaker make) { make_ = std::move(make); }
    void SetFinisher(Finisher finish) { finish_ = std::move(finish); }

    void Clear();
    // Trades every line with `other`; each keeps its text maker and finisher.
    void Swap(CodeListModel& other);
    // `fileOffset`: where the line's item lies; kNoFileOffset for a line
    // without a place.
    void AppendTag(uint32_t tag, int64_t fileOffset) {
        // Most lines: room in the last block, and a place whose bits above
        // the field are the last run's.
        const auto at = static_cast<uint64_t>(fileOffset);
        if (count_ < room_ && fileOffset >= 0 && ((tag ^ at) & fieldMask_) == 0 && (at >> fieldBits_) == runHigh_) {
            last_[count_ & (kBlock - 1)] = tag;
            ++count_;
            return;
        }
        AppendTagSlowly(tag, fileOffset);
    }
    // Lines one after the other whose places share their bits outside the
    // offset field `fieldMask` (ListTarget::AppendPlacedTags).
    void AppendTags(std::span<const uint32_t> tags, uint32_t fieldMask, uint64_t above);
    void AppendText(std::string_view text, uint32_t tag, int64_t fileOffset = engine::kNoFileOffset);
    void RemoveLast();
    // Held lines not yet shown reach the views in one insertion.
    void Flush();

    // Every line: the fill is run to its end first.
    size_t Size() const;
    // The lines held now, the fill going on.
    size_t Held() const { return count_; }
    size_t Shown() const { return shown_; }
    uint32_t Tag(size_t i) const;
    // The line's true place in the file; kNoFileOffset when it has none.
    int64_t FileOffset(size_t i) const;
    std::string Text(size_t i) const;
    // Whether line `i` keeps its text beside.
    bool Kept(size_t i) const;
    // Bytes held for the lines and the kept texts (the benchmark's figure).
    size_t HeldBytes() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::string* KeptText(size_t i) const;
    void Complete() const;
    void Place(uint32_t tag, int64_t fileOffset);
    void AppendTagSlowly(uint32_t tag, int64_t fileOffset);
    void AddBlock();
    void LastRunChanged();

    // Item data in blocks: growing never copies what is held, so millions
    // of lines never stand twice in memory.
    static constexpr size_t kBlockBits = 16;
    static constexpr size_t kBlock = size_t{1} << kBlockBits;
    uint32_t At(size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }
    std::vector<std::unique_ptr<uint32_t[]>> blocks_;
    size_t count_ = 0;
    size_t room_ = 0;           // lines the blocks hold
    uint32_t* last_ = nullptr;  // the last block
    std::vector<std::pair<uint32_t, std::string>> kept_;  // by row, ascending
    // The offset bits above the item data's field, from `firstRow` on.
    struct Span {
        size_t firstRow;
        uint32_t high;  // kNoPlace: the lines have no place
    };
    static constexpr uint32_t kNoPlace = UINT32_MAX;
    std::vector<Span> spans_;                          // by first row, ascending
    std::vector<std::pair<size_t, int64_t>> offsets_;  // lines kept whole, by row
    uint32_t fieldMask_ = 0;                           // the profile's offset field
    int fieldBits_ = 0;
    // The last run's bits above the field; none (no run, or a run of lines
    // without a place) is above any a place can have.
    uint64_t runHigh_ = UINT64_MAX;
    size_t shown_ = 0;
    TextMaker make_;
    Finisher finish_;
    // Texts made for the lines shown lately.
    mutable std::unordered_map<size_t, QString> made_;
};

// A list view of rows of one height that keeps nothing per row: a list
// view lays every row out again on each insertion, which millions of rows
// make slow and large. The scroll bar counts rows.
class CodeListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit CodeListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    int FirstVisibleRow() const;
    int VisibleRows() const;
    // Where the view stands, to be put back after its model was reset:
    // the first row shown, the column scrolled to and the width drawn.
    struct Standing {
        int top = 0;
        int left = 0;
        int width = 0;
    };
    Standing Where() const;
    void GoBackTo(const Standing& where);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void changeEvent(QEvent* event) override;

private:
    int RowHeight() const;
    int Rows() const;

    mutable int rowHeight_ = 0;  // 0: not measured for the font yet
    mutable int contentWidth_ = 0;  // the widest row drawn so far
};

// One walk of the code stream kept between windows: it runs on a stack of
// its own and stops when it is about to read its next window, so all of the
// walker's state stays where the walker keeps it. Around each step the
// walk's side of the context (undo marking, header, file position, ...) is
// put in and the caller's put back, so other walks run freely between
// steps. Only one fill may run at a time.
class CodeListFill {
public:
    // `sink` gets the lines; `header` is the one in force for the walk.
    // `placedIn`, when given, is the model behind `sink`: the code lines
    // `sink` takes by place go there straight (AppendTag), millions of
    // calls the fewer.
    CodeListFill(const engine::CodeWalkRequest& request, engine::ListTarget* sink,
                 const engine::FileHeader& header, std::unique_ptr<engine::CProgressDialog> progress,
                 CodeListModel* placedIn = nullptr);
    // A walk not ended is ended first (its reads fail, its lines are dropped).
    ~CodeListFill();
    CodeListFill(const CodeListFill&) = delete;
    CodeListFill& operator=(const CodeListFill&) = delete;

    // Walks on until `budget` is spent, at least one window; true once the
    // walk has ended.
    bool Step(std::chrono::milliseconds budget);
    bool Done() const { return done_; }
    bool Running() const { return running_; }
    // Cancel was pressed on the progress dialog.
    bool Cancelled() const { return cancelled_; }
    int32_t Result() const { return result_; }
    // Where the next window starts.
    uint32_t Position() const { return position_; }

private:
    class Reads;
    class Sink;
    static void Entry(unsigned hi, unsigned lo);
    void Run();
    void Resume();
    void Yield();  // from the walk's own stack
    void Abort();
    void StepProgress();

    engine::CodeWalkRequest request_;
    engine::ListTarget* sink_;
    CodeListModel* placedIn_;
    std::unique_ptr<Reads> reads_;
    std::unique_ptr<Sink> forward_;
    std::unique_ptr<engine::CProgressDialog> progress_;
    engine::WalkSideState own_;
    struct Stack;
    std::unique_ptr<Stack> stack_;
    std::chrono::steady_clock::time_point deadline_;
    uint32_t position_ = 0;
    uint32_t startPos_ = 0;
    uint32_t endPos_ = 0;
    bool started_ = false;
    bool running_ = false;
    bool done_ = false;
    bool aborting_ = false;
    bool cancelled_ = false;
    int32_t result_ = 0;
};

}  // namespace inspector
