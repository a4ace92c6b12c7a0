#pragma once

#include "processor/VornEditorHost.h"

// A VornEditorHost that serves one fixed snapshot and ignores every request, so a benchmark
// measures the component alone.
class SnapshotHost : public VornEditorHost
{
public:
    VornDisplay getDisplay() const override { return display; }
    bool isBoundToHost() const override { return true; }
    vorn::Controls getControls() const override { return display.controls; }
    void setControls(const vorn::Controls&) override {}
    void seekTo(double) override {}
    VornPlayhead playheadNow() const override { return display.playhead; }
    bool isDarkMode() const override { return false; }
    void setDarkMode(bool) override {}
    vorn::ExportResult exportCurrent() override { return {}; }

    VornDisplay display;
};
