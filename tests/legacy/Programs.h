#pragma once
// Either program's window as a test of both makes it.

#include <memory>

#include "engine/Profile.h"
#include "legacy/engine/GlimmetProfile.h"
#include "legacy/sheet/GlimmetWindow.h"
#include "sheet/CodesPage.h"
#include "sheet/SheetProfile.h"
#include "sheet/SheetWindow.h"
#include "tests/sheet/PageRig.h"
#include "tests/support/CompoundBuilder.h"
#include "tests/support/Recording.h"

namespace legacy::testing {

class NoGlimmetDialogs : public GlimmetDialogs {
public:
    bool Scramble(ScrambleChoice&) override { return false; }
};

// The profile goes in before the context is made: a fresh context takes it.
struct ProfileInstalled {
    explicit ProfileInstalled(bool glimmet) {
        engine::InstallProfile(glimmet ? GlimmetProfile() : engine::SalvinoProfile());
    }
    ~ProfileInstalled() { engine::InstallProfile(engine::SalvinoProfile()); }
};

// Salvino's window with its advanced view shown, or Glimmet's; shown and
// started with no document.
struct ProgramWindow {
    bool glimmet;
    inspector::testing::SettingsSandbox settings;
    ProfileInstalled profile;
    testsupport::ScopedContext ctx;
    testsupport::ScopedTempDir dir;
    inspector::testing::PageDialogs dialogs;
    NoGlimmetDialogs own;
    std::unique_ptr<inspector::SheetWindow> window;

    explicit ProgramWindow(bool g) : glimmet(g), profile(g) {
        testsupport::DropDefaultList();
        if (glimmet) {
            window = std::make_unique<GlimmetWindow>(&dialogs, &dialogs.commands, &own);
        } else {
            window =
                std::make_unique<inspector::SheetWindow>(inspector::SalvinoSheetProfile(), &dialogs, &dialogs.commands);
        }
        window->show();
        window->Start("");
        if (!glimmet) sheet().ToggleAdvanced();
    }
    ~ProgramWindow() { window.reset(); }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    inspector::CTabSheet& sheet() { return window->sheet(); }
    inspector::CCodesPage& codes() { return *static_cast<inspector::CCodesPage*>(window->page(inspector::kCodesPage)); }
};

}  // namespace legacy::testing
