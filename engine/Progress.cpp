/*
 * Drives a progress bar through a view made by a host. CProgressDialog keeps its range, step,
 * position and percent text itself and forwards them only when Create obtained a view, so a run
 * without a host still advances. CancelWatch installs itself as the context's progress host while
 * it lives and wraps each view it makes, so that any Cancel sets its own flag. It also drains the
 * outer dialog's press. The destructor restores the host present at construction, so nested
 * watches have to end in the reverse order of their creation.
 */
#include "engine/Progress.h"

#include <cstdint>
#include <utility>

#include "engine/Captions.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"

namespace engine {

CProgressDialog::CProgressDialog(int captionId)
    : captionId_(captionId == 0 ? kCaptionPleaseWait : captionId) {}

// The view re-enables its owner when it goes.
CProgressDialog::~CProgressDialog() = default;

int CProgressDialog::Create(ProgressHost* owner) {
    if (!owner) owner = Ctx().hosts.progress;
    // No host at all: success with no view; the numbers are still kept.
    if (!owner) return 1;
    view_ = owner->Create();
    if (!view_) return 0;
    // The new view starts at the current range, with the position reset to the lower bound.
    view_->SetRange(lower_, upper_);
    view_->SetPosition(lower_);
    position_ = lower_;
    view_->SetTitle(Caption(captionId_));
    return 1;
}

void CProgressDialog::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // A position outside the new range snaps to its lower bound.
    if (position_ < lower_ || position_ > upper_) position_ = lower_;
    if (view_) view_->SetRange(lower, upper);
}

void CProgressDialog::SetStep(int step) { step_ = step; }

void CProgressDialog::Pump() {
    if (!view_) return;
    view_->Pump();
    if (view_->TakeCancel()) cancel_ = true;
}

void CProgressDialog::StepIt() {
    Pump();
    const int64_t range = static_cast<int64_t>(upper_) - lower_;
    int64_t percent = 100;
    if (range > 0) {
        // Past the upper bound the bar starts over from the lower one.
        int64_t next = static_cast<int64_t>(position_) + step_;
        // Wraps modulo the range in either direction; e.g. lower 0, upper 100, position 95, step
        // 10: next 105 becomes 5.
        if (next > upper_ || next < lower_) next = lower_ + ((next - lower_) % range + range) % range;
        position_ = static_cast<int>(next);
        // With a range of zero or less, the percent stays 100.
        percent = (next - lower_) * 100 / range;
        if (percent != 100) percent %= 100;
    }
    if (view_) view_->SetPosition(position_);
    // The text changes a hundred times at most; steps can be millions.
    if (percent == percent_ && !percentText_.empty()) return;
    percent_ = percent;
    std::string text = Format("%d%c", static_cast<int>(percent), '%');
    if (text != percentText_) {
        percentText_ = std::move(text);
        if (view_) view_->SetPercentText(percentText_);
    }
}

bool CProgressDialog::CheckCancel() {
    Pump();
    // Pumping first lets a press still waiting in the view's events be seen.
    return TakeCancel();
}

bool CProgressDialog::TakeCancel() {
    if (view_ && view_->TakeCancel()) cancel_ = true;
    const bool pressed = cancel_;
    // Cleared on read, so each press is reported once.
    cancel_ = false;
    return pressed;
}

// Forwards every call to the host's view; only the cancel query adds behaviour.
class CancelWatch::View final : public ProgressView {
public:
    View(std::unique_ptr<ProgressView> inner, CProgressDialog* outer, bool* pressed)
        : inner_(std::move(inner)), outer_(outer), pressed_(pressed) {}
    void SetTitle(const std::string& t) override { inner_->SetTitle(t); }
    void SetRange(int lower, int upper) override { inner_->SetRange(lower, upper); }
    void SetPosition(int pos) override { inner_->SetPosition(pos); }
    void SetPercentText(const std::string& t) override { inner_->SetPercentText(t); }
    void Pump() override { inner_->Pump(); }
    bool TakeCancel() override {
        // Both are taken: a press of the outer dialog is this one's now.
        const bool own = inner_->TakeCancel();
        const bool c = (outer_ && outer_->TakeCancel()) || own;
        // The flag lives in the watch, so Pressed stays set after the view is gone.
        if (c) *pressed_ = true;
        return c;
    }

private:
    std::unique_ptr<ProgressView> inner_;
    CProgressDialog* outer_;
    bool* pressed_;
};

CancelWatch::CancelWatch(CProgressDialog* outer) : inner_(Ctx().hosts.progress), outer_(outer) {
    // Without an existing host the watch installs nothing and Create is never reached through the
    // context.
    if (inner_) Ctx().hosts.progress = this;
}

CancelWatch::~CancelWatch() {
    if (inner_) Ctx().hosts.progress = inner_;
}

std::unique_ptr<ProgressView> CancelWatch::Create() {
    std::unique_ptr<ProgressView> view = inner_->Create();
    if (!view) return nullptr;
    // The wrapper owns the host's view and points at this watch's flag.
    return std::make_unique<View>(std::move(view), outer_, &pressed_);
}

}  // namespace engine
