#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "platform/UserFolders.h"
#include "tests/waveview/WaveViewFixture.h"
#include "waveview/RulerLabels.h"
#include "waveview/WaveGeometry.h"
#include "waveview/WaveTexts.h"

#include <functional>
#include <set>

using namespace wavetest;

namespace
{

// A waveform area 148 high: centre 74 and 72 pixels of amplitude, one per dB.
constexpr int paintHeight = 196;
constexpr int centre = 74;

bool near(juce::Colour a, juce::Colour b, int tolerance = 4)
{
    const auto close = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.getAlpha(), b.getAlpha()) && close(a.getRed(), b.getRed()) &&
           close(a.getGreen(), b.getGreen()) && close(a.getBlue(), b.getBlue());
}

::testing::AssertionResult pixelIs(const juce::Image& image, int x, int y, juce::Colour expected)
{
    const auto actual = image.getPixelAt(x, y);
    if (near(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString(true)
           << ", expected " << expected.toDisplayString(true);
}

float gainOf(double db)
{
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

class Paint : public WaveViewTest
{
protected:
    Paint() { view.setSize(width, paintHeight); }

    juce::Colour ground() const { return palette().line.withAlpha(0.4f); }
    const family::FamilyPalette& palette() const { return family::familyPalette(view); }

    void showLevels(float level, double thresholdDb, const std::vector<vorn::Segment>& kept = {})
    {
        auto d = clipDisplay(constantEnvelope(10.0, level), segmentsOf(kept));
        host.controls.thresholdDb = static_cast<float>(thresholdDb);
        show(d);
    }

    family::FamilyLookAndFeel lookAndFeel;
};

} // namespace

TEST_F(Paint, DrawsKeptColumnsInTheAccentAndCutOnesGrey)
{
    for (const auto dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        lookAndFeel.setDark(dark);
        view.setLookAndFeel(&lookAndFeel);
        showLevels(1.0f, -45.0, {{0, 5 * 48000}}); // the first half kept
        const auto image = paintView(view);

        const auto cut = ground().overlaidWith(palette().textDim.withAlpha(0.45f));
        for (const auto y : {centre - 60, centre, centre + 60})
        {
            EXPECT_TRUE(pixelIs(image, 200, y, palette().accent));
            EXPECT_TRUE(pixelIs(image, 600, y, cut));
        }
        // 0 dB fills the half-height less 2 pixels.
        EXPECT_TRUE(pixelIs(image, 200, centre - 72, palette().accent));
        EXPECT_TRUE(pixelIs(image, 200, centre - 73, ground()));
        view.setLookAndFeel(nullptr);
    }
}

// A cut part that keeps sound shows it at its depth over the grey of what was there.
TEST_F(Paint, CutPartsThatKeepSoundShowItAtTheirDepth)
{
    lookAndFeel.setDark(false);
    view.setLookAndFeel(&lookAndFeel);
    host.controls.depthDb = -20.0f;
    auto d = clipDisplay(constantEnvelope(10.0, 1.0f), segmentsOf({{0, 5 * 48000}}));
    d.controls.depthDb = -20.0f;
    show(d);
    const auto image = paintView(view);
    const auto grey = palette().textDim.withAlpha(0.45f);
    const auto cut = ground().overlaidWith(grey);
    const auto tinted = ground().overlaidWith(grey.interpolatedWith(palette().accent, 0.3f));
    const auto sound = tinted.overlaidWith(palette().accent.withMultipliedAlpha(0.5f));
    EXPECT_TRUE(pixelIs(image, 200, centre - 60, palette().accent)) << "kept as ever";
    EXPECT_TRUE(pixelIs(image, 600, centre, sound));
    EXPECT_TRUE(pixelIs(image, 600, centre - 50, sound)) << "-20 dB is 52 pixels high";
    EXPECT_TRUE(pixelIs(image, 600, centre - 54, tinted));
    EXPECT_FALSE(pixelIs(image, 600, centre - 54, cut));

    host.controls.depthDb = d.controls.depthDb = -61.0f; // off: the cut is silent, grey again
    show(d);
    EXPECT_TRUE(pixelIs(paintView(view), 600, centre, cut));
    view.setLookAndFeel(nullptr);
}

// Room tone plays at the level of the floor it is taken from, whatever was there and whatever
// the depth; a recording without any keeps its cuts silent and grey.
TEST_F(Paint, CutPartsFilledWithRoomToneShowItAtTheFloorsLevel)
{
    lookAndFeel.setDark(false);
    view.setLookAndFeel(&lookAndFeel);
    auto d = clipDisplay(constantEnvelope(10.0, 1.0f), segmentsOf({{0, 5 * 48000}}));
    d.controls.depthDb = -20.0f;
    d.controls.roomTone = true;
    vorn::ThresholdSuggestion floor;
    floor.missing = vorn::NoSuggestion::noSound;
    floor.noiseFloorDb = -40.0f;
    d.suggestion = floor;
    host.controls = d.controls;
    show(d);
    const auto image = paintView(view);
    const auto grey = palette().textDim.withAlpha(0.45f);
    const auto cut = ground().overlaidWith(grey);
    const auto tinted = ground().overlaidWith(grey.interpolatedWith(palette().accent, 0.3f));
    const auto sound = tinted.overlaidWith(palette().accent.withMultipliedAlpha(0.5f));
    EXPECT_TRUE(pixelIs(image, 200, centre - 60, palette().accent)) << "kept as ever";
    EXPECT_TRUE(pixelIs(image, 600, centre - 30, sound)) << "-40 dB is 32 pixels high";
    EXPECT_TRUE(pixelIs(image, 600, centre - 34, tinted));
    EXPECT_TRUE(pixelIs(image, 600, centre - 50, tinted)) << "not the depth's level";

    d.roomToneMissing = "no quiet steady stretch";
    show(d);
    const auto without = paintView(view);
    EXPECT_TRUE(pixelIs(without, 600, centre, cut)) << "silent, depth aside";
    EXPECT_TRUE(pixelIs(without, 600, centre - 50, cut));
    view.setLookAndFeel(nullptr);
}

// The bars and the dashed lines share one mapping from dB to height.
TEST_F(Paint, ALevelAtTheThresholdReachesTheDashedLines)
{
    for (const auto db : {-60.0, -36.0, -12.0})
    {
        SCOPED_TRACE(db);
        showLevels(gainOf(db), db, {{0, 480000}});
        const auto image = paintView(view);
        const auto top = centre - juce::roundToInt(db + 72.0); // the line's centre

        EXPECT_TRUE(pixelIs(image, 5, top, palette().accent)); // between two dashes
        EXPECT_TRUE(pixelIs(image, 5, top - 1, ground()));
        EXPECT_FALSE(near(image.getPixelAt(1, top - 1), ground())); // the dash above the edge
        EXPECT_TRUE(pixelIs(image, 1, top + 3, palette().accent));
        EXPECT_TRUE(pixelIs(image, 1, top - 3, ground()));
    }
}

TEST_F(Paint, ThresholdsAtOrBelowTheFloorPutBothLinesOnTheCentre)
{
    for (const auto db : {-72.0, -90.0})
    {
        SCOPED_TRACE(db);
        showLevels(0.0f, db);
        const auto image = paintView(view);
        // Column 1 carries a dash, column 5 none: they differ only at the centre.
        for (int y = 12; y < centre * 2 - 12; ++y) // away from the rounded corners
        {
            if (std::abs(y - centre) > 1)
            {
                EXPECT_EQ(image.getPixelAt(1, y), image.getPixelAt(5, y)) << "y " << y;
            }
        }
        EXPECT_NE(image.getPixelAt(1, centre), image.getPixelAt(5, centre));
    }
}

TEST_F(Paint, KeepsTheThresholdPillBelowTheTop)
{
    struct Case
    {
        double db;
        int pillTop;
    };
    for (const auto& c : {Case{0.0, 4}, Case{-10.0, 4}, Case{-30.0, centre - 42 - 10}})
    {
        SCOPED_TRACE(c.db);
        showLevels(0.0f, c.db);
        const auto image = paintView(view);
        EXPECT_TRUE(pixelIs(image, width - 36, c.pillTop + 1, palette().knob));
        EXPECT_FALSE(near(image.getPixelAt(width - 36, c.pillTop - 1), palette().knob));
    }
}

// Just left of the view, only the marker's inner 2 pixels show, on the centre.
TEST_F(Paint, ShowsASliverOfTheEdgeMarkerForAPlayheadOffScreen)
{
    showLevels(0.0f, -45.0);
    view.zoomBy(4.0);    // 3.75 s to 6.25 s
    view.toggleFollow(); // the view stays where it is
    struct Case
    {
        double seconds;
        int inner, outer; // x of the sliver and of the first pixel beyond it
    };
    for (const auto& c : {Case{3.7, 1, 2}, Case{6.3, width - 2, width - 3}})
    {
        SCOPED_TRACE(c.seconds);
        host.playhead = {true, true, c.seconds, false};
        view.setDisplay(host.getDisplay(), true);
        const auto image = paintView(view);
        const auto marker = ground().overlaidWith(palette().text.withAlpha(0.8f));
        const auto edge = c.inner == 1 ? 0 : width - 1;
        for (const auto x : {edge, c.inner})
        {
            EXPECT_TRUE(pixelIs(image, x, centre - 3, marker));
            EXPECT_TRUE(pixelIs(image, x, centre + 3, marker));
            EXPECT_TRUE(pixelIs(image, x, centre - 9, ground()));
        }
        EXPECT_TRUE(pixelIs(image, c.outer, centre - 3, ground()));
    }
}

// Each message stands alone: no levels, no ruler, no overview.
TEST_F(Paint, ShowsEachMessageWithNothingElse)
{
    auto noEnvelope = clipDisplay(constantEnvelope(1.0, 0.5f));
    noEnvelope.envelope = nullptr;
    auto emptyEnvelope = clipDisplay(envelopeOf({}));
    emptyEnvelope.regionEnd = 48000;
    struct Case
    {
        const char* name;
        VornDisplay display;
        bool bound;
    };
    const Case cases[] = {
        {"not connected, with a clip", clipDisplay(constantEnvelope(1.0, 1.0f)), false},
        {"no clip", VornDisplay(), true},
        {"no envelope yet", noEnvelope, true},
        {"an empty envelope", emptyEnvelope, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(c.display, c.bound);
        const auto image = paintView(view);
        double textInk = 0.0;
        for (int y = 8; y < paintHeight - 56; ++y)
            for (int x = 24; x < width - 24; ++x)
                textInk += near(image.getPixelAt(x, y), ground()) ? 0.0 : 1.0;
        EXPECT_GT(textInk, 200.0);
        // The message has the whole view: its ground goes down to the bottom, with no ruler
        // ticks or overview on it.
        for (int y = paintHeight - 24; y < paintHeight - 12; ++y)
            for (int x = 12; x < width - 12; x += 3)
                ASSERT_TRUE(pixelIs(image, x, y, ground())) << "x " << x << ", y " << y;
    }
}

// A second over 800 pixels labels every tenth (formatTime then shows tenths).
TEST(Ruler, SpacesLabelsAtLeast80PixelsApart)
{
    struct Case
    {
        double span;
        int width;
        double step;
    };
    const Case cases[] = {{1.0, 800, 0.1},         {0.25, 2320, 0.01},
                          {1.0, 799, 0.2},         {3600.0, 2320, 300.0},
                          {3600.0, 80, 3600.0},    {3600.0 * 1.0001, 80, 7200.0},
                          {86400.0, 400, 21600.0}, {86400.0, 200, 43200.0},
                          {86400.0, 80, 86400.0},  {86400.0 * 3.5, 80, 86400.0 * 4.0}};
    for (const auto& c : cases)
        EXPECT_EQ(vornwave::rulerStep(c.span, c.width), c.step) << c.span << " s, " << c.width;
}

TEST(WaveTexts, NameTheWayOutAndTheUsersOwnLog)
{
    const auto log = vornplatform::logFile().getFullPathName();
    const auto message = vornwave::notConnectedMessage(log);
    EXPECT_TRUE(message.endsWith(": " + log)) << message;
    EXPECT_TRUE(log.startsWith(juce::SystemStats::getEnvironmentVariable("XDG_STATE_HOME", "?")));
    EXPECT_TRUE(message.contains("zr-tarrow edit"));
    EXPECT_TRUE(vornwave::viewTooltip().contains("Ctrl + scroll"));
    EXPECT_EQ(vornwave::readingMessage("Take 1"), "Reading \"Take 1\"...");
}

// In the smallest editor (480 x 500) the view is 400 x 126. The longest message must be drawn
// there in as many lines as it takes at full width, not squeezed into fewer.
TEST_F(Paint, TheLongestMessageGetsAllItsLinesInTheSmallestView)
{
    constexpr int w = 400, h = 126;
    view.setSize(w, h);
    show(clipDisplay(constantEnvelope(1.0, 1.0f)), false);
    const auto image = paintView(view);

    const auto text = vornwave::notConnectedMessage(vornplatform::logFile().getFullPathName());
    const auto font = family::familyFont(12.5f, true);
    const auto area = vornwave::messageArea(w, h);
    juce::GlyphArrangement wrapped;
    wrapped.addJustifiedText(font, text, 0.0f, 0.0f, static_cast<float>(area.getWidth()),
                             juce::Justification::centred);
    std::set<int> baselines;
    for (int i = 0; i < wrapped.getNumGlyphs(); ++i)
        baselines.insert(juce::roundToInt(wrapped.getGlyph(i).getBaselineY()));

    // Lines drawn: runs of rows with ink, apart from the ground.
    int drawn = 0;
    bool inLine = false;
    for (int y = 0; y < h; ++y)
    {
        bool ink = false;
        for (int x = area.getX(); x < area.getRight() && !ink; ++x)
            ink = !near(image.getPixelAt(x, y), ground(), 24);
        drawn += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    EXPECT_GE(baselines.size(), 4u);
    EXPECT_EQ(static_cast<size_t>(drawn), baselines.size());
}

TEST_F(Paint, KeepsTheOverviewWindowAtLeastFourPixelsWide)
{
    struct Case
    {
        const char* name;
        double seconds;
        int columns; // the window's width, handles included
    };
    const Case cases[] = {{"an hour at the smallest span", 3600.0, 4},
                          {"shorter than the smallest span", 0.2, width}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        show(clipDisplay(constantEnvelope(c.seconds, 0.0f)));
        view.zoomBy(1.0e9);
        juce::MouseWheelDetails home{};
        home.deltaY = 1.0e5f; // pans to the clip's start
        view.mouseWheelMove(mouse(view, 0.0f, 10.0f, 0.0f, 10.0f), home);
        const auto image = paintView(view);
        const auto row = paintHeight - 10; // below the centre line, above the rounded corners
        const auto handle = palette().text.withAlpha(0.8f);
        std::vector<int> dark;
        for (int x = 0; x < width; ++x)
            if (image.getPixelAt(x, row).getPerceivedBrightness() <
                handle.getPerceivedBrightness() + 0.15f)
                dark.push_back(x);
        ASSERT_FALSE(dark.empty());
        EXPECT_EQ(dark.back() - dark.front() + 1, c.columns);
        EXPECT_EQ(dark.front(), 0);
    }
}

// A view that has kept its picture of the clip draws the same after a change as a view that
// never saw the state before it.
TEST_F(Paint, AKeptPictureFollowsEveryChange)
{
    struct Case
    {
        const char* change;
        std::function<void(VornWaveView&, VornDisplay&)> apply;
    };
    const std::vector<Case> cases{
        {"threshold", [](VornWaveView&, VornDisplay& d) { d.controls.thresholdDb = -20.0f; }},
        {"segments",
         [](VornWaveView&, VornDisplay& d) {
             d.segments = segmentsOf({{48000, 96000}});
         }},
        {"hovered control",
         [](VornWaveView& v, VornDisplay&) { v.setHover(VornWaveView::tailControl, "Tail"); }},
        {"zoom", [](VornWaveView& v, VornDisplay&) { v.zoomBy(2.0); }},
    };
    const auto before = []
    {
        auto d = clipDisplay(constantEnvelope(10.0, 0.3f), segmentsOf({{0, 240000}}));
        d.controls.thresholdDb = -45.0f;
        return d;
    }();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        VornWaveView seen{host}, fresh{host};
        for (auto* v : {&seen, &fresh})
        {
            v->stopTimer();
            v->setSize(width, paintHeight);
            v->setDisplay(before, true);
        }
        paintView(seen);
        paintView(seen); // the second paint of the same state keeps the picture

        auto after = before;
        c.apply(seen, after);
        c.apply(fresh, after);
        seen.setDisplay(after, true);
        fresh.setDisplay(after, true);
        paintView(fresh);

        const auto kept = paintView(seen), drawn = paintView(fresh);
        int differing = 0;
        for (int y = 0; y < paintHeight; ++y)
            for (int x = 0; x < width; ++x)
                differing += kept.getPixelAt(x, y) != drawn.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

namespace
{

// Records what a component asks to have repainted, in place of a window.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    bool everything = false;
    juce::RectangleList<int> areas;
};

} // namespace

// At a playback tick of a still view only strips around the old and new playhead are
// repainted, and repainting just them gives the picture of a whole paint.
TEST_F(Paint, APlaybackTickRepaintsOnlyWhereThePlayheadWasAndIs)
{
    struct Case
    {
        const char* name;
        double from, to; // seconds on the 10-second clip
        bool zoomed;     // following scrolls a zoomed view: everything is repainted
        bool strips;
    };
    const Case cases[] = {
        {"across the middle", 4.0, 4.3, false, true},
        {"into the pill's left limit", 0.5, 0.1, false, true},
        {"into the pill's right limit", 9.5, 9.98, false, true},
        {"scrolled by following", 4.0, 5.5, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VornWaveView v{host};
        v.stopTimer();
        v.setSize(width, paintHeight);
        v.setVisible(true); // a hidden component asks for no repaint
        host.playhead = {true, true, c.from, true};
        v.setDisplay(host.getDisplay(), true);
        if (c.zoomed)
            v.zoomBy(4.0);
        paintView(v);
        auto picture = paintView(v); // through the kept still layer, like every later paint

        auto* recorder = new RepaintRecorder; // owned by the view from here
        v.setCachedComponentImage(recorder);
        recorder->everything = false; // installing it repaints everything once
        recorder->areas.clear();
        host.playhead.seconds = c.to;
        v.timerCallback();
        const auto everything = recorder->everything;
        const auto areas = recorder->areas;
        v.setCachedComponentImage(nullptr);

        EXPECT_EQ(everything, !c.strips);
        if (!c.strips)
            continue;
        ASSERT_FALSE(areas.isEmpty());
        const auto bounds = areas.getBounds();
        EXPECT_LT(bounds.getWidth() * paintHeight / 4, width * paintHeight) << "a few strips";
        for (const auto& area : areas)
        {
            picture.clear(area); // what the editor beneath repaints, as the view is not opaque
            juce::Graphics g(picture);
            g.reduceClipRegion(area);
            v.paint(g);
        }
        // Shadows and text drawn within a clip may round a unit apart.
        const auto whole = paintView(v);
        int differing = 0;
        for (int y = 0; y < paintHeight; ++y)
            for (int x = 0; x < width; ++x)
                differing += near(picture.getPixelAt(x, y), whole.getPixelAt(x, y), 2) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

namespace
{

// An opaque parent with something beneath the view, as the editor's background and card.
struct OpaqueParent : juce::Component
{
    OpaqueParent() { setOpaque(true); }
    void paint(juce::Graphics& g) override
    {
        g.setGradientFill(juce::ColourGradient(juce::Colours::darkblue, 0.0f, 0.0f,
                                               juce::Colours::orange, 0.0f,
                                               static_cast<float>(getHeight()), false));
        g.fillAll();
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.fillRoundedRectangle(getLocalBounds().reduced(10).toFloat(), 10.0f);
    }
};

// The parent, then the view drawn over it at its place.
juce::Image paintScene(OpaqueParent& parent, VornWaveView& view, juce::Point<int> at)
{
    juce::Image image(juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    parent.paint(g);
    g.setOrigin(at);
    g.reduceClipRegion(view.getLocalBounds());
    view.paint(g);
    return image;
}

} // namespace

TEST_F(Paint, OverAnOpaqueParentTheViewIsOpaqueAndPaintsWhatWouldShowThrough)
{
    OpaqueParent parent;
    parent.setSize(width + 40, paintHeight + 60);
    const juce::Point<int> at{20, 30};
    VornWaveView inside{host};
    inside.stopTimer();
    parent.addAndMakeVisible(inside);
    inside.setBounds({at.x, at.y, width, paintHeight});
    EXPECT_TRUE(inside.isOpaque());
    EXPECT_FALSE(view.isOpaque()) << "without a parent nothing is known of what lies beneath";

    host.playhead = {true, true, 3.0, true};
    show(clipDisplay(constantEnvelope(10.0, 0.3f), segmentsOf({{0, 240000}})));
    inside.setDisplay(host.getDisplay(), true);

    // The first paint draws directly, the second through the kept picture; a clip not yet
    // read paints the message over the parent's look.
    for (const auto* pass : {"direct", "kept", "reading"})
    {
        SCOPED_TRACE(pass);
        if (juce::String(pass) == "reading")
        {
            auto reading = host.getDisplay();
            reading.envelope = nullptr;
            view.setDisplay(reading, true);
            inside.setDisplay(reading, true);
        }
        const auto expected = paintScene(parent, view, at);
        juce::Image actual(juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g(actual);
            g.setOrigin(at);
            g.setColour(juce::Colours::white.withAlpha(0.3f)); // as a parent may leave it
            inside.paint(g); // opaque: nothing of the parent is painted beneath it
        }
        int differing = 0;
        for (int y = at.y; y < at.y + paintHeight; ++y)
            for (int x = at.x; x < at.x + width; ++x)
                differing += near(actual.getPixelAt(x, y), expected.getPixelAt(x, y), 2) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

namespace
{

// Columns of the rows top..bottom-1 between x0 and x1-1 where anything is drawn.
int inkedColumns(const juce::Image& image, int x0, int x1, int top, int bottom)
{
    int inked = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, image.getWidth()); ++x)
        for (int y = top; y < bottom; ++y)
            if (image.getPixelAt(x, y).getAlpha() > 40)
            {
                ++inked;
                break;
            }
    return inked;
}

} // namespace

// Every label of the ruler is drawn whole inside the view, the first and last moved in, and a
// label the playhead's pill would half cover is left out rather than cut to a stray digit.
TEST_F(Paint, RulerLabelsAreWholeAndClearOfThePill)
{
    const auto ruler = vornwave::rulerArea(width, paintHeight).toFloat();
    const auto textTop = static_cast<int>(ruler.getY()) + 5;
    const auto textBottom = static_cast<int>(ruler.getBottom());
    const auto labels = vornwave::rulerLabels(0.0, 10.0, width, ruler);
    ASSERT_GE(labels.size(), 5u);
    EXPECT_EQ(labels.front().text, "0:00");
    EXPECT_EQ(labels.back().text, "0:10");
    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_GE(labels[i].box.getX(), 0.0f) << labels[i].text;
        EXPECT_LE(labels[i].box.getRight(), static_cast<float>(width)) << labels[i].text;
        if (i > 0)
        {
            EXPECT_GT(labels[i].box.getX(), labels[i - 1].box.getRight()) << labels[i].text;
        }
    }

    showLevels(0.5f, -45.0);
    const auto whole = paintView(view);
    // "0:00" is as wide as the font makes it, not half of it.
    const auto zeroWidth = vornwave::rulerFont().getStringWidthFloat("0:00");
    EXPECT_GE(static_cast<float>(inkedColumns(whole, 0, 40, textTop, textBottom)),
              zeroWidth - 3.0f);
    EXPECT_GE(static_cast<float>(inkedColumns(whole, width - 40, width, textTop, textBottom)),
              vornwave::rulerFont().getStringWidthFloat("0:10") - 3.0f);

    // The playhead's pill over the left half of the label of 0:05.
    const auto& five = labels[labels.size() / 2];
    ASSERT_EQ(five.text, "0:05");
    auto d = host.display;
    host.playhead = {true, true, (five.tickX - 36.0) / width * 10.0, false};
    show(d);
    const auto pill = vornwave::rulerPillBox(static_cast<float>((five.tickX - 36.0)), width, ruler);
    ASSERT_TRUE(pill.intersects(five.box));
    const auto covered = paintView(view);
    EXPECT_EQ(inkedColumns(covered, static_cast<int>(pill.getRight()) + 1,
                           static_cast<int>(five.box.getRight()) + 2, textTop, textBottom),
              0);
}

// A picture kept at one scale and drawn at another goes soft. At any scale of the display the
// steady state, the second paint of the same state, must equal a direct paint at that scale.
TEST_F(Paint, TheKeptPictureIsAsSharpAsADirectPaintAtTheDisplaysScale)
{
    const auto d = []
    {
        auto c = clipDisplay(constantEnvelope(10.0, 0.3f), segmentsOf({{0, 240000}}));
        c.playhead = {true, true, 4.0, false};
        return c;
    }();
    for (const auto scale : {2.0f, 1.5f, 1.0f})
    {
        SCOPED_TRACE(scale);
        const auto paintAt = [&](VornWaveView& v)
        {
            juce::Image image(juce::Image::ARGB, juce::roundToInt(width * scale),
                              juce::roundToInt(paintHeight * scale), true,
                              juce::SoftwareImageType());
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            v.paint(g);
            return image;
        };
        VornWaveView steady{host}, fresh{host};
        for (auto* v : {&steady, &fresh})
        {
            v->stopTimer();
            v->setSize(width, paintHeight);
            v->setDisplay(d, true);
        }
        paintAt(steady);
        const auto kept = paintAt(steady);
        const auto direct = paintAt(fresh);
        int differing = 0;
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
                differing += kept.getPixelAt(x, y) != direct.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}
