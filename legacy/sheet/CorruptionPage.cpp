/*
 * Shows the corruption check's findings for the open file as a list, and lets a double click on a
 * packet or damage line jump to it. UpdatePage refills the list through Check, which picks the
 * graphics check or the document check from the file's header. For printing, the same check runs
 * into a throwaway model, so the list on screen keeps what it showed. The window creates this page
 * for the sheet's kInfoPage role.
 */
#include "legacy/sheet/CorruptionPage.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "engine/EngineContext.h"
#include "engine/OutputSink.h"
#include "engine/Session.h"
#include "engine/Walker.h"
#include "graphics/Dumper.h"
#include "legacy/engine/GlimmetCheck.h"

namespace legacy {

using namespace inspector;

CCorruptionPage::CCorruptionPage(CTabSheet& sheet, QWidget* parent) : PageWidget(sheet, kInfoPage, parent) {
    auto* outer = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Corruption Summary:"), this);
    list = MakeList(this, &model, &CCorruptionPage::StyleOf);
    label->setBuddy(list);
    outer->addWidget(label);
    outer->addWidget(list, 1);
    // Activation passes on only the row number; DoubleClicked decides whether the row leads
    // anywhere.
    OnRowActivated(list, [this](int row) { DoubleClicked(row); });
}

LineStyle CCorruptionPage::StyleOf(uint32_t tag) {
    LineStyle s;
    // Packet lines are underlined and blue, damage lines are blue only, and any other tag keeps
    // the default style.
    s.underline = (tag & engine::kTagPacket) != 0;
    if (tag & (engine::kTagPacket | engine::kTagDamage)) s.colour = QColor(0, 0, 0xFF);
    return s;
}

void CCorruptionPage::OnInitDialog() { UpdatePage(kUpdateAll); }

void CCorruptionPage::Check(engine::ListTarget* target) {
    engine::DocFile* doc = sheet_.Document();
    if (!doc) return;
    if (sheet_.Header().IsGraphics())
        graphics::CheckQwgRecords(doc, target, 0);
    else
        CheckDocument(doc, target, engine::kWalkToEnd);
}

void CCorruptionPage::UpdatePage(uint32_t flags) {
    if (!created_) return;
    // These two print choices have nothing to print on this page.
    if (flags == kPrintSummary || flags == kPrintEveryItem) return;
    if (flags == kPrintDetail) {
        const std::string rule(61, '=');
        engine::PrintLine(&model, rule);
        engine::PrintLine(&model, "Corruption");
        engine::PrintLine(&model, rule);
        // The check's lines go to the printer; the findings shown and the
        // check behind them stay.
        const engine::PrintedCheckScope own;
        TaggedListModel scratch;
        Check(&scratch);
        return;
    }
    if (flags & kUpdateFont) {
        if (auto font = ListFontOf(sheet_.Settings())) list->setFont(*font);
    }
    if (flags & kUpdateDocument) {
        model.Clear();
        // Repaints are held off while the check appends its lines, and come back only after Flush.
        list->setUpdatesEnabled(false);
        Check(&model);
        // A clean file lists nothing; only no file says so.
        if (!sheet_.Document()) model.Append(engine::Text(engine::Msg::NoFileOpen), 0);
        model.Flush();
        list->setUpdatesEnabled(true);
    }
}

void CCorruptionPage::SelectItem(uint32_t row) {
    model.Flush();
    // A row past the model's end is passed on as -1.
    SelectListRow(list, row < model.Size() ? static_cast<int>(row) : -1, true);
}

void CCorruptionPage::DoubleClicked(int row) {
    // Only the row that is also the selected one counts, so an activation of any other row does
    // nothing.
    if (row < 0 || row != SelectedListRow(list) || static_cast<size_t>(row) >= model.Size()) return;
    const uint32_t tag = model.Tag(static_cast<size_t>(row));
    if ((tag & (engine::kTagPacket | engine::kTagDamage)) == 0) return;
    // The history entry carries the row, its tag and the file offset the check stored with that
    // line.
    sheet_.PushHistory(kInfoPage, static_cast<uint32_t>(row), tag, model.FileOffset(static_cast<size_t>(row)));
}

}  // namespace legacy
