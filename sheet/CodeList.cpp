/*
 * Holds, fills and shows the listing of a code walk. CodeListModel keeps one 32-bit tag per line
 * in fixed blocks and packs file offsets as runs that share the bits above a profile's tag field,
 * keeping the others whole beside them; a line's text is either kept or made on demand. Appended
 * lines become view rows only at Flush. CodeListFill runs engine::WalkCodeStream on its own
 * ucontext stack and hooks the file's reads, so the walk yields back to Step when the time budget
 * has run out at a window boundary; Abort ends the walk by failing its reads. CodeListView paints
 * fixed-height rows and scrolls by whole rows.
 */
#include "sheet/CodeList.h"

#include <sys/mman.h>
#include <ucontext.h>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/EngineContext.h"
#include "sheet/Text.h"

#if defined(__SANITIZE_ADDRESS__)
#define SHEET_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHEET_FIBER_ASAN 1
#endif
#endif
#ifdef SHEET_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace inspector {

namespace {

// When data's cache of made texts reaches this size, it is emptied whole before the next text goes
// in.
constexpr size_t kMadeTexts = 4096;  // texts made and kept for the lines shown lately

}  // namespace

CodeListModel::CodeListModel(QObject* parent) : QAbstractListModel(parent) {}

// fieldMask_ is left as it is, but the next first line reads it again, because count_ is 0 then.
// runHigh_ becomes UINT64_MAX, so no bulk append can follow a run.
void CodeListModel::Clear() {
    beginResetModel();
    blocks_.clear();
    blocks_.shrink_to_fit();
    count_ = 0;
    room_ = 0;
    last_ = nullptr;
    runHigh_ = UINT64_MAX;
    kept_ = {};
    spans_ = {};
    offsets_ = {};
    shown_ = 0;
    made_.clear();
    endResetModel();
}

// Both models are reset around the swap, and both caches of made texts are cleared, because they
// belonged to the other rows.
void CodeListModel::Swap(CodeListModel& other) {
    beginResetModel();
    other.beginResetModel();
    std::swap(blocks_, other.blocks_);
    std::swap(count_, other.count_);
    std::swap(room_, other.room_);
    std::swap(last_, other.last_);
    std::swap(kept_, other.kept_);
    std::swap(spans_, other.spans_);
    std::swap(offsets_, other.offsets_);
    std::swap(fieldMask_, other.fieldMask_);
    std::swap(fieldBits_, other.fieldBits_);
    std::swap(runHigh_, other.runHigh_);
    std::swap(shown_, other.shown_);
    made_.clear();
    other.made_.clear();
    other.endResetModel();
    endResetModel();
}

// Before the line is counted: its place, by the run of lines whose offsets
// share the bits above the field, or whole.
void CodeListModel::Place(uint32_t tag, int64_t fileOffset) {
    // fieldBits_ counts the mask's trailing ones. With mask 0xFFF, offset 0x12345 under a tag
    // whose low bits are 0x345 goes into run high 0x12.
    if (count_ == 0) {
        // The field of the profile the lines are listed under.
        fieldMask_ = engine::Ctx().profile->tagOffsetMask;
        fieldBits_ = std::countr_one(fieldMask_);
    }
    uint32_t high = kNoPlace;
    if (fileOffset >= 0) {
        const auto at = static_cast<uint64_t>(fileOffset);
        // An offset whose field bits differ from the tag's, or whose high part reaches kNoPlace,
        // is stored whole in offsets_. Rows only grow, so offsets_ stays sorted, and the current
        // run is left open across such a line.
        if ((tag & fieldMask_) != (at & fieldMask_) || (at >> fieldBits_) >= kNoPlace) {
            offsets_.emplace_back(count_, fileOffset);
            return;
        }
        high = static_cast<uint32_t>(at >> fieldBits_);
    }
    // A line without an offset (negative) goes into a kNoPlace run. A span starts only when the
    // high part changes, so a stretch of lines with the same high part costs one entry.
    if (spans_.empty() || spans_.back().high != high) {
        spans_.push_back({count_, high});
        LastRunChanged();
    }
}

