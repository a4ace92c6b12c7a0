/*
 * Builds one themed page of widgets held in fixed states, so a whole kit can be judged from a
 * single still picture. The constructor sets the widgets up, then sets the panel's size, which
 * runs resized() to place them, and only then fakes the hover on the switches. paint() draws the
 * background, the captions and the samples that are not components: chips, ruler, palette and
 * type. Both resized() and paint() take their heights from the same row constants, so a caption
 * and its widgets move together. Colours come from the palette of the panel's own look-and-feel,
 * whose theme is chosen at construction.
 */
#include "app/kit-gallery/GalleryPanel.h"

#include "family/Drawing.h"
#include "family/FamilyFont.h"
#include "family/FormatTime.h"
#include "family/NoKeysOnButtons.h"

namespace
{

constexpr int margin = 24;

// Caption rows, from the top of the panel.
constexpr int buttonsY = 64;
constexpr int togglesY = 128;
constexpr int slidersY = 192;
constexpr int rotariesY = 250;
constexpr int switchesY = 370;
constexpr int chipsY = 434;
constexpr int paletteY = 520;
constexpr int typeY = 642;

// Gives the content area under a caption. Captions are 14 high and content starts 18 below the
// caption's top, which leaves a gap of 4. For example, row(buttonsY, 30) is x 24, y 82, width 472,
// height 30.
juce::Rectangle<int> row(int y, int height)
{
    return {margin, y + 18, GalleryPanel::width - 2 * margin, height};
}

} // namespace

GalleryPanel::GalleryPanel(bool dark)
{
    lookAndFeel.setDark(dark);
    // The component keeps only a pointer to this member, so the destructor has to take it away
    // again.
    setLookAndFeel(&lookAndFeel);

    const char* const buttonTexts[] = {"Export", "Hovered", "Pressed", "Quiet", "Disabled"};
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i].setButtonText(buttonTexts[i]);
        addAndMakeVisible(buttons[i]);
    }
    // No pointer visits the panel while it is painted, so the hovered and pressed looks are forced
    // through the button state.
    buttons[1].setState(juce::Button::buttonOver);
    buttons[2].setState(juce::Button::buttonDown);
    buttons[3].getProperties().set("quiet", true);
    buttons[4].setEnabled(false);

    toggleOn.setToggleState(true, juce::dontSendNotification);
    for (auto* c : std::initializer_list<juce::Component*>{&toggleOn, &toggleOff, &bypassOff,
                                                           &theme, &helpOn, &helpOff})
        addAndMakeVisible(c);

    linear.setSliderStyle(juce::Slider::LinearHorizontal);
    linear.setRange(0.0, 1.0);
    linear.setValue(0.35, juce::dontSendNotification);
    bipolarLinear.setSliderStyle(juce::Slider::LinearHorizontal);
    bipolarLinear.setRange(-10.0, 30.0);
    // The range has to come first: a slider clamps its value to the current range, and the default
    // of 0 to 10 would turn 22 into 10.
    bipolarLinear.setValue(22.0, juce::dontSendNotification);
    for (auto* s : {&linear, &bipolarLinear})
    {
        s->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        addAndMakeVisible(s);
    }

    // A one-sided value, a bipolar one below zero, a leaf one, and one at its origin.
    const double ranges[][3] = {
        {0.0, 1.0, 0.7}, {-24.0, 24.0, -10.0}, {0.0, 1.0, 0.5}, {-24.0, 24.0, 0.0}};
    // Each row of the table holds minimum, maximum and value, matched to the knobs by index. The
    // loop runs over the knobs, so the table needs at least as many rows as there are rotaries.
    for (size_t i = 0; i < rotaries.size(); ++i)
    {
        auto& r = rotaries[i];
        r.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        r.setTextBoxStyle(juce::Slider::TextBoxBelow, true, 70, 18);
        r.setRange(ranges[i][0], ranges[i][1], 0.1);
        r.setValue(ranges[i][2], juce::dontSendNotification);
        addAndMakeVisible(r);
    }
    rotaries[2].getProperties().set("leaf", true);

    for (auto* s : {&trough, &pills})
    {
        s->labels = {"Ends only", "All silences"};
        addAndMakeVisible(s);
    }
    // The trough selects its second segment, while the pills keep the selection they start with.
    trough.setSelected(1);
    pills.pills = true;

    label.setText("Label in the kit's light face", juce::dontSendNotification);
    addAndMakeVisible(label);

    strip.toggle.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(strip);

    family::noKeysOnButtons(*this);
    // The children were made before the look-and-feel reached them: their text boxes take its
    // colours only now.
    sendLookAndFeelChange();
    // Changing the size calls resized() at once, so the children have their bounds when the next
    // lines run.
    setSize(width, height);

    // Hover shows only once the switches have their size.
    const auto now = juce::Time::getCurrentTime();
    // The events are made by hand and passed straight to the switches. Each switch is 220 wide and
    // 30 high, so x 40 falls in the left half of the trough, x 180 in the right half of the pills,
    // and y 10 inside both.
    for (auto [s, x] : {std::pair{&trough, 40.0f}, std::pair{&pills, 180.0f}})
        s->mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, 10.0f},
                                      {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, s, s, now, {x, 10.0f}, now,
                                      0, false));
}

