#include "editor/EditorLayout.h"

EditorLayout layoutEditor(int width, int height)
{
    // Below this height the card keeps its least height and the controls panel moves closer to
    // the bypass strip instead.
    const auto h = juce::jmax(height, 518);
    EditorLayout l;
    l.themeButton = {width - 52, 20, 28, 28};
    l.helpButton = {width - 86, 20, 28, 28};
    l.bypassStrip = {0, height - 46, width, 46};
    l.listenToggle = {24, height - 36, 150, 26};

    l.waveCard = {24, 58, width - 48, h - 298};
    l.wave = {40, 94, juce::jmax(width - 80, 0), h - 392};
    l.zoomButtons = {l.waveCard.getX() + l.waveCard.getWidth() / 2 - 70, l.waveCard.getY() + 8, 148,
                     22};

    l.clipName =
        juce::Rectangle<int>::leftTopRightBottom(l.waveCard.getX() + 16, l.waveCard.getY() + 12,
                                                 l.zoomButtons.getX() - 8, l.waveCard.getY() + 26);
    l.summary = juce::Rectangle<int>::leftTopRightBottom(
        l.zoomButtons.getRight() + 8, l.waveCard.getY() + 11, l.waveCard.getRight() - 16,
        l.waveCard.getY() + 27);

    auto exportRow = juce::Rectangle<int>(l.waveCard.getX() + 16, l.waveCard.getBottom() - 46,
                                          l.waveCard.getWidth() - 32, 32);
    l.exportButton = exportRow.removeFromLeft(84);
    exportRow.removeFromLeft(10);
    l.exportChip = exportRow;

    l.controlsPanel = {24, l.waveCard.getBottom() + 14, width - 48, 156};
    const auto columnWidth = (width - 48) / 5;
    for (int i = 0; i < 5; ++i)
    {
        const auto index = static_cast<size_t>(i);
        l.knobCells[index] = {24 + i * columnWidth, l.controlsPanel.getY(), columnWidth, 100};
        l.knobs[index] = {l.knobCells[index].getX() + 4, l.controlsPanel.getY() + 28,
                          juce::jmax(columnWidth - 8, 0), 72};
    }

    auto modeRow =
        juce::Rectangle<int>(l.controlsPanel.getX() + 20, l.controlsPanel.getBottom() - 46,
                             l.controlsPanel.getWidth() - 40, 28);
    // Room tone goes beside Trim on; at the smallest widths the three share what there is.
    const auto spare = modeRow.getWidth() - 2 * 12;
    l.modeSwitch = modeRow.removeFromLeft(juce::jmin(230, spare * 46 / 100));
    l.trimToggle = modeRow.removeFromRight(juce::jmin(120, spare * 27 / 100));
    modeRow.removeFromRight(12);
    l.roomToneToggle = modeRow.removeFromRight(juce::jmin(130, modeRow.getWidth() - 12));
    // In the strip between Hear the cuts and the bypass: the row of the mode switch has too
    // little room left at the smallest width.
    const auto depthLeft = l.listenToggle.getRight() + 16;
    const auto depthRight = juce::jmin(width - 124, depthLeft + 320);
    l.depthSlider = {depthLeft, height - 36, juce::jmax(depthRight - depthLeft, 0), 26};
    return l;
}
