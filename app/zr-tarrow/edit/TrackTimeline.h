#pragma once

#include "EnvelopePeaks.h"
#include "TrackSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace zrtarrow
{

// The track across the top of the window, under a time ruler: every clip at its place with its
// waveform (the kept parts in the accent colour, the cut ones dimmed), its name, the selected
// clip outlined, and the playhead. A clip whose recording is missing keeps its place as a
// narrow block of its own, marked missing. It zooms (Ctrl+wheel, or zoomBy) and scrolls (the
// wheel, the scroll bar), and follows the playhead while it plays unless the user scrolled.
// A click selects the clip under it and moves the playhead there, one on a missing clip asks
// for its recording; a clip dragged along the track moves among the others, and one dragged
// out of it goes.
class TrackTimeline : public juce::Component, private juce::ScrollBar::Listener
{
public:
    explicit TrackTimeline(const TrackSource& track);
    ~TrackTimeline() override;

    std::function<void(int clip, long long position)> onClick;
    std::function<void(size_t missingIndex)> onMissingClick;
    std::function<void(int from, int to)> onMove;
    std::function<void(int clip)> onDragOut;

    // While playing, the view pages along with the playhead unless the user scrolled.
    void setPlayhead(long long samples, bool playing);
    // The next play follows the playhead again.
    void followAgain() { userScrolled = false; }

    // The sample under x, and the clip there (-1 for none).
    long long positionAt(float x) const;
    int clipAt(long long position) const;
    float xOf(long long position) const;

    // Zoom in pixels per sample; the fit shows the whole track and keeps doing so.
    void zoomBy(double factor, float aroundX);
    void zoomToFit();
    bool isFit() const { return fit; }
    double getZoom() const;
    // The first pixel of the track in view.
    double getScroll() const { return scroll; }
    void scrollTo(double trackPixels);

    // Where each clip lies across the view, in track order: a clip of the track, or a
    // missing one.
    struct Span
    {
        float left = 0.0f, right = 0.0f;
        int clip = -1;
        int missing = -1;
    };
    std::vector<Span> layout() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event,
                        const juce::MouseWheelDetails& wheel) override;

    static constexpr int rulerHeight = 22;
    static constexpr int scrollBarHeight = 10;
    static constexpr float margin = 8.0f;

private:
    void scrollBarMoved(juce::ScrollBar*, double newRangeStart) override;
    float missingWidth() const;
    double totalWidth() const;
    double visibleWidth() const;
    void updateScrollBar();
    juce::Rectangle<float> clipArea() const;
    // Everything the picture of the ruler and the clips depends on.
    std::vector<double> pictureKey(const std::vector<Span>& spans, float scale) const;
    void paintRuler(juce::Graphics& g);
    void paintClip(juce::Graphics& g, const Span& span);
    void paintWaveform(juce::Graphics& g, int index, juce::Rectangle<float> band);
    const EnvelopePeaks* peaksOf(int index) const;
    void paintMissing(juce::Graphics& g, const Span& span);
    // Where a clip dropped at x goes among the others.
    int dropIndex(float x) const;

    const TrackSource& track;
    // Each clip's peaks, made once per envelope the plug-in publishes.
    mutable std::map<int, EnvelopePeaks> peaks;
    long long playhead = 0;
    bool fit = true;
    double zoom = 0.0; // pixels per sample, unless fit
    double scroll = 0.0;
    bool userScrolled = false;
    int dragged = -1;
    bool dragging = false;
    juce::Point<float> dragAt;
    juce::ScrollBar scrollBar{false};
    juce::Image picture;
    std::vector<double> drawnKey;
};

} // namespace zrtarrow