GalleryPanel::~GalleryPanel()
{
    // The look-and-feel is a member and is destroyed before the Component base, which must not be
    // left pointing at it.
    setLookAndFeel(nullptr);
}

// Cuts each row into slices from its ends. The removeFrom calls shrink the row as they go, so
// their order is the order on screen.
void GalleryPanel::resized()
{
    auto buttonRow = row(buttonsY, 30);
    for (auto& b : buttons)
    {
        // Five buttons of 84 with gaps of 8 take 460 of the row's 472.
        b.setBounds(buttonRow.removeFromLeft(84));
        buttonRow.removeFromLeft(8);
    }

    auto toggleRow = row(togglesY, 28);
    toggleOn.setBounds(toggleRow.removeFromLeft(92));
    toggleRow.removeFromLeft(8);
    toggleOff.setBounds(toggleRow.removeFromLeft(92));
    toggleRow.removeFromLeft(8);
    // The bypass toggle is 26 high in a row of 28, so centring leaves 1 above and below.
    bypassOff.setBounds(toggleRow.removeFromLeft(84).withSizeKeepingCentre(84, 26));
    toggleRow.removeFromLeft(24);
    theme.setBounds(toggleRow.removeFromLeft(28));
    toggleRow.removeFromLeft(16);
    helpOn.setBounds(toggleRow.removeFromLeft(28));
    toggleRow.removeFromLeft(8);
    // The gallery paints the whole panel a second time, clipped to these bounds, with pop-up help
    // off. Anything that overlapped this button would be drawn in that state too.
    helpOff.setBounds(toggleRow.removeFromLeft(28));

    auto sliderRow = row(slidersY, 40);
    linear.setBounds(sliderRow.removeFromLeft(230));
    bipolarLinear.setBounds(sliderRow.removeFromRight(230));

    auto rotaryRow = row(rotariesY, 92);
    for (auto& r : rotaries)
    {
        // Four knobs with their gaps take 4 * (90 + 26) = 464 of 472. The text box uses 18 of the
        // height of 92.
        r.setBounds(rotaryRow.removeFromLeft(90));
        rotaryRow.removeFromLeft(26);
    }

    auto switchRow = row(switchesY, 30);
    trough.setBounds(switchRow.removeFromLeft(220));
    pills.setBounds(switchRow.removeFromRight(220));

    label.setBounds(row(chipsY, 22).removeFromLeft(220));
    // The strip ignores the margins and spans the full width from y 744. The last type sample ends
    // at y 730, so the two do not meet.
    strip.setBounds(0, height - 46, width, 46);
}

// Runs before the children are painted, so the background fill cannot cover them.
void GalleryPanel::paint(juce::Graphics& g)
{
    const auto& p = lookAndFeel.palette;
    g.setGradientFill(
        juce::ColourGradient::vertical(p.background, 0.0f, p.backgroundLow, (float)height));
    g.fillAll();

    g.setColour(p.text);
    g.setFont(family::familyFont(21.0f, true).withExtraKerningFactor(0.1f));
    g.drawText(lookAndFeel.isDark() ? "kit, dark" : "kit, light", margin, 16, 300, 28,
               juce::Justification::centredLeft);
    g.setColour(p.textDim);
    g.setFont(family::familyFont(11.0f, true));
    g.drawText(juce::String(family::familyTypefaceName()) + " Light / Regular", width - 224, 22,
               200, 20, juce::Justification::centredRight);

    const std::pair<int, const char*> captions[] = {
        {buttonsY, "Text buttons: normal, hovered, pressed, quiet, disabled"},
        {togglesY, "Toggles, bypass off, theme, help on / off"},
        {slidersY, "Linear sliders: 0..1 and bipolar -10..30"},
        {rotariesY, "Rotary: one-sided, bipolar, leaf, at origin"},
        {switchesY, "Segmented switch: trough and pills, with hover"},
        {chipsY, "Label, chips and time labels"},
        {paletteY, "Palette"},
        {typeY, "Type sizes"}};
    for (const auto& [y, text] : captions)
        family::drawCaption(g, lookAndFeel, text, {margin, y, width - 2 * margin, 14});

    // The chips share this row with the label that resized() puts at its left end.
    paintChipsAndTimes(g, row(chipsY, 56));
    paintPalette(g, row(paletteY, 90));
    paintType(g, row(typeY, 60));
}