void CodeListModel::LastRunChanged() {
    // While there is no run, or the last run is unplaced, UINT64_MAX keeps AppendTags' check from
    // matching.
    runHigh_ = spans_.empty() || spans_.back().high == kNoPlace ? UINT64_MAX : spans_.back().high;
}

// The index count_ & (kBlock - 1) needs kBlock to be a power of two, and last_ is always the block
// that holds row count_.
void CodeListModel::AppendTagSlowly(uint32_t tag, int64_t fileOffset) {
    Place(tag, fileOffset);
    if (count_ >= room_) AddBlock();
    last_[count_ & (kBlock - 1)] = tag;
    ++count_;
}

void CodeListModel::AddBlock() {
    // Not cleared: every line is written before it is read.
    blocks_.push_back(std::unique_ptr<uint32_t[]>(new uint32_t[kBlock]));
    last_ = blocks_.back().get();
    room_ = blocks_.size() * kBlock;
}

void CodeListModel::AppendTags(std::span<const uint32_t> tags, uint32_t fieldMask, uint64_t above) {
    // Whether every line is one that AppendTag would hold in the last run.
    const auto follows = [&] {
        // When this holds, each tag's offset above | (tag & fieldMask) has the tag's own field
        // bits and the current run's high part, so Place would add nothing and the tags can be
        // copied straight in.
        return fieldMask == fieldMask_ && (above & fieldMask) == 0 && (above >> fieldBits_) == runHigh_;
    };
    const auto place = [&](uint32_t tag) { return static_cast<int64_t>(above | (tag & fieldMask)); };
    size_t i = 0;
    // A first line that starts a run of places goes the long way; the others
    // then follow it, a block's room at a time.
    if (!tags.empty() && !follows()) {
        // Through AppendTag, the first line starts the run for `above`. With the same mask, the
        // check then holds for the rest: run 3 followed by above in run 4 gives one new span, and
        // the remaining tags are copied.
        AppendTag(tags[0], place(tags[0]));
        i = 1;
    }
    if (!follows()) {
        for (; i < tags.size(); ++i) AppendTag(tags[i], place(tags[i]));
        return;
    }
    while (i < tags.size()) {
        if (count_ >= room_) AddBlock();
        // Copies up to the end of the current block: with 96 places left and 500 tags, 96 go in,
        // then a new block takes the other 404.
        const size_t n = std::min(tags.size() - i, room_ - count_);
        std::memcpy(last_ + (count_ & (kBlock - 1)), tags.data() + i, n * sizeof(uint32_t));
        count_ += n;
        i += n;
    }
}

void CodeListModel::AppendText(std::string_view text, uint32_t tag, int64_t fileOffset) {
    // The row is recorded before AppendTag counts the line, so it is the new line's row, and kept_
    // stays in ascending order for lower_bound.
    kept_.emplace_back(static_cast<uint32_t>(count_), std::string(text));
    AppendTag(tag, fileOffset);
}

void CodeListModel::RemoveLast() {
    if (count_ == 0) return;
    const size_t row = count_ - 1;
    // Only a flushed row is known to views. Unflushed rows go without signals.
    const bool shown = shown_ == count_;
    if (shown) beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    if (!kept_.empty() && kept_.back().first == row) kept_.pop_back();
    // A line with a whole offset never started a span, so only one of the two can be undone. After
    // a span goes, runHigh_ follows the new last run.
    if (!offsets_.empty() && offsets_.back().first == row) {
        offsets_.pop_back();
    } else if (!spans_.empty() && spans_.back().firstRow == row) {
        spans_.pop_back();
        LastRunChanged();
    }
    --count_;
    // The appending goes on in the last block: one left empty goes.
    if (count_ + kBlock < room_) {
        blocks_.pop_back();
        last_ = blocks_.back().get();
        room_ -= kBlock;
    }
    // Forgets the cached text, so a later line in this row is not shown with the old text.
    made_.erase(row);
    if (shown) {
        --shown_;
        endRemoveRows();
    }
}

void CodeListModel::Flush() {
    // Announces every appended but unshown line in one insert.
    if (shown_ >= count_) return;
    beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(count_) - 1);
    shown_ = count_;
    endInsertRows();
}

