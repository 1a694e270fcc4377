#include "platform/desktop/TextFit.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

namespace desktop {

namespace {

// Follows the window's size and font: its minimum height is the height its
// layout needs at its present width.
class TextFit final : public QObject {
 public:
  explicit TextFit(QWidget* window) : QObject(window), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::LayoutRequest:
        Fit();
        break;
      case QEvent::WindowTitleChange:
        // Widens a window that is up already.
        window_->setMinimumWidth(TitleRoom(window_->windowTitle()));
        Fit();
        break;
      default:
        break;
    }
    return false;
  }
  void Fit() {
    QLayout* layout = window_->layout();
    if (!layout || fitting_) return;
    fitting_ = true;
    layout->activate();
    const int width = std::max(window_->width(), layout->totalMinimumSize().width());
    const int need =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
    if (window_->minimumHeight() != need) window_->setMinimumHeight(need);
    if (window_->height() < need) window_->resize(width, need);
    fitting_ = false;
  }

 private:
  QWidget* window_;
  bool fitting_ = false;
};

}  // namespace

int TitleRoom(const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.25);
  return QFontMetrics(font).horizontalAdvance(title) + 160;
}

void FitToText(QWidget* window, int width) {
  auto* fit = new TextFit(window);
  window->installEventFilter(fit);
  const int room = TitleRoom(window->windowTitle());
  window->setMinimumWidth(room);
  window->resize(std::max(width, room), window->height());
  fit->Fit();
}

void FitTitle(QMessageBox* box) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  // The box takes its layout's width at the least: a row as wide as the
  // title needs keeps the title whole.
  grid->addItem(new QSpacerItem(TitleRoom(box->windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace desktop