void GalleryPanel::paintChipsAndTimes(juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& p = lookAndFeel.palette;
    const auto x = (float)area.getX();
    const auto y = (float)area.getY();
    // Starting 240 in clears the label, which is 220 wide. The second chip is given the row's
    // right edge instead.
    family::drawChip(g, p, "0:01.50", x + 240.0f, y + 3.5f, false, p.accent, false);
    family::drawChip(g, p, "outlined, right", (float)area.getRight(), y + 3.5f, true, p.text, true);

    // A ruler as the waveform view labels it: ticks and times at a 15 s step.
    const auto rulerY = area.getY() + 32;
    g.setFont(family::familyFont(10.0f, false));
    for (int i = 0; i <= 6; ++i)
    {
        // Labels are 60 wide and centred on ticks 70 apart, so neighbours stay 10 apart. The first
        // label starts exactly at the row's left edge.
        const auto tickX = area.getX() + 30 + i * 70;
        g.setColour(p.textDim.withAlpha(0.6f));
        g.fillRect(tickX, rulerY, 1, 4);
        g.setColour(p.textDim);
        // The times run from 59 min 45 s to 1 h 1 min 15 s and reach the full hour at the second
        // tick, so the ruler shows the format on both sides of it.
        g.drawText(family::formatTime(3585.0 + 15.0 * i, 15.0), tickX - 30, rulerY + 3, 60, 14,
                   juce::Justification::centred, true);
    }
}

void GalleryPanel::paintPalette(juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& p = lookAndFeel.palette;
    const std::pair<juce::Colour, const char*> swatches[] = {{p.background, "background"},
                                                             {p.backgroundLow, "bgLow"},
                                                             {p.surface, "surface"},
                                                             {p.overlay, "overlay"},
                                                             {p.text, "text"},
                                                             {p.textDim, "textDim"},
                                                             {p.line, "line"},
                                                             {p.accent, "accent"},
                                                             {p.alert, "alert"},
                                                             {p.onAccent, "onAccent"},
                                                             {p.knob, "knob"},
                                                             {p.well, "well"},
                                                             {p.raised, "raised"},
                                                             {p.leaf, "leaf"}};

    // Whole-number division: 472 / 7 gives 67, and the 3 left over stay empty at the right.
    const auto cellWidth = area.getWidth() / 7;
    g.setFont(family::familyFont(9.5f, false));
    // The count must match the table, and the area of 90 holds two rows of 45. Index 9, for
    // example, lands in column 2 of the second row, at x 24 + 134 = 158 and y 538 + 45 = 583.
    for (int i = 0; i < 14; ++i)
    {
        const auto cell = juce::Rectangle<int>(area.getX() + (i % 7) * cellWidth,
                                               area.getY() + (i / 7) * 45, cellWidth, 45);
        const auto swatch = cell.withSizeKeepingCentre(26, 26).withY(cell.getY()).toFloat();
        g.setColour(swatches[i].first);
        g.fillRoundedRectangle(swatch, 6.0f);
        g.setColour(p.textDim.withAlpha(0.5f));
        // A stroke is centred on its path, so shrinking by half its width keeps it inside the
        // swatch. The outline also keeps the background colours visible against the panel's own
        // gradient.
        g.drawRoundedRectangle(swatch.reduced(0.5f), 6.0f, 1.0f);
        g.setColour(p.textDim);
        g.drawText(swatches[i].second, cell.withTrimmedTop(28).withHeight(14),
                   juce::Justification::centred, true);
    }
}

void GalleryPanel::paintType(juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& p = lookAndFeel.palette;
    const std::pair<float, bool> sizes[] = {{21.0f, true},  {13.0f, false}, {12.0f, true},
                                            {12.0f, false}, {10.5f, false}, {9.5f, false}};
    auto x = area.getX();
    g.setColour(p.text);
    for (const auto& [size, light] : sizes)
    {
        const auto font = family::familyFont(size, light);
        // Whole sizes are written without decimals and others with one, such as "10.5 Regular".
        const auto text =
            juce::String(size, size == std::floor(size) ? 0 : 1) + (light ? " Light" : " Regular");
        // Each sample is measured in its own font, plus 14 as the gap to the next.
        const auto w = juce::roundToInt(font.getStringWidthFloat(text)) + 14;
        g.setFont(font);
        g.drawText(text, x, area.getY(), w, 28, juce::Justification::centredLeft, false);
        x += w;
        // Stops once fewer than 80 units remain, so a sample is not started where it would run out
        // of the row. Sizes later in the table are then left out.
        if (x > area.getRight() - 80)
            break;
    }
    g.setFont(family::familyFont(13.0f, true));
    // The same sentence at the same size in both weights, one above the other for comparison.
    g.drawText("The quick brown fox trims the silence (Light 13)", area.getX(), area.getY() + 30,
               area.getWidth(), 20, juce::Justification::centredLeft, true);
    g.setFont(family::familyFont(13.0f, false));
    g.drawText("The quick brown fox trims the silence (Regular 13)", area.getX(), area.getY() + 50,
               area.getWidth(), 20, juce::Justification::centredLeft, true);
}