// finish_, when set, runs before an answer that needs lines beyond those held.
void CodeListModel::Complete() const {
    if (finish_) finish_();
}

size_t CodeListModel::Size() const {
    Complete();
    return count_;
}

uint32_t CodeListModel::Tag(size_t i) const {
    if (i >= count_) Complete();
    // 0 for a row that is still missing after Complete.
    return i < count_ ? At(i) : 0;
}

int64_t CodeListModel::FileOffset(size_t i) const {
    if (i >= count_) Complete();
    if (i >= count_) return engine::kNoFileOffset;
    // A row with a whole offset is answered from offsets_, whatever run it falls in.
    if (!offsets_.empty()) {
        const auto at = std::lower_bound(offsets_.begin(), offsets_.end(), i,
                                         [](const auto& o, size_t row) { return o.first < row; });
        if (at != offsets_.end() && at->first == i) return at->second;
    }
    // The run holding row i is the last span with firstRow <= i. With spans at rows 0 (high 2) and
    // 10 (high 5), row 12 gives (5 << fieldBits_) | (tag & fieldMask_).
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), i,
                                        [](size_t row, const Span& s) { return row < s.firstRow; });
    if (after == spans_.begin() || std::prev(after)->high == kNoPlace) return engine::kNoFileOffset;
    return static_cast<int64_t>((uint64_t{std::prev(after)->high} << fieldBits_) | (At(i) & fieldMask_));
}

const std::string* CodeListModel::KeptText(size_t i) const {
    const auto at = std::lower_bound(kept_.begin(), kept_.end(), i,
                                     [](const auto& k, size_t row) { return k.first < row; });
    return at != kept_.end() && at->first == i ? &at->second : nullptr;
}

bool CodeListModel::Kept(size_t i) const { return KeptText(i) != nullptr; }

std::string CodeListModel::Text(size_t i) const {
    if (i >= count_) Complete();
    if (i >= count_) return {};
    if (const std::string* k = KeptText(i)) return *k;
    return make_ ? make_(i) : std::string();
}

size_t CodeListModel::HeldBytes() const {
    // Counts capacities, not sizes, plus the heap of the kept strings. The cache of made texts is
    // not counted.
    size_t n = blocks_.size() * kBlock * sizeof(uint32_t) + kept_.capacity() * sizeof(kept_[0]) +
               spans_.capacity() * sizeof(Span) + offsets_.capacity() * sizeof(offsets_[0]);
    for (const auto& k : kept_) n += k.second.capacity();
    return n;
}

int CodeListModel::rowCount(const QModelIndex& parent) const {
    // Views see only flushed rows, never count_.
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant CodeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= shown_) return {};
    const auto row = static_cast<size_t>(index.row());
    if (role == kTagRole) return QVariant::fromValue<uint>(At(row));
    if (role != Qt::DisplayRole) return {};
    // Texts are held as cp1252 bytes and decoded only for display.
    if (const std::string* k = KeptText(row)) return DecodeCp1252(*k);
    if (auto it = made_.find(row); it != made_.end()) return it->second;
    // No eviction order: the whole cache goes, and painting refills it with the rows on screen.
    if (made_.size() >= kMadeTexts) made_.clear();
    QString text = DecodeCp1252(make_ ? make_(row) : std::string());
    made_.emplace(row, text);
    return text;
}

// The walk's own stack, and where it was left.
struct CodeListFill::Stack {
    // MAP_NORESERVE reserves the address range without committing memory for it.
    static constexpr size_t kSize = size_t{8} << 20;  // pages are taken only as used
    ucontext_t caller{};
    ucontext_t walk{};
    void* memory = nullptr;
#ifdef SHEET_FIBER_ASAN
    void* callerFake = nullptr;
    void* walkFake = nullptr;
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
#endif

