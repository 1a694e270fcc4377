/*
 * Builds a QTreeWidget from engine tree calls, keeping new items off the widget until Flush adds
 * them in bulk, per parent or as top-level items. Handles are 1-based indices into items_.
 */
#include "sheet/TreeTarget.h"

#include <QTreeWidget>

#include "sheet/Text.h"

namespace inspector {

QtTreeTarget::QtTreeTarget(QTreeWidget* tree, std::array<QIcon, 3> images)
    : tree_(tree), images_(std::move(images)) {}

QtTreeTarget::~QtTreeTarget() {
    // Items never handed over belong to us.
    qDeleteAll(pendingRoots_);
    for (auto& [parent, children] : pendingChildren_) qDeleteAll(children);
}

// The index is stored even when no icon matches, so ImageOf still returns it.
void QtTreeTarget::SetImage(QTreeWidgetItem* item, int image) const {
    item->setData(0, kImageRole, image);
    if (image >= 0 && static_cast<size_t>(image) < images_.size()) item->setIcon(0, images_[static_cast<size_t>(image)]);
}

int QtTreeTarget::ImageOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kImageRole).toInt() : -1;
}

// Children of a widget-held parent are grouped by consecutive parent; the handle returned is the
// new size, 1 for the first item.
engine::TreeItem QtTreeTarget::AppendChild(engine::TreeItem parent, std::string_view text, int image) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, MarkControls(DecodeCp1252(text)));
    SetImage(item, image);
    QTreeWidgetItem* up = Item(parent);
    if (!up) {
        pendingRoots_.append(item);
    } else if (!up->treeWidget()) {
        up->addChild(item);  // still away from the widget: cheap
    } else {
        if (pendingChildren_.empty() || pendingChildren_.back().first != up) pendingChildren_.push_back({up, {}});
        pendingChildren_.back().second.append(item);
    }
    items_.push_back(item);
    return items_.size();
}

void QtTreeTarget::Flush() {
    for (auto& [parent, children] : pendingChildren_) parent->addChildren(children);
    pendingChildren_.clear();
    if (!pendingRoots_.isEmpty()) tree_->addTopLevelItems(pendingRoots_);
    pendingRoots_.clear();
}

// Flushing first hands pending items to the widget, so clear() deletes them and no group keeps a
// deleted parent.
void QtTreeTarget::Clear() {
    Flush();
    tree_->clear();
    items_.clear();
}

// Handle 1 is items_[0]; null makes AppendChild add a top-level item.
QTreeWidgetItem* QtTreeTarget::Item(engine::TreeItem item) const {
    if (item == engine::kTreeRoot || item > items_.size()) return nullptr;
    return items_[item - 1];
}

}  // namespace inspector
