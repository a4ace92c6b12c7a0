#pragma once

#include "processor/VornEditorHost.h"
#include "waveview/Column.h"
#include "waveview/ViewRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The displayed clip as a level display with its threshold, playhead, ruler and overview, and
// the mouse, zoom and follow behaviour on it. Times are seconds from the clip's start. The
// editor feeds it snapshots; it calls the host only to seek and to set the threshold.
// Message thread only.
class VornWaveView : public juce::Component, public juce::Timer, public juce::SettableTooltipClient
{
public:
    // The last columns computed for one strip and what they were computed from. The envelope
    // and segments are held, so a new list can never take the address of the one keyed here.
    struct Cache
    {
        std::shared_ptr<const vorn::Envelope> envelope;
        std::shared_ptr<const std::vector<vorn::Segment>> segments;
        long long regionStart = 0;
        double sampleRate = 0.0;
        double from = 0.0, to = 0.0;
        int count = 0;
        std::vector<vorn::Column> columns;
    };

    enum HoveredControl
    {
        noControl,
        thresholdControl,
        preRollControl,
        tailControl,
        minSilenceControl,
        fadeControl
    };

    explicit VornWaveView(VornEditorHost& host);
    ~VornWaveView() override;

    // The editor's snapshot and whether the processor is bound to the host's document. A new
    // clip is shown whole.
    void setDisplay(const VornDisplay& display, bool bound);
    // The trim control the user points at or holds, and the chip's text.
    void setHover(int control, const juce::String& text);
    // Zooms about the centre of the view; above 1 zooms in.
    void zoomBy(double factor);
    void showAll();
    void toggleFollow();
    bool canZoomOut() const;
    bool canZoomIn() const;
    bool isFollowing() const { return follow; }
    // Applies a pending seek and the follow rule to the current playhead reading.
    void updatePlayhead();

    // Polls the playhead while it plays; runs only then.
    void timerCallback() override;
    // The millisecond counter that spaces scrub seeks; replaceable so a test can drive time.
    void setClock(std::function<juce::uint32()> newClock) { clock = std::move(newClock); }

    // Columns for from..to (seconds) over count pixels, from the cache when its key matches.
    const std::vector<vorn::Column>& columnsFor(Cache& cache, double from, double to, int count);
    void drawColumns(juce::Graphics&, juce::Rectangle<float> area,
                     const std::vector<vorn::Column>& columns, float alphaScale) const;

    bool isDrawable() const;
    const VornDisplay& getDisplay() const { return display; }
    const vornwave::ViewRange& getView() const { return view; }
    const Cache& getWaveCache() const { return waveCache; }
    const Cache& getOverviewCache() const { return overviewCache; }

    void paint(juce::Graphics&) override;
    void parentHierarchyChanged() override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify(const juce::MouseEvent&, float scale) override;

    // Moves the host's playhead to the time under the pointer.
    void seekFromMouse(const juce::MouseEvent&);
    // The threshold line's context menu for the shown clip.
    juce::PopupMenu thresholdMenu();

private:
    enum DragMode
    {
        noDrag,
        thresholdDrag,
        panDrag,
        overviewMove,
        overviewStartEdge,
        overviewEndEdge,
        scrubDrag
    };

    // What the still part of a clip's picture (ground, columns, threshold, marks) is drawn from.
    struct LayerKey
    {
        juce::Rectangle<int> bounds;
        juce::Point<int> parentSize;
        bool opaque = false;
        float scale = 1.0f; // physical pixels per logical one
        double start = 0.0, span = 0.0, total = 0.0;
        // Held weakly and compared by owner: a new list is never taken for a freed one whose
        // address it got, and the key keeps no freed envelope in memory.
        std::weak_ptr<const vorn::Envelope> envelope;
        std::weak_ptr<const std::vector<vorn::Segment>> segments;
        long long regionStart = 0, regionEnd = 0;
        double sampleRate = 0.0;
        float thresholdDb = 0.0f;
        float depthDb = 0.0f;
        float roomToneLevel = 0.0f;
        int hoveredControl = 0;
        juce::uint32 line = 0, accent = 0, text = 0, textDim = 0, knob = 0, surface = 0;
        bool operator==(const LayerKey&) const;
    };

    // Repaints where the playhead p is drawn; false when that is not a few strips.
    bool repaintPlayheadMarks(const VornPlayhead& p);
    void paintMessage(juce::Graphics&, const juce::String& text) const;
    void paintClip(juce::Graphics&);
    LayerKey layerKeyNow(float scale) const;
    void drawStillLayer(juce::Graphics&);
    // The parent's own look beneath the view, when the view is opaque.
    void paintBeneath(juce::Graphics&);
    void drawGround(juce::Graphics&, int waveH) const;
    void drawThreshold(juce::Graphics&, int waveH) const;
    void drawControlMarks(juce::Graphics&, int waveH) const;
    void drawThresholdPill(juce::Graphics&, int waveH) const;
    void drawPlayhead(juce::Graphics&, int waveH) const;
    void drawRulerTicks(juce::Graphics&, juce::Rectangle<float> area) const;
    void drawRulerLabels(juce::Graphics&, juce::Rectangle<float> area) const;
    // Where the ruler's pill is drawn, when it is.
    std::optional<juce::Rectangle<float>> rulerPill(const VornPlayhead& p,
                                                    juce::Rectangle<float> area) const;
    void drawRulerPill(juce::Graphics&, juce::Rectangle<float> area) const;
    void drawOverview(juce::Graphics&, juce::Rectangle<float> area);
    void drawOverviewPlayhead(juce::Graphics&, juce::Rectangle<float> area) const;

    double xOfTime(double seconds) const; // in the waveform area and the ruler
    double xOfSample(long long sample) const;
    double timeOfOverviewX(int x) const;
    void setThreshold(float thresholdDb);
    void setThresholdOf(const juce::String& clipId, float thresholdDb);
    void setThresholdFromY(int y);
    void zoomAboutPointer(double x, double factor);

    VornEditorHost& host;
    VornDisplay display;
    int hoveredControl = noControl;
    juce::String hoverText;
    bool bound = false;
    vornwave::ViewRange view;
    const vorn::Envelope* framedEnvelope = nullptr; // the clip the view was last fitted to
    long long framedStart = -1, framedEnd = -1;
    int dragMode = noDrag;
    juce::String dragClip; // the clip a drag of the threshold line began on
    vornwave::ViewRange viewAtDown = view;
    int downX = 0;
    double lastPlayhead = 0.0;
    double seekOrigin = 0.0;   // host playhead when the pending seek began
    double pendingSeek = -1.0; // not yet confirmed by the host; negative: none
    bool follow = true;
    bool userScrolled = false; // suspends following until playback starts again
    bool wasPlaying = false;
    juce::uint32 lastSeekMs = 0;
    Cache waveCache;
    Cache overviewCache;
    // The still layer, kept once two paints in a row draw the same one: a playing, unscrolled
    // view then only blends it and draws what moves. A scrolling view draws directly. It is
    // kept at the display's physical pixels, and only where those are a whole number per
    // logical pixel: a picture at any other scale could not match a direct paint.
    juce::Image stillLayer;
    LayerKey stillLayerKey;
    LayerKey lastPaintedKey;
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornWaveView)
};