    Stack() {
        memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                      -1, 0);
        if (memory == MAP_FAILED) memory = nullptr;
        // Stacks grow down on the usual platforms, so the lowest page is made inaccessible and an
        // overflow faults there instead of writing past the mapping.
        if (memory) mprotect(memory, 4096, PROT_NONE);  // an overrun faults at once
    }
    ~Stack() {
        if (memory) munmap(memory, kSize);
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // From the caller into the walk, back when the walk yields or ends.
    void Enter() {
#ifdef SHEET_FIBER_ASAN
        // ASan is told of each switch, so that it checks the walk's stack as a stack; callerFake
        // keeps the caller's fake stack for the way back.
        __sanitizer_start_switch_fiber(&callerFake, memory, kSize);
#endif
        swapcontext(&caller, &walk);
#ifdef SHEET_FIBER_ASAN
        __sanitizer_finish_switch_fiber(callerFake, nullptr, nullptr);
#endif
    }
    // On the walk's stack: the first entry, and each return to it.
    void Arrived() {
#ifdef SHEET_FIBER_ASAN
        // Records the caller's stack bounds, which Leave passes back to ASan.
        __sanitizer_finish_switch_fiber(walkFake, &callerBottom, &callerSize);
#endif
    }
    // From the walk back to the caller; `last` when the walk has ended.
    void Leave(bool last) {
#ifdef SHEET_FIBER_ASAN
        // With last, nullptr lets ASan free the walk's fake stack, because the walk is never
        // resumed.
        __sanitizer_start_switch_fiber(last ? nullptr : &walkFake, callerBottom, callerSize);
#else
        (void)last;
#endif
        swapcontext(&walk, &caller);
        // Runs only when the caller enters the walk again.
        Arrived();
    }
};

// The file layer's read seam: the walk stops before it reads its next
// window, and every read fails once the fill is being ended.
class CodeListFill::Reads final : public engine::DocFileFaults {
public:
    explicit Reads(CodeListFill& fill) : fill_(fill) {}
    engine::DocFileFaults* next = nullptr;  // a test's faults, still served

    int64_t BeforeRead(uint32_t pos, uint32_t asked) override {
        // Once aborting, each read fails, and the walk unwinds through its own error paths.
        if (fill_.aborting_) return -1;
        // A read starts a window when it asks for kWalkWindow bytes or begins where the last
        // window ended.
        const bool window = asked == engine::kWalkWindow || (windows_ > 0 && pos == nextWindow_);
        if (window) {
            // The very first window never yields. After a resume, the walk returns here and reads
            // this window, so each Step gets at least one window further.
            if (windows_ > 0 && std::chrono::steady_clock::now() >= fill_.deadline_) {
                fill_.position_ = pos;
                fill_.Yield();
                // Abort resumes the walk at this point, so the read that yielded fails.
                if (fill_.aborting_) return -1;
            }
            ++windows_;
            nextWindow_ = pos + asked;
            fill_.position_ = pos;
        }
        // A test's faults behind this one still decide the size of the read and the other
        // failures.
        return next ? next->BeforeRead(pos, asked) : asked;
    }
    bool FailSeek(int32_t offset, int origin) override { return next && next->FailSeek(offset, origin); }
    bool FailWrite(uint32_t pos, uint32_t count) override { return next && next->FailWrite(pos, count); }
    bool FailCommit() override { return next && next->FailCommit(); }
    bool FailRename() override { return next && next->FailRename(); }

private:
    CodeListFill& fill_;
    uint32_t windows_ = 0;
    uint32_t nextWindow_ = 0;
};

