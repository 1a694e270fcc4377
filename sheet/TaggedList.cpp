/*
 * Keeps page lines as tagged byte strings and shows them through a model that lags the vector:
 * lines_ grows at once, shown_ counts the rows views were told of, and a queued Flush announces
 * all pending lines in one insertion. The delegate draws each row with its tag's style and control
 * bytes marked.
 */
#include "sheet/TaggedList.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QPainter>

#include "engine/OutputSink.h"
#include "sheet/Text.h"

namespace inspector {

TaggedListModel::TaggedListModel(QObject* parent) : QAbstractListModel(parent) {}

// Appends made before the event loop runs again share one queued call, since only Flush clears the
// flag.
void TaggedListModel::ScheduleFlush() {
    if (flushQueued_) return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &TaggedListModel::Flush, Qt::QueuedConnection);
}

void TaggedListModel::Append(std::string_view text, uint32_t tag) {
    lines_.push_back({std::string(text), tag});
    ScheduleFlush();
}

void TaggedListModel::AppendAt(std::string_view text, uint32_t tag, int64_t fileOffset) {
    lines_.push_back({std::string(text), tag, fileOffset});
    ScheduleFlush();
}

// Pending rows need no signal; views get the new text when Flush inserts them.
void TaggedListModel::SetText(size_t i, std::string_view text) {
    if (i >= lines_.size()) return;
    lines_[i].text = std::string(text);
    if (i < shown_) {
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

// shown_ never exceeds lines_.size(). Only a shown last line needs a row removal: with 5 lines and
// 3 shown, the popped line was pending and no view knew it.
void TaggedListModel::RemoveLast() {
    if (lines_.empty()) return;
    if (shown_ == lines_.size()) {
        const int row = static_cast<int>(shown_) - 1;
        beginRemoveRows(QModelIndex(), row, row);
        lines_.pop_back();
        --shown_;
        endRemoveRows();
        return;
    }
    lines_.pop_back();
}

// A Flush already queued then finds nothing to show and returns.
void TaggedListModel::Clear() {
    beginResetModel();
    lines_.clear();
    shown_ = 0;
    endResetModel();
}

// E.g. shown_ 3 and 10 lines: rows 3 to 9 are inserted at once.
void TaggedListModel::Flush() {
    flushQueued_ = false;
    if (shown_ >= lines_.size()) return;
    beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(lines_.size()) - 1);
    shown_ = lines_.size();
    endInsertRows();
}

int TaggedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

// Bounded by shown_, not lines_, so pending lines stay invisible.
QVariant TaggedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= shown_) return {};
    const Line& line = lines_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) return DecodeCp1252(line.text);
    if (role == kTagRole) return QVariant::fromValue<uint>(line.tag);
    return {};
}

// Colour takes the first match (damage, then packet, then text block) while underline and
// strike-out add on: a damaged packet line is red and underlined.
LineStyle DefaultLineStyle(uint32_t tag) {
    LineStyle s;
    if (tag & engine::kTagDamage)
        s.colour = QColor(0xFF, 0, 0);
    else if (tag & engine::kTagPacket)
        s.colour = QColor(0, 0, 0xFF);
    else if (tag & engine::kTagTextBlock)
        s.colour = QColor(0x80, 0, 0x80);
    s.underline = (tag & (engine::kTagPacket | engine::kTagTextBlock)) != 0;
    s.strikeOut = (tag & engine::kTagUndo) != 0;
    return s;
}

TaggedItemDelegate::TaggedItemDelegate(LineStyler styler, QObject* parent)
    : QStyledItemDelegate(parent), styler_(std::move(styler)) {}

// Selection overrides the tag's colour but keeps its underline and strike-out; save/restore keeps
// font and pen from reaching other rows.
void TaggedItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QString text = displayText(index.data(Qt::DisplayRole), QLocale());
    const LineStyle style = styler_(index.data(TaggedListModel::kTagRole).toUInt());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->save();
    if (selected) painter->fillRect(option.rect, option.palette.highlight());
    QFont font = option.font;
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    painter->setFont(font);
    QColor colour = option.palette.text().color();
    if (selected)
        colour = option.palette.highlightedText().color();
    else if (style.colour.isValid())
        colour = style.colour;
    painter->setPen(colour);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      text);
    painter->restore();
}

QString TaggedItemDelegate::displayText(const QVariant& value, const QLocale&) const {
    return MarkControls(value.toString());
}

// Measures the marked text paint draws, so markers widen the row; 2 of the 4 added pixels are
// paint's inset.
QSize TaggedItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics m(option.font);
    const QString text = displayText(index.data(Qt::DisplayRole), QLocale());
    return QSize(m.horizontalAdvance(text) + 4, m.height() + m.leading());
}

}  // namespace inspector
