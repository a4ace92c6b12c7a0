/*
 * Turns a press and drag into a file drag of the exported clip, and paints how the last export
 * went. The state shared by all of it is last and lastKey: exportNow fills them, mouseDrag judges
 * by them whether the file must be written again, and the paint methods and the double-click read
 * last. The owner supplies doExport and exportKey and keeps ready up to date; ready holds back an
 * export by dragging, not a direct call of exportNow.
 */
#include "editor/ExportChip.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

#include <cmath>

namespace
{

// The pointer must travel this far (pixels) before a press becomes a drag.
constexpr int dragThreshold = 7;

} // namespace

ExportChip::ExportChip()
{
    setTooltip("Drag this into your project: the trimmed audio is written as you pick it up. "
               "Double-click to show the file in the file manager.");
    // The false forbids the receiver to move the files, so they stay in place for the next drag or
    // double-click.
    dragFilesOut = [this](const juce::StringArray& paths)
    { juce::DragAndDropContainer::performExternalDragDropOfFiles(paths, false, this); };
    reveal = [](const juce::File& file) { file.revealToUser(); };
}

ExportChip::~ExportChip() = default;

void ExportChip::exportNow()
{
    // The new result replaces the old one whatever it holds. One without files leaves nothing to
    // drag or reveal, and the cursor goes back to normal.
    last = doExport ? doExport() : vorn::ExportResult{};
    setMouseCursor(last.files.isEmpty() ? juce::MouseCursor()
                                        : juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    repaint();
    lastKey = exportKey ? exportKey() : 0;
}

void ExportChip::mouseDrag(const juce::MouseEvent& e)
{
    // Six pixels of travel do nothing, seven go on. Once a drag has begun, dragging turns away the
    // further events of the same press, so one press starts one file drag.
    if (e.getDistanceFromDragStart() < dragThreshold || dragging)
        return;
    // With lastKey at 12 and exportKey still giving 12, the file already there is used again; at
    // 13 a new one is written first. While ready is false nothing is written, but files from an
    // earlier export can still be dragged.
    if (ready && doExport && (last.files.isEmpty() || (exportKey && exportKey() != lastKey)))
        exportNow();
    if (last.files.isEmpty())
        return;
    dragging = true;
    if (dragFilesOut)
        dragFilesOut(last.files);
}

void ExportChip::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
}

void ExportChip::mouseDoubleClick(const juce::MouseEvent&)
{
    // Of several slices, the first is the one shown.
    if (!last.files.isEmpty() && reveal)
        reveal(juce::File(last.files[0]));
}

void ExportChip::paint(juce::Graphics& g)
{
    const auto& palette = family::familyPalette(*this);
    const auto w = static_cast<float>(juce::jmax(getWidth() - 1, 0));
    const auto h = static_cast<float>(juce::jmax(getHeight() - 1, 0));
    const juce::Rectangle<float> pill(0.5f, 0.5f, w, h);
    const auto fillPill = [&]
    {
        g.setColour(palette.line.withAlpha(static_cast<juce::uint8>(0x80)));
        g.fillRoundedRectangle(pill, h / 2.0f);
    };

    // The order sets what wins: an error hides the file, and an exported file stays on show even
    // when no clip is ready any more.
    if (last.error.isNotEmpty())
        return paintMessage(g, last.error, palette.alert);
    if (!last.files.isEmpty())
    {
        fillPill();
        return paintExported(g, pill);
    }
    if (!ready)
        return paintMessage(g, "Select a clip to trim", palette.textDim);

    fillPill();
    g.setColour(palette.text);
    g.setFont(family::familyFont(12.0f, false));
    g.drawText("Drag into your project",
               juce::Rectangle<float>(14.5f, 0.5f, juce::jmax(w - 28.0f, 0.0f), h),
               juce::Justification::centredLeft, true);
}

void ExportChip::paintMessage(juce::Graphics& g, const juce::String& text, juce::Colour colour)
{
    g.setColour(colour);
    g.setFont(family::familyFont(11.5f, true));
    // Up to two lines; a least scale of 0 makes JUCE use its default limit for narrowing.
    g.drawFittedText(text, 6, 0, juce::jmax(getWidth() - 12, 0), juce::jmax(getHeight(), 0),
                     juce::Justification::centredLeft, 2, 0.0f);
}

void ExportChip::paintExported(juce::Graphics& g, const juce::Rectangle<float>& pill)
{
    const auto& palette = family::familyPalette(*this);
    const auto w = pill.getWidth();
    const auto h = pill.getHeight();

    // Five bars of a level meter: the file's icon.
    static constexpr float heights[] = {0.35f, 0.8f, 0.55f, 1.0f, 0.45f};
    // The icon is a square of side s, centred in the pill's height. In a chip 32 pixels high, h is
    // 31 and s is 15: bars 1.875 wide stand 3 apart, centred on y 16.
    const auto s = juce::jmax(h - 16.0f, 0.0f);
    g.setColour(palette.accent);
    for (int i = 0; i < 5; ++i)
    {
        const auto barHeight = s * heights[i];
        g.fillRoundedRectangle(8.5f + static_cast<float>(i) * s / 5.0f,
                               8.5f + s / 2.0f - barHeight / 2.0f, s / 8.0f, barHeight, 1.0f);
    }

    const auto label = last.files.size() == 1 ? juce::File(last.files[0]).getFileName()
                                              : juce::String(last.files.size()) + " slices";
    g.setColour(palette.text);
    g.setFont(family::familyFont(12.0f, false));
    g.drawText(label, juce::Rectangle<float>(h + 2.0f, 1.5f, w - h - 14.0f, 0.55f * h),
               juce::Justification::centredLeft, true);

    g.setColour(palette.textDim);
    g.setFont(family::familyFont(10.5f, true));
    g.drawText(exportInfoLine(last),
               juce::Rectangle<float>(h + 2.0f, 0.5f * h - 0.5f, w - h - 14.0f, 0.45f * h),
               juce::Justification::centredLeft, true);
}

juce::String exportInfoLine(const vorn::ExportResult& result)
{
    auto text = juce::String(result.seconds, 1) + " s   ";
    // A negative start stands for an unknown place on the timeline.
    if (result.playbackStart < 0.0)
        return text + "drag into your project";
    // Rounded to tenths before the minutes are split off, so 59.96 s reads 1:00.0, not 0:60.0.
    const auto tenths = static_cast<juce::int64>(std::llround(result.playbackStart * 10.0));
    const auto minutes = tenths / 600;
    // A start of 65.3 s is 653 tenths: one minute of 600 leaves 5.3, padded to 05.3, so it reads
    // 1:05.3. Minutes run on past 59, so an hour reads 60:00.0.
    const auto seconds = static_cast<double>(tenths - minutes * 600) / 10.0;
    return text + "drop at " + juce::String(minutes) + ":" +
           juce::String(seconds, 1).paddedLeft('0', 4);
}