// Lines reach the fill's target until the fill is being ended.
class CodeListFill::Sink final : public engine::ListTarget {
public:
    explicit Sink(CodeListFill& fill) : ListTarget(fill.sink_->TakesPlacedCodeLines()), fill_(fill) {}
    void Append(std::string_view text, uint32_t tag) override {
        if (!fill_.aborting_) fill_.sink_->Append(text, tag);
    }
    void AppendPlaced(uint32_t tag, int64_t fileOffset) override {
        if (fill_.aborting_) return;
        // When the fill is given a model, placed tags go into it directly and bypass the target.
        if (fill_.placedIn_)
            fill_.placedIn_->AppendTag(tag, fileOffset);
        else
            fill_.sink_->AppendPlaced(tag, fileOffset);
    }
    void AppendPlacedTags(std::span<const uint32_t> tags, uint32_t fieldMask, uint64_t above) override {
        if (fill_.aborting_) return;
        if (fill_.placedIn_)
            fill_.placedIn_->AppendTags(tags, fieldMask, above);
        else
            fill_.sink_->AppendPlacedTags(tags, fieldMask, above);
    }
    void AppendAt(std::string_view text, uint32_t tag, int64_t fileOffset) override {
        if (!fill_.aborting_) fill_.sink_->AppendAt(text, tag, fileOffset);
    }
    // Reads go through even while aborting; only changes are dropped.
    size_t Size() const override { return fill_.sink_->Size(); }
    std::string Text(size_t i) const override { return fill_.sink_->Text(i); }
    uint32_t Tag(size_t i) const override { return fill_.sink_->Tag(i); }
    void RemoveLast() override {
        if (!fill_.aborting_) fill_.sink_->RemoveLast();
    }

private:
    CodeListFill& fill_;
};

CodeListFill::CodeListFill(const engine::CodeWalkRequest& request, engine::ListTarget* sink,
                           const engine::FileHeader& header, std::unique_ptr<engine::CProgressDialog> progress,
                           CodeListModel* placedIn)
    : request_(request),
      sink_(sink),
      placedIn_(placedIn),
      reads_(std::make_unique<Reads>(*this)),
      forward_(std::make_unique<Sink>(*this)),
      progress_(progress ? std::move(progress) : std::make_unique<engine::CProgressDialog>()),
      stack_(std::make_unique<Stack>()) {
    // The walk writes to forward_, which drops lines once aborting_ is set.
    request_.sink = forward_.get();
    engine::DocFile* f = request_.file;
    own_ = engine::WalkSideState::Own(f, engine::Operation::Listing);
    own_.header = header;
    // The fill's dialog is the one up: the walk shows none of its own.
    own_.progress = progress_.get();
    own_.filePos = -1;  // the walk seeks where it begins
    startPos_ = header.DocOffset();
    const int32_t at = f ? engine::SeekDocFile(f, 0, 1) : -1;
    const int32_t size = f ? engine::SeekDocFile(f, 0, 2) : -1;
    if (at >= 0) engine::SeekDocFile(f, at, 0);
    // To the end, or start plus length, and no further than the file's size when that is known:
    // start 100, length 50 and size 120 give 120.
    const uint64_t end = request_.length == engine::kWalkToEnd ? uint64_t(size > 0 ? size : 0)
                                                               : uint64_t{startPos_} + request_.length;
    endPos_ = static_cast<uint32_t>(std::min<uint64_t>(end, size > 0 ? uint64_t(size) : end));
    position_ = startPos_;
    // Without a stack, the fill is done from the start with result 1, and Step returns true at
    // once.
    if (!stack_->memory) {
        done_ = true;  // no stack for the walk: the list stays empty
        result_ = 1;
        return;
    }
    getcontext(&stack_->walk);
    stack_->walk.uc_stack.ss_sp = stack_->memory;
    stack_->walk.uc_stack.ss_size = Stack::kSize;
    stack_->walk.uc_link = nullptr;
    // makecontext passes int-sized arguments, so the pointer goes as two 32-bit halves, which
    // Entry joins again.
    const auto self = reinterpret_cast<uintptr_t>(this);
    makecontext(&stack_->walk, reinterpret_cast<void (*)()>(&CodeListFill::Entry), 2,
                static_cast<unsigned>(self >> 32), static_cast<unsigned>(self & 0xFFFFFFFFu));
}

CodeListFill::~CodeListFill() {
    if (running_) {
        // Ended from inside its own walk (a message box's loop): the stack
        // cannot go while it is in use, so it is left behind.
        (void)stack_.release();
        (void)reads_.release();
        (void)forward_.release();
        return;
    }
    // Otherwise the walk is ended before its stack is freed.
    Abort();
}

void CodeListFill::Entry(unsigned hi, unsigned lo) {
    auto* fill = reinterpret_cast<CodeListFill*>((uintptr_t{hi} << 32) | uintptr_t{lo});
    fill->stack_->Arrived();
    fill->Run();
    fill->stack_->Leave(true);
    // Leave(true) switches away for good.
    std::abort();  // never resumed once ended
}

