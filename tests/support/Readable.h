#pragma once
// Whether a window's texts can be read as laid out: its title is whole,
// every label's text fits the rectangle the label has, and no two controls
// lie over each other.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/desktop/TextFit.h"

namespace readable {

// The fonts a person may see the window in: the program's own, the same at
// 144 dpi (a font of half as many pixels again at 96), and a large fixed
// font of the kind chosen for the lists.
inline std::vector<std::pair<std::string, QFont>> Fonts() {
    const QFont normal = QApplication::font();
    QFont dpi144 = normal;
    if (normal.pixelSize() > 0)
        dpi144.setPixelSize(normal.pixelSize() * 3 / 2);
    else
        dpi144.setPointSizeF(normal.pointSizeF() * 1.5);
    QFont list(QStringLiteral("DejaVu Sans Mono"));
    list.setPixelSize(20);
    return {{"96 dpi", normal}, {"144 dpi", dpi144}, {"list font", list}};
}

inline std::string Name(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return "label \"" + l->text().toStdString() + "\"";
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return "button \"" + b->text().toStdString() + "\"";
    return w->metaObject()->className();
}

// The window as shown now.
inline void ExpectReadable(QWidget* window, const std::string& where) {
    // Its title, as the window manager draws it, whole.
    if (window->isWindow()) {
        EXPECT_GE(window->width(), desktop::TitleRoom(window->windowTitle())) << where << ": title";
    }
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w))
            controls.push_back(w);
    }
    for (QWidget* w : controls) {
        auto* l = qobject_cast<QLabel*>(w);
        if (!l || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
        const QRect room = l->contentsRect();
        const int flags = l->wordWrap() ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
        const QRect need = l->fontMetrics().boundingRect(room, flags | int(l->alignment()), l->text());
        EXPECT_LE(need.height(), room.height()) << where << ": " << Name(l);
        EXPECT_LE(need.width(), room.width() + 1) << where << ": " << Name(l);
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(window, QPoint(0, 0)), controls[i]->size());
        for (size_t k = i + 1; k < controls.size(); ++k) {
            if (controls[i]->isAncestorOf(controls[k]) || controls[k]->isAncestorOf(controls[i])) continue;
            const QRect b(controls[k]->mapTo(window, QPoint(0, 0)), controls[k]->size());
            EXPECT_FALSE(a.intersects(b)) << where << ": " << Name(controls[i]) << " over " << Name(controls[k]);
        }
    }
}

// The window in every font, at its own width and narrower and wider.
inline void ExpectReadableInEveryFont(QWidget* window, const std::string& name) {
    for (const auto& [fontName, font] : Fonts()) {
        window->setFont(font);
        window->show();
        QApplication::processEvents();
        const int own = window->width();
        for (int width : {own, own * 3 / 4, own * 3 / 2}) {
            window->resize(width, window->height());
            QApplication::processEvents();
            ExpectReadable(window, name + ", " + fontName + ", " + std::to_string(window->width()) + " wide");
        }
        window->hide();
    }
}

}  // namespace readable