void CodeListFill::Run() {
    result_ = engine::WalkCodeStream(request_);
    // Set on the walk's stack and read by Resume once control comes back.
    done_ = true;
}

void CodeListFill::Yield() { stack_->Leave(false); }

void CodeListFill::Resume() {
    engine::DocFile* f = request_.file;
    // own_ carries the walk's side state between steps: it is handed to the scope here and saved
    // again after each yield.
    const engine::WalkSideScope step(f, own_);
    if (f) {
        // Reads goes in front of the file's faults only while the walk runs, and the old chain is
        // put back after.
        reads_->next = f->faults;
        f->faults = reads_.get();
    }
    started_ = true;
    running_ = true;
    stack_->Enter();
    running_ = false;
    if (f) f->faults = reads_->next;
    if (!done_) own_ = engine::WalkSideState::Save(f);
}

void CodeListFill::Abort() {
    // From inside the walk itself this does nothing. A fill that never started is only marked
    // done.
    if (done_ || running_) return;
    aborting_ = true;
    if (started_) {
        Resume();  // its reads fail: the walk ends
    } else {
        done_ = true;
    }
}

void CodeListFill::StepProgress() {
    // The walk fills the first 50 positions of the dialog. Start 100, end 300 and position 200
    // make 25 due, and span is at least 1.
    const uint64_t span = endPos_ > startPos_ ? endPos_ - startPos_ : 1;
    const uint64_t walked = position_ > startPos_ ? position_ - startPos_ : 0;
    const int due = static_cast<int>(std::min<uint64_t>(50, walked * 50 / span));
    while (progress_->Position() < due) progress_->StepIt();
    if (progress_->CheckCancel()) {
        cancelled_ = true;
        Abort();
    }
}

bool CodeListFill::Step(std::chrono::milliseconds budget) {
    // A call made from inside the running walk returns without resuming it.
    if (done_ || running_) return done_;
    // The deadline is looked at only when a window is about to be read.
    deadline_ = std::chrono::steady_clock::now() + budget;
    Resume();
    if (!done_) StepProgress();
    return done_;
}

CodeListView::CodeListView(QWidget* parent) : QAbstractItemView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A row made current by a key is scrolled into view, as in every list.
    setAutoScroll(true);
}

int CodeListView::Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int CodeListView::RowHeight() const {
    // Cached until the font changes, and at least 1, since rows are divided by it.
    if (rowHeight_ == 0) {
        const QFontMetrics m(font());
        rowHeight_ = std::max(1, m.height() + m.leading());
    }
    return rowHeight_;
}

// The vertical bar counts rows, not pixels.
int CodeListView::FirstVisibleRow() const { return verticalScrollBar()->value(); }

int CodeListView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

CodeListView::Standing CodeListView::Where() const {
    return {FirstVisibleRow(), horizontalScrollBar()->value(), contentWidth_};
}

void CodeListView::GoBackTo(const Standing& where) {
    contentWidth_ = where.width;
    updateGeometries();
    const auto put = [this, where] {
        verticalScrollBar()->setValue(where.top);
        horizontalScrollBar()->setValue(where.left);
    };
    put();
    // The horizontal bar the width calls for comes on a later turn and
    // takes room from the rows, which moves the end: once more then.
    QMetaObject::invokeMethod(this, put, Qt::QueuedConnection);
}

QRect CodeListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const int y = (index.row() - FirstVisibleRow()) * RowHeight();
    return QRect(-horizontalOffset(), y, std::max(viewport()->width() + horizontalOffset(), contentWidth_),
                 RowHeight());
}

// With 10 rows visible, EnsureVisible for row 25 from the top makes row 16 the first.
void CodeListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int row = index.row();
    const int n = VisibleRows();
    int first = FirstVisibleRow();
    switch (hint) {
        case PositionAtTop: first = row; break;
        case PositionAtBottom: first = row - n + 1; break;
        case PositionAtCenter: first = row - n / 2; break;
        case EnsureVisible:
            if (row < first)
                first = row;
            else if (row >= first + n)
                first = row - n + 1;
            break;
    }
    verticalScrollBar()->setValue(std::max(0, first));
}

QModelIndex CodeListView::indexAt(const QPoint& point) const {
    if (point.y() < 0 || !model()) return {};
    const int row = FirstVisibleRow() + point.y() / RowHeight();
    return row < Rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex CodeListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = Rows();
    if (rows == 0) return {};
    const QModelIndex at = currentIndex();
    int row = at.isValid() ? at.row() : -1;
    switch (action) {
        case MoveUp:
        case MovePrevious: row = std::max(0, row - 1); break;
        case MoveDown:
        case MoveNext: row = std::min(rows - 1, row + 1); break;
        case MovePageUp: row = std::max(0, row - VisibleRows()); break;
        // From no current row, paging down counts from row 0.
        case MovePageDown: row = std::min(rows - 1, std::max(0, row) + VisibleRows()); break;
        case MoveHome: row = 0; break;
        case MoveEnd: row = rows - 1; break;
        default: return at;
    }
    return model()->index(std::max(0, row), 0, rootIndex());
}

int CodeListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int CodeListView::verticalOffset() const { return FirstVisibleRow() * RowHeight(); }

bool CodeListView::isIndexHidden(const QModelIndex&) const { return false; }

void CodeListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = Rows();
    if (rows == 0 || !selectionModel()) return;
    const QRect r = rect.normalized();
    // The rectangle's pixels become rows, clamped to the model.
    const int top = std::clamp(FirstVisibleRow() + r.top() / RowHeight(), 0, rows - 1);
    const int bottom = std::clamp(FirstVisibleRow() + r.bottom() / RowHeight(), 0, rows - 1);
    selectionModel()->select(
        QItemSelection(model()->index(top, 0, rootIndex()), model()->index(bottom, 0, rootIndex())), command);
}

QRegion CodeListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int first = FirstVisibleRow();
    // The partly shown row below the last whole one is counted as well.
    const int last = first + VisibleRows();
    for (const QItemSelectionRange& range : selection) {
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom) continue;
        region += QRect(0, (top - first) * RowHeight(), viewport()->width(), (bottom - top + 1) * RowHeight());
    }
    return region;
}

void CodeListView::paintEvent(QPaintEvent*) {
    if (!model()) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int first = FirstVisibleRow();
    // One row more for a row cut off at the bottom.
    const int last = std::min(Rows(), first + VisibleRows() + 1);
    const QModelIndex current = currentIndex();
    int widest = contentWidth_;
    for (int row = first; row < last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.state = QStyle::State_Enabled;
        if (selectionModel() && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (index == current && hasFocus()) option.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, option, index);
        // The content width only grows, until reset; the geometry update is queued rather than run
        // inside painting.
        widest = std::max(widest, itemDelegate()->sizeHint(option, index).width());
    }
    if (widest != contentWidth_) {
        contentWidth_ = widest;
        QMetaObject::invokeMethod(this, &CodeListView::updateGeometries, Qt::QueuedConnection);
    }
}

void CodeListView::updateGeometries() {
    const int rows = Rows();
    const int n = VisibleRows();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(n);
    // With 100 rows and 10 visible, the range is 0..90, so the last page is full.
    verticalScrollBar()->setRange(0, std::max(0, rows - n));
    horizontalScrollBar()->setSingleStep(8);
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

// Painting reads the bars' values, so a repaint is all that scrolling takes.
void CodeListView::scrollContentsBy(int, int) { viewport()->update(); }

void CodeListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void CodeListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // Queued: when this runs the row is still in the model, so Rows() would still count it.
    QMetaObject::invokeMethod(this, &CodeListView::updateGeometries, Qt::QueuedConnection);
    viewport()->update();
}

void CodeListView::reset() {
    QAbstractItemView::reset();
    contentWidth_ = 0;
    verticalScrollBar()->setValue(0);
    updateGeometries();
    viewport()->update();
}

void CodeListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        rowHeight_ = 0;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

}  // namespace inspector
